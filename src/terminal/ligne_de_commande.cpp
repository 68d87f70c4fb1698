// The command line's calculation: each expansion a line of denominators
// separated by one space, or the count alone; the watch of the terminal,
// plus a look for a reader that has gone while nothing is written.
#include "terminal/ligne_de_commande.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "reprise/estimation.hpp"

namespace egyptiens {

namespace {

// Runs the calculation, estimate or plan that the command line asks for: results go to `sortie`,
// sentences to `erreurs`, and the return value is the exit status. In a calculation, calculer is
// handed an Ecrivain, which counts down the expansions still wanted, and a VeilleEnLigne, which
// reads that countdown and asks for a stop once it is spent. The estimate and the plan stream
// nothing, so they use the caller's watch directly. Where both streams are used, `sortie` is
// flushed before the message, which keeps their order on a shared screen.
constexpr int statut_sigint = 130;

class Ecrivain final : public Recepteur {
 public:
  // A count of 0, or one that est_mot() refuses, becomes 2^64 - 1, a countdown no listing can use
  // up; a count of 3 stays 3.
  Ecrivain(std::ostream& sortie, const Entier& premieres)
      : sortie_(sortie), reste_(premieres != 0 && premieres.est_mot() ? premieres.mot() : ~std::uint64_t{0}) {}

  // False comes back from the very call that writes the last line wanted: with reste_ at 1 the
  // line goes out, the count falls to 0 and the caller learns it at once.
  bool recevoir(std::string_view denominateurs) override {
    // A call after the last line would otherwise wrap the count from 0 to 2^64 - 1 and reopen the
    // listing.
    if (reste_ == 0) return false;
    texte_.clear();
    ajouter(denominateurs);
    texte_ += '\n';
    ecrire();
    return --reste_ != 0;
  }

  bool recevoir_lignes(std::string_view lignes) override {
    texte_.clear();
    // Each line of the block must end in '\n': without one, find gives npos, fin + 1 is 0 and the
    // loop starts over. With reste_ at 2, "a\nb\nc\n" writes a and b, then the function returns
    // false.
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
    // recevoir_lignes gathers several lines in texte_, so the last character is dropped only if
    // this call added some; a line with no denominator would otherwise lose the '\n' of the line
    // before it.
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
  // The countdown is asked first, so a listing that has its K lines stops without consulting the
  // signals.
  bool interrompue() override { return ecrivain_.fini() || terminal_.interrompue(); }
  void avancement(const Avancement& a) override {
    // This call may not return: it ends the process when the pipe's reader has gone. It spaces its
    // own looks by 100 ms, so frequent progress reports cost little.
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
  // VeilleTerminal gives 128 plus the signal here, 143 for SIGTERM (15), and 0 for SIGINT, which
  // then takes the constant.
  const int fin = veille.fin_du_programme();
  return fin != 0 ? fin : statut_sigint;
}

// An integer as the first line of an estimate writes it, digits only.
std::string entier_arrondi(double v) {
  // The largest double has 309 digits before the point, so no finite value is cut.
  char t[400];
  std::snprintf(t, sizeof t, "%.0f", v);
  return t;
}
// A piece's seconds for a script: three figures at least, decimals and no exponent.
std::string secondes_du_morceau(double v) {
  char t[400];
  // 250.4 gives 250, 42.37 gives 42.4, 3.14159 gives 3.14 and 0.0123 gives 0.012300.
  std::snprintf(t, sizeof t, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : v >= 1 ? "%.2f" : "%.6f", v);
  return t;
}

std::string lisible(double v) {
  char t[64];
  // This must precede the logarithms: converting an infinite or NaN floor to int is undefined.
  if (!std::isfinite(v)) return "plus qu'un double ne tient";
  // Below 1, two significant digits: a plan of seconds is a few
  // hundredths of a core-hour, not 0.
  if (v <= 0 || (v >= 1 && v < 1e5)) {
    std::snprintf(t, sizeof t, "%.0f", v);
  } else if (v >= 1e-3 && v < 1) {
    // 0.0372 has a logarithm whose floor is -2, hence 1 + 2 = 3 decimals: 0.037.
    std::snprintf(t, sizeof t, "%.*f", 1 - static_cast<int>(std::floor(std::log10(v))), v);
  } else {
    // 1234567 gives e = 6 and 1,23·10^6; 0.00042 gives e = -4 and 4,2·10^-4.
    const int e = static_cast<int>(std::floor(std::log10(v)));
    std::snprintf(t, sizeof t, e < 0 ? "%.1f·10^%d" : "%.2f·10^%d", v / std::pow(10.0, e), e);
  }
  std::string s = t;
  // The decimal comma suits the French sentences on `erreurs`; figures meant for scripts go
  // through entier_arrondi or secondes_du_morceau and keep the point.
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}
std::string pour_cent(double part) {
  char t[32];
  std::snprintf(t, sizeof t, part < 0.1 ? "%.2f %%" : "%.1f %%", 100 * part);
  std::string s = t;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

}  // namespace

int estimer_en_ligne(const Options& options, std::ostream& sortie, std::ostream& erreurs, Veille& veille,
                     const Moteur& moteur) {
  BilanEstime b;
  try {
    b = estimer(*options.demande, options.objectif, &veille, moteur);
  } catch (const Incalculable& e) {
    erreurs << "egyptiens : " << e.raison << '\n';
    return statut_incalculable;
  }
  const Sondage& s = b.sondage;
  // Written before the interruption is looked at, so a stopped estimate still yields the figures
  // it reached.
  sortie << entier_arrondi(s.developpements) << ' ' << entier_arrondi(s.erreur) << '\n'
         << entier_arrondi(s.secondes) << ' ' << entier_arrondi(s.erreur_secondes) << '\n';
  sortie.flush();
  if (b.exact) {
    erreurs << "egyptiens : compte exact, sans sondage";
    if (!b.explication.empty())
      erreurs << " (" << b.explication << ')';
    else if (b.raison != Raison::aucune)
      erreurs << " (" << expliquer(b.raison) << ')';
    erreurs << '\n';
  } else {
    erreurs << "egyptiens : " << (s.interrompu ? "estimation interrompue : " : "estimation : ")
            << lisible(s.developpements) << " développements";
    // No relative error exists for an estimate of 0. With 1000 and an error of 50 the sentence
    // says 5,00 %, from 900 to 1100; the lower bound is held at 0 when two errors exceed the
    // estimate.
    if (s.developpements > 0)
      erreurs << ", erreur type " << pour_cent(s.erreur / s.developpements) << " (de "
              << lisible(std::max(0.0, s.developpements - 2 * s.erreur)) << " à "
              << lisible(s.developpements + 2 * s.erreur) << " à deux erreurs type)";
    erreurs << ", " << lisible(static_cast<double>(s.sondes)) << " sondages en "
            << duree_lisible(std::llround(s.duree)) << " sur " << s.fils << (s.fils > 1 ? " fils" : " fil")
            << " ; le comptage exact : environ " << lisible(s.secondes) << " s de CPU ("
            << lisible(s.secondes / 3600) << " heures-cœur";
    if (s.secondes > 0) erreurs << ", erreur type " << pour_cent(s.erreur_secondes / s.secondes);
    erreurs << ", " << lisible(static_cast<double>(s.sondes_chronometrees)) << " blocs chronométrés)\n";
  }
  erreurs.flush();
  if (s.interrompu) return statut_d_arret(veille);
  return s.developpements > 0 ? 0 : 1;
}

int planifier_en_ligne(const Options& options, std::ostream& sortie, std::ostream& erreurs, Veille& veille,
                       const Moteur& moteur) {
  const Demande& demande = *options.demande;
  PlanDemande p;
  try {
    p = planifier(demande, options.plan, options.objectif.graine, &veille, moteur);
  } catch (const Incalculable& e) {
    erreurs << "egyptiens : " << e.raison << '\n';
    return statut_incalculable;
  }
  // Tested before any output, so an interrupted plan leaves no partial list that could pass for a
  // whole one.
  if (p.interrompu) return statut_d_arret(veille);
  // Only a prefix that begins no expansion, with an explanation and no Raison, leaves `sortie`
  // empty; other exact plans write their single line, even when the count is 0 and the status 1.
  if (p.exact && !p.explication.empty() && demande.prefixe && p.developpements == 0 && p.raison == Raison::aucune) {
    erreurs << "egyptiens : " << p.explication << '\n';
    return 1;
  }
  if (p.exact) {
    // Nothing to cut: the whole is one piece.
    sortie << (demande.prefixe ? ecrire_prefixe(*demande.prefixe) : std::string("1..")) << " 0\n";
    sortie.flush();
    erreurs << "egyptiens : plan : un seul morceau, compté sans recherche";
    if (!p.explication.empty())
      erreurs << " (" << p.explication << ')';
    else if (p.raison != Raison::aucune)
      erreurs << " (" << expliquer(p.raison) << ')';
    erreurs << '\n';
    return p.developpements > 0 ? 0 : 1;
  }
  double plus_gros = 0;
  for (const MorceauDuPlan& m : p.morceaux) {
    // The seconds are a plain decimal number here, with a point, while the sentence below uses
    // lisible.
    sortie << ecrire_prefixe(m.prefixe) << ' ' << secondes_du_morceau(m.secondes) << '\n';
    plus_gros = std::max(plus_gros, m.secondes);
  }
  sortie.flush();
  erreurs << "egyptiens : plan : " << p.morceaux.size() << (p.morceaux.size() > 1 ? " morceaux" : " morceau")
          << ", environ " << lisible(p.secondes) << " s de CPU en tout (" << lisible(p.secondes / 3600)
          << " heures-cœur), le plus gros " << lisible(plus_gros) << " s\n";
  return 0;
}

int calculer_en_ligne(const Options& options, SortieStandard& tampon, std::ostream& sortie, std::ostream& erreurs,
                      Veille& veille, Reprise* reprise, const Moteur& moteur) {
  const Demande& demande = *options.demande;
  Ecrivain ecrivain(sortie, options.premieres);
  // Holds a reference to ecrivain, so it must be declared after it and destroyed first.
  VeilleEnLigne en_ligne(veille, tampon, ecrivain);
  Bilan bilan;
  try {
    bilan = calculer(demande, &ecrivain, &en_ligne, reprise, moteur);
  } catch (const Incalculable& e) {
    // What a listing wrote before the limit stays true, but is not all.
    sortie.flush();
    // A signal wins over the limit: the status is then that of the stop, and no reason is printed.
    if (veille.interrompue()) return statut_d_arret(veille);
    erreurs << "egyptiens : " << e.raison << '\n';
    return statut_incalculable;
  }
  // The caller's watch is asked, not en_ligne, which also says true once --premieres is satisfied;
  // that normal end would otherwise return 130.
  if (veille.interrompue()) {
    sortie.flush();
    return statut_d_arret(veille);
  }
  if (demande.tous_ordres) {
    std::string lignes;
    // The index is the order: counts {0, 0, 1, 3} give the lines "2 1" and "3 3".
    for (std::size_t n = 0; n < bilan.par_ordre.size(); ++n) {
      if (bilan.par_ordre[n] == 0) continue;
      lignes += std::to_string(n) + ' ';
      bilan.par_ordre[n].ecrire(lignes);
      lignes += '\n';
    }
    sortie << lignes;
  } else if (demande.compter) {
    std::string ligne;
    // When no order was asked (n is 0), the one found goes before the count, as in "4 12"; if none
    // was found, nothing is written.
    if (demande.n == 0 && bilan.ordre != 0) ligne = std::to_string(bilan.ordre) + ' ';
    if (demande.n != 0 || bilan.ordre != 0) {
      bilan.nombre.ecrire(ligne);
      sortie << ligne << '\n';
    }
  }
  sortie.flush();
  if (bilan.nombre != 0) return 0;
  if (!bilan.explication.empty())
    erreurs << "egyptiens : " << bilan.explication << '\n';
  else if (bilan.raison != Raison::aucune)
    erreurs << "egyptiens : " << expliquer(bilan.raison) << '\n';
  return 1;
}

}  // namespace egyptiens
