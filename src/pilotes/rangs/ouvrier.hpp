// A rank other than 0: it runs the units rank 0 sends on its own threads and
// sends back what each found, until rank 0 says the program ends.
#pragma once

namespace egyptiens {

// Returns the process's exit status.
int servir_le_rang_0(unsigned fils);

}  // namespace egyptiens
