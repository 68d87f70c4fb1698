// Python's objects to a Demande and the denominators back to Python ints,
// exactly at any size: big integers cross as hexadecimal text, which CPython
// reads and writes without its limit on decimal digits. Wrong types raise
// TypeError, wrong values ValueError, with French messages naming the argument.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

#include "arithmetique/entier.hpp"
#include "demande/demande.hpp"

namespace py = pybind11;

// The arguments every function takes, as Python gave them.
struct ArgumentsPython {
  py::handle fraction, ordre, type, parite, minimum, maximum, fils, ordre_min, ordre_max;
};

// Checked by the dialogue's rules; raises on anything wrong.
Demande demande_python(const ArgumentsPython& a);

Entier entier_python(py::handle v, const char* nom);
py::object vers_python(const Entier& v);
// One line given to a receiver, as a tuple of ints.
py::tuple tuple_python(std::string_view ligne);
