"""Développements égyptiens d'une fraction, exacts, sur des entiers de toute taille.

Toutes les façons d'écrire p/q comme une somme de n fractions unitaires
1/x1 + ... + 1/xn, sous les contraintes choisies : Type 1 (x1 <= ... <= xn)
ou Type 2 (x1 < ... < xn), parité des dénominateurs, minimum pour x1,
maximum pour tous. La recherche est celle du programme egyptiens, sur tous
les cœurs permis, hors du GIL ; Ctrl-C (KeyboardInterrupt) l'arrête.

La fraction s'écrit comme un rationnel (fractions.Fraction(p, q), mpq de
gmpy2, Rational de sympy ou de Sage : tout objet qui a numerator et
denominator, attributs ou méthodes), un entier p, un couple (p, q) ou une
chaîne "p/q". Partout où un nombre est attendu, un entier est un int ou tout
objet qui a __index__ (les entiers de gmpy2, sympy, numpy, Sage), jamais un
bool. Les arguments nommés communs :

  type     1 (par défaut) ou 2
  parite   None (indifférente), "impaire" ou "paire"
  minimum  None, ou la plus petite valeur permise de x1
  maximum  None, ou la plus grande valeur permise des dénominateurs
  fils     None (tous les cœurs permis), ou le nombre de fils de la recherche
  prefixe  None, ou les premiers termes imposés, x1, ..., xk : une suite
           d'entiers dont le dernier peut être un range de pas 1
           ((2, 3, range(7, 13)) : x1 = 2, x2 = 3, x3 de 7 à 12), ou la
           chaîne de egyptiens --prefixe ("2,3,7..12", "2,3,7..")

Un argument faux lève TypeError ou ValueError, avec un message qui le nomme.
Un calcul qu'une limite empêche d'aller à son terme n'est jamais un compte
ni une absence de développement : faute de mémoire (un ordre dont les
tableaux ne tiennent pas), il lève MemoryError ; un fichier de reprise
refusé, ValueError ; chacun avec la raison.

Exemple :

  >>> import egyptiens
  >>> list(egyptiens.developpements("1/2", 3, type=2))[:2]
  [(4, 6, 12), (4, 5, 20)]
  >>> egyptiens.compter(1, 4)
  14
  >>> egyptiens.plus_petit_ordre("4/5")
  3
  >>> egyptiens.plus_petit_ordre("4/5", compter=True)
  (3, 2)
  >>> egyptiens.compter_par_ordre(1, maximum=6)
  {2: 1, 3: 3, 4: 4, 5: 3, 6: 1}

egyptiens.__version__ est la version du programme (egyptiens --version).
"""

import os
import re
import sys
from numbers import Rational
from typing import Dict, Literal, NamedTuple, Optional, Protocol, Sequence, SupportsIndex, Tuple, Union


# The compiled part is made for one Python's minor version, which its file
# name tells (_noyau.cpython-311-...): another one finds no module to load.
def _pour_un_autre_python(erreur: ImportError) -> ImportError:
    dossier = os.path.dirname(os.path.abspath(__file__))
    ici = f"{sys.version_info.major}.{sys.version_info.minor}"
    faits = sorted({f"{m[1]}.{m[2]}" for f in os.listdir(dossier) if (m := re.match(r"_noyau\.cpython-(\d)(\d+)", f))})
    if not faits or ici in faits:
        return erreur
    return ImportError(
        f"egyptiens : le module compilé de {dossier} est pour Python {' et '.join(faits)}, et ce Python est le "
        f"{ici} ({sys.executable}) : lancez-le avec Python {faits[0]}, ou compilez le module pour celui-ci "
        f"(make python PYTHON={sys.executable}, ou pip install . avec ce Python)")


try:
    from egyptiens import _noyau
except ImportError as e:
    raise _pour_un_autre_python(e) from e

__version__ = _noyau.__version__

__all__ = ["developpements", "compter", "plus_petit_ordre", "compter_par_ordre", "estimer", "Estimation"]


# A rational whose parts are methods, as Sage's are.
class RationnelParMethodes(Protocol):
    def numerator(self) -> SupportsIndex: ...
    def denominator(self) -> SupportsIndex: ...


Entier = SupportsIndex
FractionLike = Union[Rational, RationnelParMethodes, Entier, Tuple[Entier, Entier], str]
Parite = Optional[Literal["impaire", "paire"]]
PrefixeLike = Union[None, str, Sequence[Union[Entier, range]]]


def developpements(fraction: FractionLike, ordre: Entier, *, type: Entier = 1, parite: Parite = None,
                   minimum: Optional[Entier] = None, maximum: Optional[Entier] = None,
                   fils: Optional[Entier] = None, prefixe: PrefixeLike = None) -> _noyau.Developpements:
    """Itérateur des développements de la fraction en `ordre` fractions.

    Chacun est un tuple d'entiers (x1, ..., xn) croissants, dans l'ordre du
    programme (egyptiens P/Q N) ; avec l'ordre 0, ceux du plus petit ordre qui
    en admet. Ils sont produits au fur et à mesure, en mémoire bornée (un
    itérateur en pause garde quelques mégaoctets) : sortir de la boucle,
    abandonner l'itérateur ou appeler sa méthode close() arrête la recherche
    et ses fils. Comme un générateur, il sert un fil à la fois : un autre fil
    qui l'appelle pendant ce temps reçoit ValueError, et l'itérateur reste
    intact pour le premier. Après fork(), le processus fils ne peut s'en
    servir (RuntimeError) : les fils de la recherche sont restés dans le
    parent. Les arguments sont vérifiés dès l'appel.
    """
    # The search hands its expansions over a list at a time, walked in C:
    # a generator would cost a frame per expansion.
    return _noyau.Developpements(_noyau.Blocs(fraction, ordre, type, parite, minimum, maximum, fils, prefixe))


def compter(fraction: FractionLike, ordre: Entier, *, type: Entier = 1, parite: Parite = None,
            minimum: Optional[Entier] = None, maximum: Optional[Entier] = None, fils: Optional[Entier] = None,
            prefixe: PrefixeLike = None) -> int:
    """Le nombre de développements de la fraction en `ordre` fractions.

    Compté sans les lister, comme egyptiens --compter ; avec l'ordre 0, celui
    du plus petit ordre (0 s'il n'y en a aucun).
    """
    return _noyau.compter(fraction, ordre, type, parite, minimum, maximum, fils, prefixe)


class Estimation(NamedTuple):
    """Ce que rend estimer : le nombre de développements estimé et son erreur
    type, le temps de CPU du comptage exact (en secondes) et le sien, le
    nombre de sondages, et exact, vrai quand les vérifications de l'ordre
    donnent le compte sans sondage."""
    nombre: float
    erreur: float
    secondes: float
    erreur_secondes: float
    sondes: int
    exact: bool


def estimer(fraction: FractionLike, ordre: Entier, *, type: Entier = 1, parite: Parite = None,
            minimum: Optional[Entier] = None, maximum: Optional[Entier] = None, fils: Optional[Entier] = None,
            prefixe: PrefixeLike = None, precision: Optional[float] = None, duree: Optional[float] = None,
            sondes: Optional[Entier] = None, graine: Entier = 1) -> Estimation:
    """Le nombre de développements en `ordre` fractions, estimé sans compter.

    Comme egyptiens --estimer : des sondages au hasard de l'arbre de la
    recherche, chacun une estimation sans biais, jusqu'à une erreur type de
    `precision` pour cent de l'estimation, `duree` secondes ou `sondes`
    sondages, le premier atteint (sans aucun des trois : 1 %). L'erreur type
    est mesurée sur les sondages eux-mêmes ; mêmes graine et arrêt (par la
    précision ou le nombre), même estimation quel que soit le nombre de fils.
    Ctrl-C l'arrête (KeyboardInterrupt).
    """
    return Estimation(*_noyau.estimer(fraction, ordre, type, parite, minimum, maximum, fils, prefixe, precision, duree,
                                      sondes, graine))


def plus_petit_ordre(fraction: FractionLike, *, ordre_min: Entier = 2, ordre_max: Optional[Entier] = None,
                     type: Entier = 1, parite: Parite = None, minimum: Optional[Entier] = None,
                     maximum: Optional[Entier] = None, fils: Optional[Entier] = None,
                     compter: bool = False, prefixe: PrefixeLike = None) -> Union[None, int, Tuple[int, int]]:
    """Le plus petit ordre qui admet un développement sous ces contraintes.

    Cherché de ordre_min à ordre_max (les ordres commencent à 2, comme dans
    le programme ; ordre_max None : sans limite), ou None s'il n'y en a pas
    dans cet intervalle. Avec compter=True, le couple (ordre, nombre) : cet
    ordre et son nombre de développements, comptés sans les lister, comme la
    ligne « ORDRE NOMBRE » de egyptiens --compter P/Q 0 ; ou None.
    """
    return _noyau.plus_petit_ordre(fraction, ordre_min, ordre_max, type, parite, minimum, maximum, fils, compter,
                                   prefixe)


def compter_par_ordre(fraction: FractionLike, *, maximum: Entier, ordre_min: Entier = 2,
                      ordre_max: Optional[Entier] = None, type: Entier = 1, parite: Parite = None,
                      minimum: Optional[Entier] = None, fils: Optional[Entier] = None) -> Dict[int, int]:
    """Le nombre de développements de chaque ordre, tous comptés d'un coup.

    Un dictionnaire {ordre: nombre} des ordres de ordre_min à ordre_max
    (None : sans limite) qui ont des développements, en ordres croissants,
    comme egyptiens --compter --tous-ordres. Le maximum est obligatoire :
    sans lui, les ordres sont en nombre infini (ValueError). Le compte se fait
    par un programme dynamique sur les dénominateurs permis, sans les
    lister ; faute de mémoire pour ses sommes partielles, il lève MemoryError.
    Il tient sur un fil : fils, vérifié comme ailleurs, n'y change rien.
    """
    return _noyau.compter_par_ordre(fraction, maximum, ordre_min, ordre_max, type, parite, minimum, fils)
