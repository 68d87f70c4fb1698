// Conversions between Python and the calculation; see conversion.hpp.
#include "python/conversion.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace egyptiens {

namespace {

// Ends the message with the name of the type received: a float given as ordre reads "ordre : un
// entier est attendu, pas float".
[[noreturn]] void type_faux(const char* nom, const std::string& attendu, py::handle v) {
  throw py::type_error(std::string(nom) + " : " + attendu + " est attendu, pas " +
                       std::string(py::str(py::type::handle_of(v).attr("__name__"))));
}

// A rational by the numbers.Rational protocol (Fraction, gmpy2's mpq,
// sympy's Rational) or by numerator() and denominator() methods (Sage's).
Entier partie_rationnelle(py::handle f, const char* partie) {
  py::object v = f.attr(partie);
  // Fraction's numerator is a property and already the value; where it is a method, the attribute
  // is a bound callable that has to be called first.
  if (PyCallable_Check(v.ptr())) v = v();
  return entier_python(v, "fraction");
}

// Integers are tested before the numerator and denominator attributes, which Python's int has too.
// A bool passes PyIndex_Check here but is then refused by entier_python. A tuple or list whose
// length is not 2 falls through to the type error.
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
  // __index__ may be Python code and may raise; the null result then carries that exception on to
  // the caller.
  if (!entier) throw py::error_already_set();
  Entier e;
  int depasse = 0;
  const long long petit = PyLong_AsLongLongAndOverflow(entier.ptr(), &depasse);
  // depasse is -1 or 1 when the value does not fit in a long long; only then is the slower way
  // through digits taken.
  if (depasse == 0) {
    fmpz_set_si(e.get(), petit);
    return e;
  }
  // Base 16 converts in linear time and is exempt from Python's limit on the length of decimal int
  // strings.
  const py::str hexa = py::reinterpret_steal<py::str>(PyNumber_ToBase(entier.ptr(), 16));
  if (!hexa) throw py::error_already_set();
  std::string texte = hexa;  // "0x..." or "-0x..."
  const bool negatif = texte[0] == '-';
  // Skips "0x" or "-0x" and reads the magnitude alone: -2^64 comes as "-0x10000000000000000", is
  // read as 2^64, then negated.
  fmpz_set_str(e.get(), texte.c_str() + (negatif ? 3 : 2), 16);
  if (negatif) fmpz_neg(e.get(), e.get());
  return e;
}

// None gives a default Entier, so a caller that must tell None from a number tests is_none itself,
// as objectif_python does for sondes.
Entier entier_facultatif_python(py::handle v, const char* nom) {
  return v.is_none() ? Entier() : entier_python(v, nom);
}

namespace {

// A real number above 0, or None; `plafond` excluded when given.
double positif_python(py::handle v, const char* nom, double plafond = 0) {
  // 0 can stand for "not given" because the checks below refuse it as a number.
  if (v.is_none()) return 0;
  if (PyBool_Check(v.ptr()) || !PyNumber_Check(v.ptr())) type_faux(nom, "un nombre", v);
  const double x = PyFloat_AsDouble(v.ptr());
  // -1 is also PyFloat_AsDouble's error value, so the pending exception decides. A genuine -1 goes
  // on and is refused as not above 0.
  if (x == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Written as !(x > 0) so that NaN, for which every comparison is false, is refused; isfinite
  // catches infinity when there is no upper limit.
  if (!(x > 0) || (plafond > 0 && !(x < plafond)) || !std::isfinite(x))
    throw py::value_error(std::string(nom) + (plafond > 0 ? " : un nombre au-dessus de 0 et sous 100 est attendu"
                                                          : " : un nombre au-dessus de 0 est attendu"));
  return x;
}

}  // namespace

Objectif objectif_python(py::handle precision, py::handle duree, py::handle sondes, py::handle graine) {
  Objectif o;
  // The caller gives a percentage, Objectif holds a ratio: 1 becomes 0.01.
  o.precision = positif_python(precision, "precision", 100) / 100;
  o.secondes = positif_python(duree, "duree");
  const Entier n = entier_facultatif_python(sondes, "sondes");
  // fmpz_abs_fits_ui looks at the magnitude only, hence the separate test of the sign. 0 is
  // refused because in Objectif it means no limit.
  if (!sondes.is_none() && (n < 1 || !fmpz_abs_fits_ui(n.get())))
    throw py::value_error("sondes : un entier au moins égal à 1 est attendu");
  o.sondes = sondes.is_none() ? 0 : fmpz_get_ui(n.get());
  const Entier g = entier_python(graine, "graine");
  if (g < 0 || !fmpz_abs_fits_ui(g.get())) throw py::value_error("graine : un entier de 0 à 2^64 − 1 est attendu");
  o.graine = fmpz_get_ui(g.get());
  // With no stop asked for, the probes would have no goal to end on, so a relative standard error
  // of 1 % is set.
  if (o.precision == 0 && o.secondes == 0 && o.sondes == 0) o.precision = 0.01;
  return o;
}

py::object vers_python(const Entier& v) {
  if (fmpz_fits_si(v.get())) return py::reinterpret_steal<py::object>(PyLong_FromLongLong(fmpz_get_si(v.get())));
  // Given a null buffer, FLINT allocates the string itself. It is freed before r is tested, so
  // that the error path does not leak it.
  char* hexa = fmpz_get_str(nullptr, 16, v.get());
  PyObject* r = PyLong_FromString(hexa, nullptr, 16);
  flint_free(hexa);
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(r);
}

// Keeps in p the last int made at each position and puts the same object in the next tuple when
// the term is unchanged. As p belongs to the caller, this carries over from one block to the next.
py::list tuples_python(const Bloc& bloc, LignePrecedente& p) {
  std::size_t lignes = 0;
  // Each line takes one word for its length, then its terms: 2 3 6 3 2 4 8 is (3, 6) and (2, 4,
  // 8), with i going 0, 3, 7.
  for (std::size_t i = 0; i < bloc.mots.size(); i += bloc.mots[i] + 1) ++lignes;
  py::list liste(lignes);
  std::size_t i = 0;
  for (std::size_t l = 0; l < lignes; ++l) {
    const std::size_t n = bloc.mots[i++];
    // Only grows: after a shorter line the further positions keep their ints, which a later longer
    // line may reuse.
    if (p.termes.size() < n) p.termes.resize(n);
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(n));
    if (!tuple) throw py::error_already_set();
    // Ints only: no cycle to look for, so the collector need not walk it.
    PyObject_GC_UnTrack(tuple);
    // The list takes over the tuple before it is filled, so an exception below releases both;
    // slots still null are allowed at that point.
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
        // The word holds only an index into this block's grands, which says nothing about the
        // digits in another block, so the digits themselves are kept for the next comparison.
        if (grand) t.grand = *chiffres;
      }
      // PyTuple_SET_ITEM steals a reference; inc_ref gives the tuple its own while t keeps the
      // other.
      PyTuple_SET_ITEM(tuple, j, t.entier.inc_ref().ptr());
    }
  }
  return liste;
}

namespace {

[[noreturn]] void prefixe_faux() {
  throw py::value_error("prefixe : des entiers au moins égaux à 1 sont attendus, le dernier aussi un range de pas 1, "
                        "ou une chaîne \"x1,...,xk\" (le dernier aussi a..b, a.. ou ..b)");
}

// "x1,...,xk" as the command line reads it, or a sequence of ints whose last
// may be a range of step 1: (2, 3, range(7, 13)) is "2,3,7..12".
Prefixe prefixe_python(py::handle v) {
  Prefixe p;
  if (PyUnicode_Check(v.ptr())) {
    if (!lire_prefixe(std::string(py::str(v)), p)) prefixe_faux();
    return p;
  }
  // bytes is a sequence of small ints and would otherwise be read as terms.
  if (!PySequence_Check(v.ptr()) || PyBytes_Check(v.ptr())) type_faux("prefixe", "une suite d'entiers ou une chaîne", v);
  const py::sequence termes = py::reinterpret_borrow<py::sequence>(v);
  const std::size_t n = py::len(termes);
  if (n == 0) prefixe_faux();
  for (std::size_t j = 0; j + 1 < n; ++j) p.fixes.push_back(entier_python(termes[j], "prefixe"));
  const py::handle dernier = termes[n - 1];
  if (PyRange_Check(dernier.ptr())) {
    const Entier debut = entier_python(dernier.attr("start"), "prefixe"), fin = entier_python(dernier.attr("stop"), "prefixe");
    // range(7, 13) has start 7 and an excluded stop of 13, giving bas 7 and haut 12. An empty
    // range, whose stop is not above its start, is refused.
    if (entier_python(dernier.attr("step"), "prefixe") != 1 || debut < 1 || fin <= debut) prefixe_faux();
    p.bas = debut;
    p.haut = fin - Entier(1);
  } else {
    // A plain last integer is an interval of one value.
    p.bas = p.haut = entier_python(dernier, "prefixe");
  }
  for (const Entier& x : p.fixes)
    if (x < 1) prefixe_faux();
  if (p.bas < 1) prefixe_faux();
  return p;
}

}  // namespace

// A null handle marks an argument that was not passed and leaves the field of Demande at its
// default. None is a value: ordre refuses it with a type error, while ordre_max takes it as a
// default Entier.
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
  if (a.prefixe && !a.prefixe.is_none()) d.prefixe = prefixe_python(a.prefixe);
  // Comes last because refuser judges the demand as a whole, once every field is filled; its
  // refusal becomes a ValueError that names the field.
  if (const auto refus = refuser(d)) throw py::value_error(std::string(nom_du_champ(refus->champ)) + " : " + refus->raison);
  return d;
}

}  // namespace egyptiens
