# Types of the compiled part of the package (src/python/module.cpp), for
# editors; the functions users call are in __init__.py.
from typing import Iterator, List, Optional, SupportsIndex, Tuple

Entier = SupportsIndex

class Blocs(Iterator[List[Tuple[int, ...]]]):
    def __init__(self, fraction: object, ordre: Entier, type: Entier, parite: Optional[str], minimum: Optional[Entier],
                 maximum: Optional[Entier], fils: Optional[Entier]) -> None: ...
    def __next__(self) -> List[Tuple[int, ...]]: ...
    def close(self) -> None: ...

def compter(fraction: object, ordre: Entier, type: Entier, parite: Optional[str], minimum: Optional[Entier],
            maximum: Optional[Entier], fils: Optional[Entier]) -> int: ...
def plus_petit_ordre(fraction: object, ordre_min: Entier, ordre_max: Optional[Entier], type: Entier,
                     parite: Optional[str], minimum: Optional[Entier], maximum: Optional[Entier],
                     fils: Optional[Entier]) -> Optional[int]: ...
