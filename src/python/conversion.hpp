// Python's objects to a Demande and the denominators back to Python ints,
// exactly at any size: big integers cross as hexadecimal text, which CPython
// reads and writes without its limit on decimal digits. Wrong types raise
// TypeError, wrong values ValueError, with French messages naming the argument.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetique/entier.hpp"
#include "demande/demande.hpp"
#include "python/bloc.hpp"

namespace egyptiens {

namespace py = pybind11;

// The arguments every function takes, as Python gave them.
struct ArgumentsPython {
  py::handle fraction, ordre, type, parite, minimum, maximum, fils, ordre_min, ordre_max, prefixe;
  bool tous_ordres = false;  // every order counted at once
};

// Checked by the dialogue's rules; raises on anything wrong. The fraction is a
// string "p/q", an integer, a pair, or a rational by numerator and
// denominator, attributes or methods.
Demande demande_python(const ArgumentsPython& a);

// Every number Python gives goes through these: an int or anything with
// __index__ (gmpy2, sympy, numpy, Sage), never a bool; `nom` is the argument
// the TypeError names. The second takes None as 0, a field's "none".
Entier entier_python(py::handle v, const char* nom);
// When the estimate's probes stop: the precision in per cent and the
// seconds, numbers above 0 (None: not set), the probes and the seed,
// integers; with none of the first three, a precision of 1 %.
Objectif objectif_python(py::handle precision, py::handle duree, py::handle sondes, py::handle graine);
Entier entier_facultatif_python(py::handle v, const char* nom);
py::object vers_python(const Entier& v);
// The last line turned into a tuple, its denominators as values (a word, or
// the text of a larger one) and as ints: consecutive expansions share most of
// their prefix, and then its ints.
struct LignePrecedente {
  struct Terme {
    std::uint64_t mot = 0;  // as in Bloc::mots
    std::string grand;      // the digits when past a word
    py::object entier;
  };
  std::vector<Terme> termes;
};

// The expansions of a block as a list of tuples of ints.
py::list tuples_python(const Bloc& bloc, LignePrecedente& precedente);

}  // namespace egyptiens
