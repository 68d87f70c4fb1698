#!/usr/bin/env python3
"""The cost of the branch 2, 3, 7, 43, 1807 of 1/1 in order 9, summed level by
level instead of taken from the probes: for x6 = N + t (N = 3263442), level 7
has 3M - max(M, x6) values, M = N(N + t)/t, a number known exactly; its cost
per value is measured by `bench_sondes fenetres` across the whole level for
some t, on every core at once as a real run would load them, and averaged
within each decade of t. Prints each level measured, each decade and the
total, with the spread from the cheapest and dearest level of each decade.

Usage: bench/branche_ordre9.py [build/bench/bench_sondes]
"""
import concurrent.futures
import os
import re
import subprocess
import sys

N = 3263442
T = [1, 2, 3, 4, 5, 7, 10, 30, 100, 300, 1000, 3000, 10**4, 3 * 10**4,
     10**5, 3 * 10**5, 10**6, N, 6 * 10**6]
BORDS = [1, 10, 100, 1000, 10**4, 10**5, 10**6, 3 * N + 1]


def valeurs(t):
    """The number of values of level 7 under x6 = N + t."""
    m = N * (N + t) / t
    return max(0.0, 3 * m - max(m, N + t))


def mesurer(programme, t):
    sortie = subprocess.run([programme, "fenetres", "9", "2", "3", "7", "43", "1807", str(N + t)],
                            capture_output=True, text=True, check=True).stdout
    cout = float(re.search(r"tout le niveau : (\S+) s de CPU", sortie).group(1))
    return t, cout


def main():
    programme = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench_sondes"
    coeurs = os.cpu_count() or 1
    print(f"{coeurs} coeurs, {len(T)} niveaux mesures en parallele")
    with concurrent.futures.ThreadPoolExecutor(max_workers=coeurs) as pool:
        couts = dict(pool.map(lambda t: mesurer(programme, t), T))
    par_valeur = {t: couts[t] / valeurs(t) for t in T}
    for t in T:
        print(f"t = {t:>8} : {valeurs(t):.3g} valeurs, {couts[t]:.3g} s, {par_valeur[t] * 1e6:.2f} us par valeur")
    total = bas = haut = 0.0
    for debut, fin in zip(BORDS, BORDS[1:]):
        n = sum(valeurs(t) for t in range(debut, fin))
        c = [par_valeur[t] for t in T if debut <= t < fin]
        moyen = sum(c) / len(c)
        total += n * moyen
        bas += n * min(c)
        haut += n * max(c)
        print(f"t de {debut} a {fin - 1} : {n:.3g} valeurs, {moyen * 1e6:.2f} us ({min(c) * 1e6:.2f} a "
              f"{max(c) * 1e6:.2f}), {n * moyen:.3g} s")
    print(f"branche 2, 3, 7, 43, 1807 : {total:.3g} s de CPU ({bas:.3g} a {haut:.3g}), "
          f"{total / 3600:.3g} heures-coeur")


if __name__ == "__main__":
    main()
