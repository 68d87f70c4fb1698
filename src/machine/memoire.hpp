// The memory the process may still take, and how malloc hands it out.
#pragma once

#include <cstddef>

namespace egyptiens {

// The least of MemAvailable, what the process's control group leaves and what
// RLIMIT_AS and RLIMIT_DATA leave, in bytes, read now.
std::size_t memoire_disponible();

// The stack of each thread of the parallel search, and all the address space
// one thread takes: its stack, FLINT's caches and the lines it holds. Malloc
// gives the threads no arenas of their own (64 MB of address space each).
constexpr std::size_t pile_d_un_fil = std::size_t{4} << 20;
constexpr std::size_t espace_d_un_fil = std::size_t{8} << 20;

// Of `fils` threads, how many fit in half of what RLIMIT_AS leaves now, the
// other half kept for the calculation; at least 1, the calling thread alone.
unsigned fils_qui_tiennent(unsigned fils);

// Malloc as the program sets it at its start: one arena for every thread,
// each further one would reserve 64 MB of address space, which a ulimit
// counts; pieces of text past 64 KiB mapped apart and given back to the
// system as soon as they are joined, rather than left in the heap.
void regler_malloc();

}  // namespace egyptiens
