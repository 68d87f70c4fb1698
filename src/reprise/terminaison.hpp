// SIGTERM during a search, which batch systems send before their time limit:
// the search writes its checkpoint once more and the program ends with
// status 143, as the signal itself would have ended it. Caught at most once
// (a second SIGTERM ends the program at once) and only inside a search that
// asks no question: at a question there is nothing new to keep.
#pragma once

namespace egyptiens {

// Thrown by the search once the file is written; main ends with this status.
struct FinDemandee {
  static constexpr int statut = 143;
};

void guetter_sigterm();
void relacher_sigterm();
bool sigterm_recu();

}  // namespace egyptiens
