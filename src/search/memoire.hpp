// The limit on the size of an order.
#pragma once

#include <cstddef>

// The largest order whose per-order arrays (n + 2 entries each) fit in the
// memory the process may take now: the least of MemAvailable, what its
// control group leaves and what RLIMIT_AS and RLIMIT_DATA leave. Read once per
// calculation; orders beyond it end the calculation with a message instead of
// being refused by the system or killed.
std::size_t plus_grand_ordre_en_memoire();
