// egyptiens._noyau: the search of the program for the Python package
// egyptiens (egyptiens/__init__.py holds the functions users call, their
// signatures and docstrings). Each call runs its calculation on a thread of
// its own (flux.hpp) with the GIL released.
#include <malloc.h>
#include <pybind11/pybind11.h>

#include <memory>

#include "python/conversion.hpp"
#include "python/developpements.hpp"
#include "python/flux.hpp"

namespace egyptiens {

namespace {

// The expansions of one calculation, a list of tuples per block of lines:
// the interpreter's cost of a call is paid once per block, not per expansion.
// Like a generator, it serves one Python thread at a time: another that
// calls it meanwhile gets ValueError instead of a share of its state.
class Blocs {
 public:
  explicit Blocs(Demande d) : flux_(std::make_unique<Flux>(std::move(d), Flux::Mode::lister)) {}
  ~Blocs() { laisser_si_herite(); }
  Blocs(const Blocs&) = delete;
  Blocs& operator=(const Blocs&) = delete;

  py::list suivant() {
    const EnCours en_cours(*this);
    if (!flux_ || !flux_->suivant(bloc_)) {
      terminer();
      throw py::stop_iteration();
    }
    return tuples_python(bloc_, precedente_);
  }

  void fermer() {
    const EnCours en_cours(*this);
    terminer();
  }

 private:
  // Set and read with the GIL held, which orders the threads that call.
  class EnCours {
   public:
    explicit EnCours(Blocs& b) : b_(b) {
      if (b_.en_cours_) throw py::value_error("itérateur déjà en cours dans un autre fil");
      b_.en_cours_ = true;
    }
    ~EnCours() { b_.en_cours_ = false; }
    EnCours(const EnCours&) = delete;
    EnCours& operator=(const EnCours&) = delete;

   private:
    Blocs& b_;
  };

  // After fork(), the parent's calculation is left as the fork found it:
  // its lock may be held by a thread that is not here.
  void laisser_si_herite() {
    if (Flux::apres_un_fork()) static_cast<void>(flux_.release());
  }

  void terminer() {
    laisser_si_herite();
    if (!flux_) return;
    {
      py::gil_scoped_release sans_gil;
      flux_->arreter();
    }
    flux_.reset();
  }

  bool en_cours_ = false;
  std::unique_ptr<Flux> flux_;
  Bloc bloc_;
  LignePrecedente precedente_;
};

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

PYBIND11_MODULE(_noyau, m) {
  // A fixed threshold for mapping pieces apart: glibc's sliding one climbs
  // to 32 MB once a large piece is freed, and the search threads' arenas then
  // keep every burst of text, so that a long listing's peak grows with its
  // length (289 MB after 3·10^7 expansions of 1/1 in order 8, 171 MB with
  // this). The program's 64 KiB would save more but slows the listing.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  m.doc() = "La recherche d'egyptiens, pour le paquet egyptiens : voir help(egyptiens).";
  // A calculation a limit kept from its end is no count: memory is Python's
  // MemoryError, a refused file a ValueError, what the system refuses an
  // OSError, each with the French reason.
  py::register_exception_translator([](std::exception_ptr e) {
    try {
      if (e) std::rethrow_exception(e);
    } catch (const Incalculable& i) {
      PyObject* type = i.limite == Limite::memoire ? PyExc_MemoryError
                       : i.limite == Limite::fichier ? PyExc_ValueError
                                                     : PyExc_OSError;
      PyErr_SetString(type, i.raison.c_str());
    }
  });
  py::class_<Blocs>(m, "Blocs", "Les développements d'un calcul, une liste de tuples par bloc.")
      .def(py::init([](py::object fraction, py::object ordre, py::object type, py::object parite, py::object minimum,
                       py::object maximum, py::object fils, py::object prefixe) {
        return std::make_unique<Blocs>(
            demande_python({fraction, ordre, type, parite, minimum, maximum, fils, py::handle(), py::handle(), prefixe}));
      }))
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &Blocs::suivant)
      .def("close", &Blocs::fermer, "Arrête la recherche et attend la fin de ses fils.");

  py::object developpements = type_developpements();
  if (!developpements) throw py::error_already_set();
  m.attr("Developpements") = developpements;

  m.def("compter", [](py::object fraction, py::object ordre, py::object type, py::object parite, py::object minimum,
                      py::object maximum, py::object fils, py::object prefixe) {
    Flux flux(demande_python({fraction, ordre, type, parite, minimum, maximum, fils, py::handle(), py::handle(), prefixe}),
              Flux::Mode::compter);
    return vers_python(flux.attendre().nombre);
  });

  m.def("plus_petit_ordre",
        [](py::object fraction, py::object ordre_min, py::object ordre_max, py::object type, py::object parite,
           py::object minimum, py::object maximum, py::object fils, bool compter, py::object prefixe) -> py::object {
          // The smallest order alone stops at its first expansion; with its
          // count, as the command line's "ORDRE NOMBRE", it is counted whole.
          Flux flux(demande_python({fraction, py::handle(), type, parite, minimum, maximum, fils, ordre_min, ordre_max,
                                    prefixe}),
                    compter ? Flux::Mode::compter : Flux::Mode::premier);
          const Bilan b = flux.attendre();
          if (b.ordre == 0) return py::none();
          if (compter) return py::make_tuple(b.ordre, vers_python(b.nombre));
          return py::int_(b.ordre);
        });

  m.def("compter_par_ordre", [](py::object fraction, py::object maximum, py::object ordre_min, py::object ordre_max,
                                py::object type, py::object parite, py::object minimum, py::object fils) {
    Flux flux(demande_python(
                  {fraction, py::handle(), type, parite, minimum, maximum, fils, ordre_min, ordre_max, py::handle(), true}),
              Flux::Mode::par_ordre);
    const Bilan b = flux.attendre();
    py::dict comptes;
    for (std::size_t n = 0; n < b.par_ordre.size(); ++n)
      if (b.par_ordre[n] != 0) comptes[py::int_(n)] = vers_python(b.par_ordre[n]);
    return comptes;
  });

  m.def("estimer", [](py::object fraction, py::object ordre, py::object type, py::object parite, py::object minimum,
                      py::object maximum, py::object fils, py::object prefixe, py::object precision, py::object duree,
                      py::object sondes, py::object graine) {
    const Demande d =
        demande_python({fraction, ordre, type, parite, minimum, maximum, fils, py::handle(), py::handle(), prefixe});
    if (const auto refus = refuser_estimation(d))
      throw py::value_error(std::string(nom_du_champ(refus->champ)) + " : " + refus->raison);
    const Objectif o = objectif_python(precision, duree, sondes, graine);
    Flux flux(d, Flux::Mode::estimer, o);
    const BilanEstime b = flux.estimation();
    const Sondage& s = b.sondage;
    return py::make_tuple(s.developpements, s.erreur, s.secondes, s.erreur_secondes, s.sondes, b.exact);
  });

  m.attr("__version__") = EGYPTIENS_VERSION;
}
