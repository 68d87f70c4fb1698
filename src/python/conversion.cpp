// Conversions between Python and the calculation; see conversion.hpp.
#include "python/conversion.hpp"

#include <cstdint>
#include <string>

namespace egyptiens {

namespace {

[[noreturn]] void type_faux(const char* nom, const std::string& attendu, py::handle v) {
  throw py::type_error(std::string(nom) + " : " + attendu + " est attendu, pas " +
                       std::string(py::str(py::type::handle_of(v).attr("__name__"))));
}

// A rational by the numbers.Rational protocol (Fraction, gmpy2's mpq,
// sympy's Rational) or by numerator() and denominator() methods (Sage's).
Entier partie_rationnelle(py::handle f, const char* partie) {
  py::object v = f.attr(partie);
  if (PyCallable_Check(v.ptr())) v = v();
  return entier_python(v, "fraction");
}

void lire_fraction_python(py::handle f, Demande& d) {
  if (PyUnicode_Check(f.ptr())) {
    const std::string texte = py::str(f);
    if (!lire_fraction(texte, d.P, d.Q))
      throw py::value_error("fraction : « " + texte + " » illisible (attendu \"p/q\" ou \"p\", entiers au moins égaux à 1)");
  } else if (PyIndex_Check(f.ptr())) {
    d.P = entier_python(f, "fraction");
    d.Q = 1;
  } else if ((PyTuple_Check(f.ptr()) || PyList_Check(f.ptr())) && py::len(f) == 2) {
    d.P = entier_python(f[py::int_(0)], "fraction");
    d.Q = entier_python(f[py::int_(1)], "fraction");
  } else if (py::hasattr(f, "numerator") && py::hasattr(f, "denominator")) {
    d.P = partie_rationnelle(f, "numerator");
    d.Q = partie_rationnelle(f, "denominator");
  } else {
    type_faux("fraction", "un rationnel (Fraction ou autre), un entier, un couple (p, q) ou une chaîne \"p/q\"", f);
  }
}

}  // namespace

Entier entier_python(py::handle v, const char* nom) {
  // bool has __index__ too, but True is no count of anything.
  if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr())) type_faux(nom, "un entier", v);
  // int itself, or what __index__ makes of gmpy2's, sympy's, numpy's and Sage's integers.
  const py::object entier = py::reinterpret_steal<py::object>(PyNumber_Index(v.ptr()));
  if (!entier) throw py::error_already_set();
  Entier e;
  int depasse = 0;
  const long long petit = PyLong_AsLongLongAndOverflow(entier.ptr(), &depasse);
  if (depasse == 0) {
    fmpz_set_si(e.get(), petit);
    return e;
  }
  const py::str hexa = py::reinterpret_steal<py::str>(PyNumber_ToBase(entier.ptr(), 16));
  if (!hexa) throw py::error_already_set();
  std::string texte = hexa;  // "0x..." or "-0x..."
  const bool negatif = texte[0] == '-';
  fmpz_set_str(e.get(), texte.c_str() + (negatif ? 3 : 2), 16);
  if (negatif) fmpz_neg(e.get(), e.get());
  return e;
}

Entier entier_facultatif_python(py::handle v, const char* nom) {
  return v.is_none() ? Entier() : entier_python(v, nom);
}

py::object vers_python(const Entier& v) {
  if (fmpz_fits_si(v.get())) return py::reinterpret_steal<py::object>(PyLong_FromLongLong(fmpz_get_si(v.get())));
  char* hexa = fmpz_get_str(nullptr, 16, v.get());
  PyObject* r = PyLong_FromString(hexa, nullptr, 16);
  flint_free(hexa);
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(r);
}

py::list tuples_python(const Bloc& bloc, LignePrecedente& p) {
  std::size_t lignes = 0;
  for (std::size_t i = 0; i < bloc.mots.size(); i += bloc.mots[i] + 1) ++lignes;
  py::list liste(lignes);
  std::size_t i = 0;
  for (std::size_t l = 0; l < lignes; ++l) {
    const std::size_t n = bloc.mots[i++];
    if (p.termes.size() < n) p.termes.resize(n);
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(n));
    if (!tuple) throw py::error_already_set();
    // Ints only: no cycle to look for, so the collector need not walk it.
    PyObject_GC_UnTrack(tuple);
    PyList_SET_ITEM(liste.ptr(), l, tuple);
    for (std::size_t j = 0; j < n; ++j, ++i) {
      LignePrecedente::Terme& t = p.termes[j];
      const std::uint64_t mot = bloc.mots[i];
      const bool grand = (mot & Bloc::grand) != 0;
      const std::string* chiffres = grand ? &bloc.grands[mot & ~Bloc::grand] : nullptr;
      // Grand terms compare by their digits, words by value.
      if (!t.entier || (grand ? (t.mot & Bloc::grand) == 0 || t.grand != *chiffres : t.mot != mot)) {
        t.entier = grand ? vers_python(Entier::depuis_chiffres(*chiffres))
                         : py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(mot));
        if (!t.entier) throw py::error_already_set();
        t.mot = mot;
        if (grand) t.grand = *chiffres;
      }
      PyTuple_SET_ITEM(tuple, j, t.entier.inc_ref().ptr());
    }
  }
  return liste;
}

Demande demande_python(const ArgumentsPython& a) {
  Demande d;
  lire_fraction_python(a.fraction, d);
  if (a.ordre) d.n = entier_python(a.ordre, "ordre");
  d.type = entier_python(a.type, "type");
  if (!a.parite.is_none()) {
    if (!PyUnicode_Check(a.parite.ptr())) type_faux("parite", "None, \"impaire\" ou \"paire\"", a.parite);
    const auto p = lire_parite(std::string(py::str(a.parite)));
    if (!p) throw py::value_error("parite : \"impaire\" ou \"paire\" est attendu, pas \"" + std::string(py::str(a.parite)) + "\"");
    d.parite = *p;
  }
  d.minimum = entier_facultatif_python(a.minimum, "minimum");
  d.maximum = entier_facultatif_python(a.maximum, "maximum");
  d.fils = entier_facultatif_python(a.fils, "fils");
  if (a.ordre_min) d.ordre_min = entier_python(a.ordre_min, "ordre_min");
  if (a.ordre_max) d.ordre_max = entier_facultatif_python(a.ordre_max, "ordre_max");
  d.tous_ordres = a.tous_ordres;
  if (const auto refus = refuser(d)) throw py::value_error(std::string(nom_du_champ(refus->champ)) + " : " + refus->raison);
  return d;
}

}  // namespace egyptiens
