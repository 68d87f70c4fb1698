// FLINT's and GMP's allocations for the program: one that fails ends it with
// `statut` and the reason on standard error. By themselves FLINT prints its
// own reason on standard output, among the data, and aborts; GMP aborts.
// Their code cannot carry an exception back to the calculation.
#pragma once

namespace egyptiens {

void finir_sur_allocation_impossible(int statut);

}  // namespace egyptiens
