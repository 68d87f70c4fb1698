# Types of the egyptiens module for editors and type checkers; the module
# itself is compiled (src/python/module.cpp), its docstrings say the rest.
from fractions import Fraction
from typing import Iterator, Literal, Optional, Tuple, Union

FractionLike = Union[Fraction, int, Tuple[int, int], str]
Parite = Optional[Literal["impaire", "paire"]]

class Developpements(Iterator[Tuple[int, ...]]):
    def __iter__(self) -> "Developpements": ...
    def __next__(self) -> Tuple[int, ...]: ...
    def close(self) -> None: ...

def developpements(
    fraction: FractionLike,
    ordre: int,
    *,
    type: Literal[1, 2] = 1,
    parite: Parite = None,
    minimum: Optional[int] = None,
    maximum: Optional[int] = None,
    fils: Optional[int] = None,
) -> Developpements: ...
def compter(
    fraction: FractionLike,
    ordre: int,
    *,
    type: Literal[1, 2] = 1,
    parite: Parite = None,
    minimum: Optional[int] = None,
    maximum: Optional[int] = None,
    fils: Optional[int] = None,
) -> int: ...
def plus_petit_ordre(
    fraction: FractionLike,
    *,
    ordre_min: int = 1,
    ordre_max: Optional[int] = None,
    type: Literal[1, 2] = 1,
    parite: Parite = None,
    minimum: Optional[int] = None,
    maximum: Optional[int] = None,
    fils: Optional[int] = None,
) -> Optional[int]: ...
