// The tuples of a calculation one at a time; see developpements.hpp.
#include "python/developpements.hpp"

#include "python/flux.hpp"

namespace egyptiens {

namespace {

struct Developpements {
  PyObject_HEAD
  PyObject* blocs;  // nullptr once it has ended
  PyObject* liste;  // the block being walked, or nullptr
  Py_ssize_t suivant;
};

Developpements* de(PyObject* o) { return reinterpret_cast<Developpements*>(o); }

PyObject* nouveau(PyTypeObject* type, PyObject* args, PyObject* nommes) {
  static const char* noms[] = {"blocs", nullptr};
  PyObject* blocs = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, nommes, "O:Developpements", const_cast<char**>(noms), &blocs)) return nullptr;
  PyObject* iterateur = PyObject_GetIter(blocs);
  if (!iterateur) return nullptr;
  PyObject* o = type->tp_alloc(type, 0);
  if (!o) {
    Py_DECREF(iterateur);
    return nullptr;
  }
  de(o)->blocs = iterateur;
  return o;
}

void detruire(PyObject* o) {
  PyTypeObject* type = Py_TYPE(o);
  Py_CLEAR(de(o)->liste);
  Py_CLEAR(de(o)->blocs);  // stops the search, if it runs, and joins its threads
  type->tp_free(o);
  Py_DECREF(type);
}

PyObject* suivant(PyObject* o) {
  Developpements& d = *de(o);
  // Not even the block at hand: a child of fork() gets no part of the parent's calculation.
  if (Flux::apres_un_fork()) {
    PyErr_SetString(PyExc_RuntimeError, Flux::raison_du_fork);
    return nullptr;
  }
  for (;;) {
    if (d.liste) {
      if (d.suivant < PyList_GET_SIZE(d.liste)) return Py_NewRef(PyList_GET_ITEM(d.liste, d.suivant++));
      Py_CLEAR(d.liste);
    }
    if (!d.blocs) return nullptr;
    // Held through the wait, with the GIL released, whatever another thread does.
    PyObject* blocs = Py_NewRef(d.blocs);
    PyObject* liste = PyIter_Next(blocs);
    Py_DECREF(blocs);
    if (!liste) {
      if (!PyErr_Occurred()) Py_CLEAR(d.blocs);
      return nullptr;
    }
    if (!PyList_Check(liste)) {
      PyErr_Format(PyExc_TypeError, "Developpements : une liste est attendue, pas %s", Py_TYPE(liste)->tp_name);
      Py_DECREF(liste);
      return nullptr;
    }
    Py_XSETREF(d.liste, liste);
    d.suivant = 0;
  }
}

PyObject* fermer(PyObject* o, PyObject*) {
  Developpements& d = *de(o);
  if (d.blocs) {
    PyObject* r = PyObject_CallMethod(d.blocs, "close", nullptr);
    if (!r) return nullptr;
    Py_DECREF(r);
    Py_CLEAR(d.blocs);
  }
  Py_CLEAR(d.liste);
  Py_RETURN_NONE;
}

PyMethodDef methodes[] = {
    {"close", fermer, METH_NOARGS, "Arrête la recherche et attend la fin de ses fils ; l'itérateur est alors épuisé."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot cases[] = {
    {Py_tp_new, reinterpret_cast<void*>(nouveau)},
    {Py_tp_dealloc, reinterpret_cast<void*>(detruire)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(suivant)},
    {Py_tp_methods, methodes},
    {Py_tp_doc, const_cast<char*>("Les développements d'un calcul, un tuple d'entiers à la fois.")},
    {0, nullptr},
};

PyType_Spec type_decrit = {"egyptiens._noyau.Developpements", sizeof(Developpements), 0, Py_TPFLAGS_DEFAULT, cases};

}  // namespace

pybind11::object type_developpements() {
  return pybind11::reinterpret_steal<pybind11::object>(PyType_FromSpec(&type_decrit));
}

}  // namespace egyptiens
