#include "reprise/suivi_ordre.hpp"

#include "machine/horloge.hpp"
#include "reprise/reprise.hpp"
#include "reprise/terminaison.hpp"

namespace egyptiens {

namespace {

// The estimate of the work left is updated this often, with this many probes.
constexpr long long estimation_ms = 1000;
constexpr unsigned sondes_par_estimation = 2048;
// Lines found ahead of the join, past which a checkpoint waits: the file
// would weigh more than the work it saves (interval mode with a short step,
// where units write every line).
constexpr std::size_t lignes_en_reprise = std::size_t{1} << 20;
// After SIGTERM, how long the join waits for a point where its state can be
// written, before it leaves the file as last written.
constexpr long long sigterm_ms = 2000;

}  // namespace

void SuiviOrdre::commencer() {
  estimation_.commencer(horloge_ms());
  prochaine_estimation_ms_ = horloge_ms() + estimation_ms;
}

bool SuiviOrdre::du() const {
  Reprise* const reprise = k_.console.reprise;
  if (reprise && reprise->due()) return true;
  return (k_.console.veille || reprise) && horloge_ms() >= prochaine_estimation_ms_;
}

void SuiviOrdre::faire_le_point(std::vector<UniteReprise> unites, const std::optional<std::string>& derniere,
                                std::uint64_t passes, std::uint64_t ici) {
  const long long t = horloge_ms();
  if (t >= prochaine_estimation_ms_) {
    if (!sonde_) sonde_.emplace(k_.d, k_.r.nn, k_.r.z, reglage_);
    // The head unit may hold the join for a while as the threads finish
    // the units behind it: their passes are done work too.
    const PassesUnites reste = estimer_reste(unites, *sonde_, alea_, sondes_par_estimation);
    estimation_.ajouter(static_cast<double>(passes) + reste.finies, reste.a_faire, ici, t);
    k_.r.part_faite = estimation_.part_faite();
    k_.r.secondes_restantes = estimation_.secondes_restantes();
    prochaine_estimation_ms_ = t + estimation_ms;
  }
  Reprise* const reprise = k_.console.reprise;
  if (!reprise || !reprise->due()) return;
  std::size_t lignes = 0;
  for (const UniteReprise& u : unites) lignes += u.lignes.size();
  if (lignes <= lignes_en_reprise)
    reprise->ecrire_dans_l_ordre(k_, std::move(unites), derniere, passes);
  else
    reprise->reporter();  // not at every unit: the list was copied for nothing
}

void SuiviOrdre::si_sigterm() {
  if (!k_.console.reprise || !sigterm_recu()) return;
  const long long t = horloge_ms();
  if (sigterm_vu_ms_ < 0) sigterm_vu_ms_ = t;
  if (t - sigterm_vu_ms_ >= sigterm_ms) k_.console.reprise->terminer();
}

}  // namespace egyptiens
