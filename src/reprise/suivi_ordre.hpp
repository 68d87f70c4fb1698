// How far an order searched in units has come: every second the estimate of
// the work left, from probes into the units left, and every few seconds the
// checkpoint of what the join has taken and of the units from the head of
// its list on. The join calls it between units, and knows nothing of either.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calcul/calcul.hpp"
#include "parcours/sonde.hpp"
#include "reprise/estimation.hpp"
#include "reprise/etat.hpp"

namespace egyptiens {

class SuiviOrdre {
 public:
  SuiviOrdre(Calcul& k, const Reglage& reglage) : k_(k), reglage_(reglage) {}

  // At the start of the order's search in this process.
  void commencer();
  // Whether the estimate or the checkpoint is due.
  bool du() const;
  // With nothing of the head unit joined: `unites` are the units from the
  // head on, `passes` those of the order joined before them, `ici` those
  // this process has run in the order.
  void faire_le_point(std::vector<UniteReprise> unites, const std::optional<std::string>& derniere,
                      std::uint64_t passes, std::uint64_t ici);
  // The head unit is half joined: after SIGTERM, the join waits a little
  // for the next whole state, then ends with the file as last written.
  void si_sigterm();

 private:
  Calcul& k_;
  const Reglage reglage_;
  Estimation estimation_;
  std::optional<Sonde> sonde_;
  std::mt19937_64 alea_{0x5eed};
  long long prochaine_estimation_ms_ = 0;
  long long sigterm_vu_ms_ = -1;
};

}  // namespace egyptiens
