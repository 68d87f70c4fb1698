// The memory the process may still take.
#pragma once

#include <cstddef>

// The least of MemAvailable, what the process's control group leaves and what
// RLIMIT_AS and RLIMIT_DATA leave, in bytes, read now.
std::size_t memoire_disponible();
