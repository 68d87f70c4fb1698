// `import egyptiens`: the search of the program as Python functions, over the
// same libraries. Each call runs its calculation on a thread of its own
// (flux.hpp) with the GIL released.
#include <pybind11/pybind11.h>

#include <memory>

#include "python/conversion.hpp"
#include "python/flux.hpp"

namespace {

constexpr const char* doc_module = R"(Développements égyptiens d'une fraction, exacts, sur des entiers de toute taille.

Toutes les façons d'écrire p/q comme une somme de n fractions unitaires
1/x1 + ... + 1/xn, sous les contraintes choisies : Type 1 (x1 <= ... <= xn)
ou Type 2 (x1 < ... < xn), parité des dénominateurs, minimum pour x1,
maximum pour tous. La recherche est celle du programme egyptiens, sur tous
les cœurs permis ; Ctrl-C (KeyboardInterrupt) l'arrête.

La fraction s'écrit fractions.Fraction(p, q), un entier p, un couple (p, q)
ou une chaîne "p/q". Les arguments nommés communs :

  type     1 (par défaut) ou 2
  parite   None (indifférente), "impaire" ou "paire"
  minimum  None, ou la plus petite valeur permise de x1
  maximum  None, ou la plus grande valeur permise des dénominateurs
  fils     None (tous les cœurs permis), ou le nombre de fils de la recherche

Exemple :

  >>> import egyptiens
  >>> list(egyptiens.developpements("1/2", 3, type=2))[:2]
  [(4, 6, 12), (4, 5, 20)]
  >>> egyptiens.compter(1, 4)
  14
  >>> egyptiens.plus_petit_ordre("4/5")
  3
)";

constexpr const char* doc_developpements = R"(developpements(fraction, ordre, *, type=1, parite=None, minimum=None, maximum=None, fils=None)

Itérateur des développements de la fraction en `ordre` fractions, chacun un
tuple d'entiers (x1, ..., xn) croissants, dans l'ordre du programme ; avec
l'ordre 0, ceux du plus petit ordre qui en admet. Les développements sont
produits au fur et à mesure, en mémoire bornée ; sortir de la boucle, ou
abandonner l'itérateur, arrête la recherche et ses fils.

TypeError ou ValueError pour un argument faux.)";

constexpr const char* doc_compter = R"(compter(fraction, ordre, *, type=1, parite=None, minimum=None, maximum=None, fils=None)

Le nombre de développements de la fraction en `ordre` fractions (un int),
compté sans les lister, comme egyptiens --compter ; avec l'ordre 0, celui du
plus petit ordre (0 s'il n'y en a aucun).)";

constexpr const char* doc_plus_petit_ordre = R"(plus_petit_ordre(fraction, *, ordre_min=1, ordre_max=None, type=1, parite=None, minimum=None, maximum=None, fils=None)

Le plus petit ordre (au moins 2) qui admet un développement sous ces
contraintes, cherché de ordre_min à ordre_max, ou None s'il n'y en a pas dans
cet intervalle.)";

constexpr const char* doc_iterateur = R"(Itérateur de developpements() : des tuples d'entiers. close() arrête la recherche.)";

class Developpements {
 public:
  explicit Developpements(Demande d) : flux_(std::make_unique<Flux>(std::move(d), Flux::Mode::lister)) {}

  py::tuple suivant() {
    if (!flux_) throw py::stop_iteration();
    if (position_ >= bloc_.size()) {
      position_ = 0;
      if (!flux_->suivant(bloc_)) {
        fermer();
        throw py::stop_iteration();
      }
    }
    const std::size_t fin = bloc_.find('\n', position_);
    py::tuple t = tuple_python(std::string_view(bloc_).substr(position_, fin - position_));
    position_ = fin + 1;
    return t;
  }

  void fermer() {
    if (!flux_) return;
    {
      py::gil_scoped_release sans_gil;
      flux_->arreter();
    }
    flux_.reset();
    bloc_.clear();
    position_ = 0;
  }

 private:
  std::unique_ptr<Flux> flux_;
  std::string bloc_;
  std::size_t position_ = 0;
};

ArgumentsPython arguments(py::handle fraction, py::handle ordre, py::handle type, py::handle parite,
                          py::handle minimum, py::handle maximum, py::handle fils) {
  return {fraction, ordre, type, parite, minimum, maximum, fils, py::handle(), py::handle()};
}

}  // namespace

PYBIND11_MODULE(egyptiens, m) {
  m.doc() = doc_module;
  py::class_<Developpements>(m, "Developpements", doc_iterateur)
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &Developpements::suivant)
      .def("close", &Developpements::fermer, "Arrête la recherche ; l'itérateur est alors épuisé.");

  m.def(
      "developpements",
      [](py::object fraction, py::object ordre, py::object type, py::object parite, py::object minimum,
         py::object maximum, py::object fils) {
        return Developpements(demande_python(arguments(fraction, ordre, type, parite, minimum, maximum, fils)));
      },
      doc_developpements, py::arg("fraction"), py::arg("ordre"), py::kw_only(), py::arg("type") = 1,
      py::arg("parite") = py::none(), py::arg("minimum") = py::none(), py::arg("maximum") = py::none(),
      py::arg("fils") = py::none());

  m.def(
      "compter",
      [](py::object fraction, py::object ordre, py::object type, py::object parite, py::object minimum,
         py::object maximum, py::object fils) {
        Flux flux(demande_python(arguments(fraction, ordre, type, parite, minimum, maximum, fils)),
                  Flux::Mode::compter);
        return vers_python(flux.attendre().nombre);
      },
      doc_compter, py::arg("fraction"), py::arg("ordre"), py::kw_only(), py::arg("type") = 1,
      py::arg("parite") = py::none(), py::arg("minimum") = py::none(), py::arg("maximum") = py::none(),
      py::arg("fils") = py::none());

  m.def(
      "plus_petit_ordre",
      [](py::object fraction, py::object ordre_min, py::object ordre_max, py::object type, py::object parite,
         py::object minimum, py::object maximum, py::object fils) -> py::object {
        ArgumentsPython a = arguments(fraction, py::handle(), type, parite, minimum, maximum, fils);
        a.ordre_min = ordre_min;
        a.ordre_max = ordre_max;
        Flux flux(demande_python(a), Flux::Mode::premier);
        const Bilan b = flux.attendre();
        if (b.ordre == 0) return py::none();
        return py::int_(b.ordre);
      },
      doc_plus_petit_ordre, py::arg("fraction"), py::kw_only(), py::arg("ordre_min") = 1,
      py::arg("ordre_max") = py::none(), py::arg("type") = 1, py::arg("parite") = py::none(),
      py::arg("minimum") = py::none(), py::arg("maximum") = py::none(), py::arg("fils") = py::none());
}
