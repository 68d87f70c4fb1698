#include "reprise/reprise.hpp"

#include <unistd.h>

#include <cerrno>

#include "arithmetique/rationnel.hpp"
#include "machine/erreur_systeme.hpp"
#include "machine/horloge.hpp"
#include "reprise/fichier.hpp"
#include "reprise/format.hpp"
#include "reprise/sortie_a_cote.hpp"
#include "reprise/terminaison.hpp"

namespace egyptiens {

namespace {

// Past this, the file is not read.
constexpr std::size_t plus_grand_fichier = std::size_t{1} << 30;
// A whole listing (K = 0) is kept to be written again past its end only up
// to this: the file is no longer kept up to date after its first line, and
// beyond that the copy would only double its size on the disk.
constexpr std::uint64_t plus_grande_liste = std::uint64_t{1} << 26;

bool memes_reponses(const Donnees& a, const Donnees& b) {
  return a.P == b.P && a.Q == b.Q && a.n == b.n && a.T == b.T && a.Parite == b.Parite && a.m == b.m &&
         a.M == b.M && a.M1 == b.M1 && a.minn == b.minn && a.maxn == b.maxn && a.K == b.K;
}

bool une_ligne(const std::string& s) { return s.find('\n') == std::string::npos; }

// What the file says must fit the calculation before anything runs on it: a
// well-formed file whose figures were changed to match would otherwise reach
// the search with a unit it cannot run. Sets each unit's remainder.
bool coherent(EtatReprise& e, const Donnees& d) {
  // With d.n at 0 the answers fix no order, and the file may name any from 2 up; otherwise it must
  // be the same one.
  if (e.n < 2 || (d.n != 0 && e.n != d.n) || e.sol < 0 || e.sol0 < 0 || e.sol0 > e.sol) return false;
  if (e.derniere && !une_ligne(*e.derniere)) return false;
  if (!e.dans_l_ordre) return e.unites.empty() && !e.derniere && e.passes_ordre == 0;
  if (e.n > static_cast<slong>(plus_grand_ordre_en_unites)) return false;
  const std::size_t n = *e.n.en_taille();
  const ulong z = d.Parite != 0 ? 2 : 1;
  for (UniteReprise& u : e.unites) {
    Depart& v = u.depart;
    // b may reach n - 1 at most: for order 5, a unit with b = 4 passes and one with b = 5 is
    // refused.
    if (v.b + 1 > n || v.bas < 1 || v.haut < v.bas || !une_ligne(u.premier) || !une_ligne(u.dernier)) return false;
    if (!u.lignes.empty() && u.lignes.back() != '\n') return false;
    Entier ecart = v.haut - v.bas;
    // The bounds must lie a whole number of steps z apart: with Parite set, 3 to 9 passes and 3 to
    // 8 does not.
    if (fmpz_fdiv_ui(ecart.get(), z) != 0) return false;
    // The remainder is worked out again from the answers and the prefix, since the file does not
    // hold p and q. One that is not above zero is refused.
    Rationnel reste(d.P, d.Q);
    for (std::size_t j = 1; j < v.b; ++j) {
      if (v.prefixe[j] < 1) return false;
      reste.retirer_inverse(v.prefixe[j]);
    }
    if (reste.numerateur() <= 0) return false;
    v.p = reste.numerateur();
    v.q = reste.denominateur();
  }
  return true;
}

}  // namespace

Reprise::Reprise(std::string chemin, std::ostream& erreurs, long long periode_ms, bool un_seul_calcul)
    : chemin_(std::move(chemin)),
      chemin_sortie_(chemin_de_la_sortie(chemin_)),
      erreurs_(erreurs),
      periode_ms_(periode_ms),
      un_seul_calcul_(un_seul_calcul) {}

void Reprise::refuser(const std::string& pourquoi) {
  throw Incalculable{Limite::fichier, "fichier de reprise " + chemin_ + " : " + pourquoi +
                                          " ; calcul non lancé, le fichier est laissé tel quel (retirez-le ou "
                                          "renommez-le pour recommencer ce calcul)"};
}

Reprise::Debut Reprise::commencer(Calcul& k) {
  ++rang_;
  garder_ = false;
  dans_l_ordre_ = false;
  unites_repris_.clear();
  derniere_.reset();
  passes_ordre_ = 0;
  arret_ms_ = -1;
  arret_ecrit_ = false;
  std::string texte, erreur;
  bool absent = false;
  EtatReprise e;
  bool reprendre = false;
  if (!lire_en_entier(chemin_, plus_grand_fichier, texte, absent, erreur)) {
    if (!absent) refuser("illisible (" + erreur + ")");
  } else {
    std::string pourquoi;
    switch (lire_reprise(texte, e, pourquoi)) {
      case LectureReprise::abimee:
        refuser("abîmé (" + pourquoi + ")");
      case LectureReprise::autre_version:
        refuser("d'une autre version (" + pourquoi + ")");
      case LectureReprise::bonne:
        break;
    }
    const bool le_sien = e.rang == rang_ && memes_reponses(e.reponses, k.d);
    // A later calculation of the dialogue is the one kept: this one runs
    // again as it did, and leaves the file alone. The command line has but
    // one calculation, and a dialogue's later one is not its own.
    if (e.rang > rang_ && !un_seul_calcul_) return Debut::nouveau;
    if (!e.fini && !le_sien)
      refuser(e.rang != rang_ ? "il tient le calcul inachevé n° " + std::to_string(e.rang) + " d'un dialogue"
                              : std::string("il tient un calcul inachevé d'autres réponses"));
    // The output it keeps beside it must be the one it records, before it is
    // resumed, written again or copied aside.
    if (e.sortie_a_cote != 0 && !verifier_la_sortie(chemin_sortie_, e.sortie_a_cote, e.empreinte_sortie, pourquoi))
      refuser("abîmé (la sortie gardée dans " + chemin_sortie_ + " " + pourquoi + ")");
    if (!e.fini) {
      if (!coherent(e, k.d)) refuser("abîmé (contenu incohérent avec les réponses)");
      reprendre = true;
    } else if (le_sien && (!e.sortie.empty() || e.sortie_a_cote != 0)) {
      // Finished: its result again, as it was written, without a search.
      // An order past memory may have been ruled out by its checks alone.
      const auto ordre = e.n.en_taille();
      if (e.sol < 0 || e.n < 2 || (e.sol != 0 && !ordre)) refuser("abîmé (contenu incohérent avec les réponses)");
      if (!redire(e, k.console.sortie, pourquoi)) refuser(pourquoi);
      fini_ = Bilan{e.sol, e.sol != 0 ? *ordre : 0, e.raison};
      return Debut::fini;
    } else {
      garder_a_cote(texte, le_sien, e.sortie_a_cote);
      e = EtatReprise{};
    }
  }
  // Its output beside the file goes on after what the file records of it,
  // once written again.
  int fd_sortie = -1;
  if (reprendre && e.sortie_a_cote != 0) {
    fd_sortie = rouvrir_la_sortie(chemin_sortie_, e.sortie_a_cote, erreur);
    if (fd_sortie < 0) refuser("la sortie gardée dans " + chemin_sortie_ + " ne peut être rouverte (" + erreur + ")");
  }
  if (reprendre && !redire(e, k.console.sortie, erreur)) {
    if (fd_sortie >= 0) close(fd_sortie);
    refuser(erreur);
  }
  garder_ = true;
  calcul_ = &k;
  K_ = k.d.K;
  dernier_ms_ = horloge_ms();
  unites_ = 0;
  passes_ = 0;
  copie_ = std::make_unique<CopieSortie>(k.console.sortie, chemin_sortie_, e, fd_sortie, erreurs_,
                                         "egyptiens : fichier de reprise " + chemin_ + " : ",
                                         K_ == 0 ? plus_grande_liste : UINT64_MAX);
  // Only the counting and interval modes never ask a question during the
  // search, where a caught SIGTERM would wait for the answer.
  if (K_ < -1) guetter_sigterm();
  if (!reprendre) return Debut::nouveau;
  k.r.n = e.n;
  k.r.sol = e.sol;
  k.r.sol0 = e.sol0;
  k.r.K1 = e.K1;
  k.r.raison = e.raison;
  dans_l_ordre_ = e.dans_l_ordre;
  unites_repris_ = std::move(e.unites);
  derniere_ = std::move(e.derniere);
  passes_ordre_ = e.passes_ordre;
  return Debut::reprise;
}

bool Reprise::redire(const EtatReprise& e, std::ostream& sortie, std::string& pourquoi) {
  const auto ecrire = [&sortie](std::string_view s) { sortie.write(s.data(), static_cast<std::streamsize>(s.size())); };
  if (e.sortie_a_cote == 0) {
    ecrire(e.sortie);
    return true;
  }
  if (lire_la_sortie(chemin_sortie_, e.sortie_a_cote, ecrire, pourquoi)) return true;
  pourquoi = "la sortie gardée dans " + chemin_sortie_ + " " + pourquoi;
  return false;
}

// A finished calculation the next one would replace: copied first beside the
// file under the first free name of FICHIER.fini, FICHIER.fini.2, ..., with
// its output beside the copy, so that no finished result is lost. Refused
// when it cannot be. A file that counts on its output beside it is then
// removed with it: the new calculation writes its own there from the start,
// and the file must not outlive what it counts on.
void Reprise::garder_a_cote(const std::string& texte, bool le_sien, std::uint64_t sortie_a_cote) {
  // The same calculation, when the file could not keep all it wrote: done again.
  const std::string lequel = le_sien ? "ce calcul fini, sans tout ce qu'il a écrit" : "un calcul fini d'autres réponses";
  std::string nom, erreur;
  if (!copier_a_cote(chemin_, ".fini", texte, sortie_a_cote, nom, erreur))
    refuser("il tient " + lequel + ", qui n'a pu être gardé à côté (" + erreur + ")");
  if (sortie_a_cote != 0 && !(retirer(chemin_) && retirer(chemin_sortie_)))
    refuser("il tient " + lequel + ", gardé dans " + nom + " mais qui n'a pu être retiré (" + erreur_systeme(errno) +
            ")");
  erreurs_ << "egyptiens : fichier de reprise " << chemin_ << " : il tenait " << lequel << ", gardé dans " << nom
           << (sortie_a_cote != 0 ? " (et sa sortie dans " + chemin_de_la_sortie(nom) + ")" : std::string()) << "\n";
  erreurs_.flush();
}

// Clears the flag with the list, so that the following order does not take itself for a resumed
// one.
std::vector<UniteReprise> Reprise::prendre_unites() {
  dans_l_ordre_ = false;
  return std::move(unites_repris_);
}

bool Reprise::actif(const Calcul& k) const {
  return garder_ && (K_ < -1 || k.r.sol == 0) && copie_->complete();
}

bool Reprise::due() const {
  if (sigterm_recu() || arret_ms_ >= 0) return true;
  // A file no longer kept is never due: the join would copy its list of
  // units at every step for nothing.
  return calcul_ && actif(*calcul_) && horloge_ms() - dernier_ms_ >= periode_ms_;
}

bool Reprise::retenir_l_arret() {
  if (!garder_ || arret_ecrit_ || !actif(*calcul_)) return false;
  const long long t = horloge_ms();
  if (arret_ms_ < 0) arret_ms_ = t;
  return t - arret_ms_ < arret_au_plus_ms;
}

EtatReprise Reprise::etat(const Calcul& k) const {
  EtatReprise e;
  e.part_faite = k.r.part_faite;
  e.secondes_restantes = k.r.secondes_restantes;
  e.unites_lancement = unites_.load(std::memory_order_relaxed);
  e.passes_lancement = passes_.load(std::memory_order_relaxed);
  e.rang = rang_;
  e.reponses = k.d;
  e.reponses.K = K_;  // as answered: the paging may have changed it since
  e.n = k.r.n;
  e.sol = k.r.sol;
  e.sol0 = k.r.sol0;
  e.K1 = k.r.K1;
  e.raison = k.r.raison;
  return e;
}

bool Reprise::ecrire(EtatReprise& e) {
  std::string erreur;
  // The output beside the file on the disk before the file that counts it;
  // a copy no longer whole counts for nothing.
  const bool entiere = copie_->complete();
  bool ecrit = !entiere || copie_->forcer(erreur);
  if (entiere) copie_->decrire(e);
  ecrit = ecrit && remplacer(chemin_, ecrire_reprise(e), erreur);
  // The period runs from the end of a write: a write slower than the period
  // (a large file, a slow disk) would otherwise leave the join writing only.
  dernier_ms_ = horloge_ms();
  if (arret_ms_ >= 0) arret_ecrit_ = true;
  // A copy given up here has said why.
  if (!ecrit && !erreur_dite_ && copie_->complete() == entiere) {
    erreurs_ << "egyptiens : fichier de reprise " << chemin_ << " : écriture impossible (" << erreur
             << ") ; le calcul continue\n";
    erreurs_.flush();
    erreur_dite_ = true;
  }
  return ecrit;
}

void Reprise::ecrire_debut_ordre(Calcul& k) {
  if (!actif(k)) {
    if (copie_ && K_ > 0) copie_->cesser();
    if (sigterm_recu()) terminer();
    return;
  }
  if (!due()) return;
  EtatReprise e = etat(k);
  ecrire(e);
  if (sigterm_recu()) terminer();
}

void Reprise::ecrire_dans_l_ordre(Calcul& k, std::vector<UniteReprise> unites,
                                  const std::optional<std::string>& derniere, std::uint64_t passes) {
  if (actif(k)) {
    EtatReprise e = etat(k);
    e.dans_l_ordre = true;
    e.unites = std::move(unites);
    e.derniere = derniere;
    e.passes_ordre = passes;
    ecrire(e);
  } else if (copie_ && K_ > 0) {
    copie_->cesser();
  }
  if (sigterm_recu()) terminer();
}

void Reprise::finir(Calcul& k) {
  if (!garder_) return;
  const bool interrompu = k.console.veille && k.console.veille->interrompue();
  // Written again on a rerun only when whole, and when the search asked no
  // question whose answers a rerun would not read.
  const bool a_redire = copie_->complete() && (K_ <= 0 || k.r.sol == 0);
  if (!a_redire) copie_->cesser();
  if (!interrompu) {
    EtatReprise e = etat(k);
    e.fini = true;
    // The last order the loop reached, that of the expansions found if any,
    // not the next one.
    if (k.r.nn != 0) fmpz_set_ui(e.n.get(), k.r.nn);
    // An output the file no longer counts is no one's.
    if (ecrire(e) && !a_redire) retirer(chemin_sortie_);
  }
  relacher();
  if (sigterm_recu()) throw FinDemandee{};
}

void Reprise::relacher() noexcept {
  copie_.reset();
  if (garder_ && K_ < -1) relacher_sigterm();
  garder_ = false;
  calcul_ = nullptr;
}

void Reprise::terminer() {
  relacher();
  throw FinDemandee{};
}

}  // namespace egyptiens
