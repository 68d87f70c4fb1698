// The solution line: one expansion, numbered.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "common/entier.hpp"

// Writes expansion number sol of order n, x[1..n]; in smallest-order mode
// (n2 = 0) number 1 comes with the three heading lines naming the order.
void solution(std::ostream& out, const Entier& sol, std::size_t n, const std::vector<Entier>& x,
              const Entier& n2);
