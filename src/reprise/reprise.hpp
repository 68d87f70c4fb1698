// The checkpoint of a dialogue's calculations (--reprise FICHIER): decides at
// the start of each calculation whether it starts afresh, resumes from the
// file, or may not run, and keeps the file up to date while it runs, with
// what the calculation writes beside it once that is long (FICHIER.sortie).
// Kept in interval mode (counts included) and for any search that has not
// yet written an expansion (smallest-order mode before its order is found):
// there no question is asked during the search. In the other display modes
// the file stays as it was at the first expansion.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calcul/calcul.hpp"
#include "machine/horloge.hpp"
#include "reprise/copie_sortie.hpp"
#include "reprise/etat.hpp"

namespace egyptiens {

class Reprise {
 public:
  // `periode_ms`: the longest time between two writes of the file;
  // `un_seul_calcul`: the command line's, not a dialogue's.
  Reprise(std::string chemin, std::ostream& erreurs, long long periode_ms, bool un_seul_calcul = false);

  enum class Debut { nouveau, reprise, fini };
  // At the start of calculation k, once its answers are known. On a resume,
  // what the calculation had written is written again and k.r gets back its
  // order and counters. Finished: what it wrote is written again, and the
  // calculation comes to bilan() without a search. Refused: Incalculable
  // says why, the file is left as it is and the calculation must not run.
  Debut commencer(Calcul& k);
  const Bilan& bilan() const { return fini_; }
  // At the end of the calculation, finished or stopped by the user.
  void finir(Calcul& k);

  // The units to resume the order with, once: empty when the order starts
  // from the whole tree.
  bool reprend_dans_l_ordre() const { return dans_l_ordre_; }
  std::vector<UniteReprise> prendre_unites();
  std::optional<std::string> derniere() const { return derniere_; }
  std::uint64_t passes_ordre() const { return passes_ordre_; }

  // Whether the search keeps the file now, and whether a write is due (or
  // SIGTERM or Ctrl-C asks for the last one).
  bool actif(const Calcul& k) const;
  bool due() const;
  // A write due but not made: the next comes a period later.
  void reporter() { dernier_ms_ = horloge_ms(); }
  // Ctrl-C, or SIGTERM or SIGHUP caught by the watch, during a search that
  // keeps the file: true while the stop should
  // wait for the file's next write (up to arret_au_plus_ms), so that it
  // keeps the work done.
  bool retenir_l_arret();
  // The calculation at the start of order r.n, before its checks.
  void ecrire_debut_ordre(Calcul& k);
  // Inside the order: the join has taken `passes` passes of it; `unites`
  // cover all the rest, in the order of the tree.
  void ecrire_dans_l_ordre(Calcul& k, std::vector<UniteReprise> unites, const std::optional<std::string>& derniere,
                           std::uint64_t passes);
  // Units and passes run by the process, from any thread.
  void compter(std::uint64_t passes) {
    unites_.fetch_add(1, std::memory_order_relaxed);
    passes_.fetch_add(passes, std::memory_order_relaxed);
  }
  // After the last write on SIGTERM: ends the program through main.
  [[noreturn]] void terminer();
  // The calculation ends without a word in the file (an exception).
  void relacher() noexcept;

 private:
  EtatReprise etat(const Calcul& k) const;
  bool ecrire(EtatReprise& e);
  [[noreturn]] void refuser(const std::string& pourquoi);
  void garder_a_cote(const std::string& texte, bool le_sien, std::uint64_t sortie_a_cote);
  // What the file records the calculation wrote, to `sortie` again; false
  // with the reason when its output beside it can no longer be read.
  bool redire(const EtatReprise& e, std::ostream& sortie, std::string& pourquoi);

  static constexpr long long arret_au_plus_ms = 2000;

  const std::string chemin_, chemin_sortie_;  // the file, and the output beside it
  std::ostream& erreurs_;
  const long long periode_ms_;
  const bool un_seul_calcul_;
  unsigned long long rang_ = 0;
  const Calcul* calcul_ = nullptr;  // the one that keeps the file
  Bilan fini_;
  bool garder_ = false;  // this calculation keeps the file
  Entier K_;             // its display mode as answered
  std::unique_ptr<CopieSortie> copie_;  // what it has written
  bool dans_l_ordre_ = false;
  std::vector<UniteReprise> unites_repris_;
  std::optional<std::string> derniere_;
  std::uint64_t passes_ordre_ = 0;
  long long dernier_ms_ = 0;
  bool erreur_dite_ = false;
  long long arret_ms_ = -1;  // when Ctrl-C asked for a last write
  bool arret_ecrit_ = false;
  std::atomic<std::uint64_t> unites_{0}, passes_{0};
};

}  // namespace egyptiens
