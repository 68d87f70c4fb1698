# The numbers of other libraries, taken wherever the module takes a number:
# integers by __index__ (gmpy2, sympy, and stand-ins for numpy's and Sage's),
# rationals by numerator and denominator, attributes or methods (gmpy2,
# sympy, Sage's stand-in); bool refused everywhere. gmpy2 and sympy are
# imported, not skipped: scripts/installer-dependances.sh installs them.
from fractions import Fraction
from types import SimpleNamespace

import gmpy2
import pytest
import sympy

import egyptiens


class Indice:
    """An integer known only by __index__, as numpy's and Sage's are."""

    def __init__(self, v):
        self.v = v

    def __index__(self):
        return self.v


class RationnelAttributs:
    """numbers.Rational's protocol without the registration: two properties."""

    def __init__(self, p, q):
        self._p, self._q = p, q

    @property
    def numerator(self):
        return Indice(self._p)

    @property
    def denominator(self):
        return Indice(self._q)


class RationnelMethodes:
    """Sage's Rational: numerator() and denominator() are methods."""

    def __init__(self, p, q):
        self._p, self._q = p, q

    def numerator(self):
        return Indice(self._p)

    def denominator(self):
        return Indice(self._q)


ENTIERS = [Indice, gmpy2.mpz, sympy.Integer]
RATIONNELS = [RationnelAttributs, RationnelMethodes, gmpy2.mpq, sympy.Rational, Fraction]

# (call with plain ints, the same call with each argument made by `faire`)
APPELS = [
    ("fraction", lambda e: egyptiens.compter(e(3), 4)),
    ("couple", lambda e: egyptiens.compter((e(3), e(4)), 4)),
    ("ordre", lambda e: egyptiens.compter("3/4", e(4))),
    ("type", lambda e: egyptiens.compter("3/4", 4, type=e(2))),
    ("minimum", lambda e: egyptiens.compter("3/4", 4, minimum=e(3))),
    ("maximum", lambda e: egyptiens.compter("3/4", 4, maximum=e(60))),
    ("fils", lambda e: egyptiens.compter("3/4", 4, fils=e(2))),
    ("ordre_min", lambda e: egyptiens.plus_petit_ordre("3/4", ordre_min=e(4))),
    ("ordre_max", lambda e: egyptiens.plus_petit_ordre(3, ordre_max=e(10))),
    ("iterateur", lambda e: list(egyptiens.developpements("3/4", e(3), minimum=e(3), maximum=e(30)))),
]


@pytest.mark.parametrize("faire", ENTIERS, ids=lambda t: t.__name__)
@pytest.mark.parametrize("nom, appel", APPELS, ids=[a[0] for a in APPELS])
def test_entiers_d_autres_bibliotheques(nom, appel, faire):
    assert appel(faire) == appel(int)


@pytest.mark.parametrize("faire", RATIONNELS, ids=lambda t: t.__name__)
def test_rationnels_d_autres_bibliotheques(faire):
    assert egyptiens.compter(faire(3, 4), 4) == egyptiens.compter("3/4", 4) == 50
    # Past a machine word, and not in lowest terms where the type allows it.
    assert list(egyptiens.developpements(faire(2, 2**70), 2)) == list(egyptiens.developpements((1, 2**69), 2))
    assert egyptiens.plus_petit_ordre(faire(4, 5), parite="impaire") == 4


@pytest.mark.parametrize(
    "appel, nom",
    [
        (lambda: egyptiens.compter(True, 3), "fraction"),
        (lambda: egyptiens.compter((True, 2), 3), "fraction"),
        (lambda: egyptiens.compter(SimpleNamespace(numerator=True, denominator=2), 3), "fraction"),
        (lambda: egyptiens.compter("1/2", True), "ordre"),
        (lambda: egyptiens.compter("1/2", 3, type=True), "type"),
        (lambda: egyptiens.compter("1/2", 3, minimum=True), "minimum"),
        (lambda: egyptiens.compter("1/2", 3, maximum=True), "maximum"),
        (lambda: egyptiens.compter("1/2", 3, fils=True), "fils"),
        (lambda: egyptiens.developpements("1/2", 3, fils=False), "fils"),
        (lambda: egyptiens.plus_petit_ordre("1/2", ordre_min=True), "ordre_min"),
        (lambda: egyptiens.plus_petit_ordre("1/2", ordre_max=False), "ordre_max"),
    ],
)
def test_bool_n_est_pas_un_nombre(appel, nom):
    with pytest.raises(TypeError) as e:
        appel()
    assert str(e.value) == nom + " : un entier est attendu, pas bool"


@pytest.mark.parametrize(
    "appel, nom, pas",
    [
        (lambda: egyptiens.compter(0.75, 4), "fraction", "float"),
        (lambda: egyptiens.compter(sympy.Float(0.75), 4), "fraction", "Float"),
        (lambda: egyptiens.compter(gmpy2.mpfr(0.75), 4), "fraction", "mpfr"),
        (lambda: egyptiens.compter("3/4", gmpy2.mpfr(4)), "ordre", "mpfr"),
        (lambda: egyptiens.compter("3/4", 4, minimum=sympy.Rational(3, 1) / 2), "minimum", "Rational"),
    ],
)
def test_pas_d_approximation(appel, nom, pas):
    with pytest.raises(TypeError) as e:
        appel()
    assert str(e.value).startswith(nom + " : ") and str(e.value).endswith(", pas " + pas)
