// The limit on the size of an order.
#pragma once

#include <cstddef>

// Whether the per-order arrays of an order with n + 2 entries each fit in the
// memory the system can give now (MemAvailable). Orders beyond it end the
// calculation with a message instead of being killed by the system.
bool tableaux_tiennent_en_memoire(std::size_t n);
