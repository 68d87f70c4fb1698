// The command line's calculation: each expansion a line of denominators
// separated by one space, or the count alone; the watch of the terminal,
// plus a look for a reader that has gone while nothing is written.
#include "terminal/ligne_de_commande.hpp"

#include <cstdint>
#include <string>

namespace egyptiens {

namespace {

constexpr int statut_sigint = 130;

class Ecrivain final : public Recepteur {
 public:
  Ecrivain(std::ostream& sortie, const Entier& premieres)
      : sortie_(sortie), reste_(premieres != 0 && premieres.est_mot() ? premieres.mot() : ~std::uint64_t{0}) {}

  bool recevoir(std::string_view denominateurs) override {
    if (reste_ == 0) return false;
    texte_.clear();
    ajouter(denominateurs);
    texte_ += '\n';
    ecrire();
    return --reste_ != 0;
  }

  bool recevoir_lignes(std::string_view lignes) override {
    texte_.clear();
    for (std::size_t debut = 0; debut < lignes.size() && reste_ != 0; --reste_) {
      const std::size_t fin = lignes.find('\n', debut);
      ajouter(lignes.substr(debut, fin - debut));
      texte_ += '\n';
      debut = fin + 1;
    }
    ecrire();
    return reste_ != 0;
  }

  bool fini() const { return reste_ == 0; }

 private:
  // "x1  |  x2  |  ...  |  xn  |  " as "x1 x2 ... xn".
  void ajouter(std::string_view denominateurs) {
    const std::size_t avant = texte_.size();
    pour_chaque_denominateur(denominateurs, [&](std::string_view x) {
      if (x.empty()) return;
      texte_.append(x);
      texte_ += ' ';
    });
    if (texte_.size() > avant) texte_.pop_back();
  }
  void ecrire() { sortie_.write(texte_.data(), static_cast<std::streamsize>(texte_.size())); }

  std::ostream& sortie_;
  std::uint64_t reste_;  // expansions still wanted: all of them never reach 0
  std::string texte_;
};

// The terminal's watch, the stop after --premieres K, and between writes a
// look for a reader that has gone, so that `| head -3` ends a search that
// finds nothing more.
class VeilleEnLigne final : public Veille {
 public:
  VeilleEnLigne(Veille& terminal, SortieStandard& tampon, const Ecrivain& ecrivain)
      : terminal_(terminal), tampon_(tampon), ecrivain_(ecrivain) {}
  void debut_recherche() override { terminal_.debut_recherche(); }
  void fin_recherche() override { terminal_.fin_recherche(); }
  bool interrompue() override { return ecrivain_.fini() || terminal_.interrompue(); }
  void avancement(const Avancement& a) override {
    tampon_.guetter_lecteur();
    terminal_.avancement(a);
  }

 private:
  Veille& terminal_;
  SortieStandard& tampon_;
  const Ecrivain& ecrivain_;
};

// SIGTERM or SIGHUP end the program with their status, SIGINT with 130.
int statut_d_arret(Veille& veille) {
  const int fin = veille.fin_du_programme();
  return fin != 0 ? fin : statut_sigint;
}

}  // namespace

int calculer_en_ligne(const Options& options, SortieStandard& tampon, std::ostream& sortie, std::ostream& erreurs,
                      Veille& veille, Reprise* reprise, const Moteur& moteur) {
  const Demande& demande = *options.demande;
  Ecrivain ecrivain(sortie, options.premieres);
  VeilleEnLigne en_ligne(veille, tampon, ecrivain);
  Bilan bilan;
  try {
    bilan = calculer(demande, &ecrivain, &en_ligne, reprise, moteur);
  } catch (const Incalculable& e) {
    // What a listing wrote before the limit stays true, but is not all.
    sortie.flush();
    if (veille.interrompue()) return statut_d_arret(veille);
    erreurs << "egyptiens : " << e.raison << '\n';
    return statut_incalculable;
  }
  if (veille.interrompue()) {
    sortie.flush();
    return statut_d_arret(veille);
  }
  if (demande.tous_ordres) {
    std::string lignes;
    for (std::size_t n = 0; n < bilan.par_ordre.size(); ++n) {
      if (bilan.par_ordre[n] == 0) continue;
      lignes += std::to_string(n) + ' ';
      bilan.par_ordre[n].ecrire(lignes);
      lignes += '\n';
    }
    sortie << lignes;
  } else if (demande.compter) {
    std::string ligne;
    if (demande.n == 0 && bilan.ordre != 0) ligne = std::to_string(bilan.ordre) + ' ';
    if (demande.n != 0 || bilan.ordre != 0) {
      bilan.nombre.ecrire(ligne);
      sortie << ligne << '\n';
    }
  }
  sortie.flush();
  if (bilan.nombre != 0) return 0;
  if (bilan.raison != Raison::aucune) erreurs << "egyptiens : " << expliquer(bilan.raison) << '\n';
  return 1;
}

}  // namespace egyptiens
