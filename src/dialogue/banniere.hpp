// The start-up banner and the explanations.
#pragma once

#include <ostream>

namespace egyptiens {

void ecrire_banniere(std::ostream& out);
void ecrire_explications(std::ostream& out);

}  // namespace egyptiens
