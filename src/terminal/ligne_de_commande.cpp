// The command line's calculation: each expansion a line of denominators
// separated by one space, or the count alone; the watch of the terminal,
// plus a look for a reader that has gone while nothing is written.
#include "terminal/ligne_de_commande.hpp"

#include <cstdint>
#include <string>

namespace {

constexpr int statut_sigint = 130;

class Ecrivain final : public Recepteur {
 public:
  Ecrivain(std::ostream& sortie, const Entier& premieres)
      : sortie_(sortie), reste_(premieres != 0 && premieres.est_mot() ? premieres.mot() : ~std::uint64_t{0}) {}

  bool recevoir(std::string_view denominateurs) override {
    ligne_.clear();
    pour_chaque_denominateur(denominateurs, [&](std::string_view x) {
      if (!x.empty()) {
        ligne_.append(x);
        ligne_ += ' ';
      }
    });
    ligne_.back() = '\n';
    sortie_.write(ligne_.data(), static_cast<std::streamsize>(ligne_.size()));
    return --reste_ != 0;
  }

 private:
  std::ostream& sortie_;
  std::uint64_t reste_;  // expansions still wanted: all of them never reach 0
  std::string ligne_;
};

// The terminal's watch, and between writes a look for a reader that has
// gone, so that `| head -3` ends a search that finds nothing more.
class VeilleEnLigne final : public Veille {
 public:
  VeilleEnLigne(Veille& terminal, SortieStandard& tampon) : terminal_(terminal), tampon_(tampon) {}
  void debut_recherche() override { terminal_.debut_recherche(); }
  void fin_recherche() override { terminal_.fin_recherche(); }
  bool interrompue() override { return terminal_.interrompue(); }
  void avancement(const Avancement& a) override {
    tampon_.guetter_lecteur();
    terminal_.avancement(a);
  }

 private:
  Veille& terminal_;
  SortieStandard& tampon_;
};

}  // namespace

int calculer_en_ligne(const Options& options, SortieStandard& tampon, std::ostream& sortie, std::ostream& erreurs,
                      Veille& veille, Reprise* reprise, const Moteur& moteur) {
  const Demande& demande = *options.demande;
  Ecrivain ecrivain(sortie, options.premieres);
  VeilleEnLigne en_ligne(veille, tampon);
  const Bilan bilan = calculer(demande, &ecrivain, &en_ligne, reprise, moteur);
  if (veille.interrompue()) {
    sortie.flush();
    return statut_sigint;
  }
  if (demande.compter) {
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
