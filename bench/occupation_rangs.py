#!/usr/bin/env python3
# What each rank's threads want while a command runs (one process or mpirun):
# time on a CPU and time runnable but waiting for one, from schedstat, so that
# a rank short of work shows even on a loaded machine, where wall times and
# plain CPU time do not tell it from a rank short of CPUs.
#
# Usage: bench/occupation_rangs.py COMMANDE...   (PERIODE=0.25 s, GROUPE=8)
# Prints per GROUPE samples each rank's threads running + waiting, then each
# rank's totals and its threads past half a second of CPU.
import os
import subprocess
import sys
import time

periode = float(os.environ.get("PERIODE", "0.25"))
groupe = int(os.environ.get("GROUPE", "8"))


def descendants(racine):
    enfants = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open(f"/proc/{d}/stat") as f:
                    s = f.read()
                enfants.setdefault(int(s[s.rindex(")") + 2:].split()[1]), []).append(int(d))
            except OSError:
                pass
    vus, pile = [], [racine]
    while pile:
        x = pile.pop()
        vus.append(x)
        pile += enfants.get(x, [])
    return vus


rangs = {}


def rang(pid):
    if pid not in rangs:
        with open(f"/proc/{pid}/environ", "rb") as f:
            env = f.read().split(b"\0")
        r = [e for e in env if e.startswith(b"OMPI_COMM_WORLD_RANK=")]
        rangs[pid] = int(r[0].split(b"=")[1]) if r else 0
    return rangs[pid]


debut = time.monotonic()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
echantillons, pids = [], []
while p.poll() is None:
    if len(echantillons) % 8 == 0:
        pids = descendants(p.pid)
    vu = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() != "egyptiens":
                    continue
            r = rang(pid)
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    sur_cpu, en_attente, _ = f.read().split()
                nom = "principal" if int(tid) == pid else f"fil+{int(tid) - pid}"
                vu[(r, nom)] = (int(sur_cpu), int(en_attente))
        except OSError:
            pass
    echantillons.append((time.monotonic() - debut, vu))
    time.sleep(periode)
mur = time.monotonic() - debut

avant, totaux, pas = {}, {}, []
for t, vu in echantillons:
    par_rang = {}
    for k, v in vu.items():
        a = avant.get(k, (0, 0))
        for somme in (par_rang.setdefault(k[0], [0, 0]), totaux.setdefault(k, [0, 0])):
            somme[0] += v[0] - a[0]
            somme[1] += v[1] - a[1]
    avant.update(vu)
    pas.append((t, par_rang))
liste = sorted({r for _, par_rang in pas for r in par_rang})
print(f"mur {mur:.2f} s, statut {p.returncode}")
print("t (s)  " + "  ".join(f"rang {r}: marche+attend" for r in liste))
for i in range(0, len(pas) - groupe, groupe):
    t0, t1 = pas[i][0], pas[i + groupe][0]
    ligne = []
    for r in liste:
        m, a = (sum(pas[j][1].get(r, [0, 0])[c] for j in range(i + 1, i + groupe + 1)) / 1e9 / (t1 - t0) for c in (0, 1))
        ligne.append(f"{m:5.2f}+{a:4.2f}")
    print(f"{t0:6.1f} " + "  ".join(f"{x:>22}" for x in ligne))
for r in liste:
    ks = sorted(k for k in totaux if k[0] == r)
    m = sum(totaux[k][0] for k in ks) / 1e9
    a = sum(totaux[k][1] for k in ks) / 1e9
    fils = " ".join(f"{k[1]}={totaux[k][0] / 1e9:.1f}" for k in ks if totaux[k][0] > 5e8)
    print(f"rang {r}: {m:.1f} s sur un CPU, {a:.1f} s a attendre un CPU, {(m + a) / mur:.2f} fils voulus ; {fils}")
sys.exit(p.returncode)
