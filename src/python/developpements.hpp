// The iterator users get: the tuples of a calculation one at a time, a type
// of CPython's own API over the lists of `Blocs`, whose next costs what
// itertools.chain's does. Unlike chain, which drops its source at the first
// exception it raises, an error leaves it as it was: another thread refused
// while the owner waits for a block must not end the owner's loop. In a child
// of fork() made while a calculation ran, it raises RuntimeError.
#pragma once

#include <pybind11/pybind11.h>

namespace egyptiens {

// The type egyptiens._noyau.Developpements(blocs), blocs an iterator of lists.
pybind11::object type_developpements();

}  // namespace egyptiens
