// The start-up banner and the explanations.
#pragma once

#include <ostream>

void ecrire_banniere(std::ostream& out);
void ecrire_explications(std::ostream& out);
