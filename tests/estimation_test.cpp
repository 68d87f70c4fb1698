// The estimate of the work left from its updates, with times given: when it
// shows and when it hides again, the part done, and the time left at the
// pace of the latest half of the search.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "reprise/estimation.hpp"

namespace egyptiens {

namespace {

struct Mise {
  double fait, reste;
  std::uint64_t ici;
  long long ms;
  double part;         // expected; −1 unsettled
  long long secondes;  // expected; −1 none
};

struct Cas {
  const char* nom;
  std::vector<Mise> mises;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class EstimationParMises : public ::testing::TestWithParam<Cas> {};

TEST_P(EstimationParMises, PartEtTempsRestant) {
  Estimation e;
  e.commencer(0);
  int k = 0;
  for (const Mise& m : GetParam().mises) {
    e.ajouter(m.fait, m.reste, m.ici, m.ms);
    EXPECT_NEAR(e.part_faite(), m.part, 1e-9) << "update " << k;
    EXPECT_EQ(e.secondes_restantes(), m.secondes) << "update " << k;
    ++k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EstimationParMises,
    ::testing::Values(
        // Three equal totals of 1000 settle it; 100 passes a second.
        Cas{"stable_a_trois", {{100, 900, 100, 1000, -1, -1}, {200, 800, 200, 2000, -1, -1},
                               {300, 700, 300, 3000, 0.3, 7}}},
        // Settled, a total that brings the standard error between a tenth and
        // a fifth of the mean keeps it shown; one past a fifth hides it.
        Cas{"hysteresis", {{100, 900, 100, 1000, -1, -1}, {200, 800, 200, 2000, -1, -1},
                           {300, 700, 300, 3000, 0.3, 7}, {400, 1400, 400, 4000, 400.0 / 1200, 8},
                           {500, 9500, 500, 5000, -1, -1}}},
        // Infinite totals, from trees past a double's range, never settle.
        Cas{"infini", {{1, 1e308, 1, 1000, -1, -1}, {2, 1e308, 2, 2000, -1, -1}, {3, 1.0 / 0.0, 3, 3000, -1, -1},
                       {4, 1.0 / 0.0, 4, 4000, -1, -1}}},
        // Unsettled from the start when the totals spread: 1000, 2000, 3000.
        Cas{"jamais_stable", {{100, 900, 100, 1000, -1, -1}, {200, 1800, 200, 2000, -1, -1},
                              {300, 2700, 300, 3000, -1, -1}}},
        // 100 passes a second for 4 s, then faster: at 8 s the pace is that
        // of the last 4 s, 2800 passes, not 3200 in 8 s (17 s left).
        Cas{"rythme_recent", {{400, 9600, 400, 4000, -1, -1}, {800, 9200, 800, 5000, -1, -1},
                              {1200, 8800, 1200, 6000, 0.12, 22}, {1600, 8400, 1600, 7000, 0.16, 21},
                              {3200, 6800, 3200, 8000, 0.32, 10}}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

}  // namespace egyptiens
