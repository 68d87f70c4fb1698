# The Python module against the command line, both over the same library: the
# same expansions in the same order, the same counts and smallest orders, on a
# table of cases; bad arguments; Ctrl-C, an early break and a dropped
# iterator, each stopping the search and its threads.
# Run by CTest with PYTHONPATH on build/python and EGYPTIENS_BINAIRE naming
# the program.
import inspect
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from contextlib import contextmanager
from fractions import Fraction

import pytest

import egyptiens

BINAIRE = os.environ["EGYPTIENS_BINAIRE"]
GRAND = 2**15000  # past CPython's 4300 decimal digits, which the module does not rely on


@contextmanager
def sans_limite_decimale():
    # Only the test's own conversions to and from the command line's text.
    avant = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(0)
    try:
        yield
    finally:
        sys.set_int_max_str_digits(avant)


with sans_limite_decimale():
    TEXTE_GRAND = str(GRAND)
    TEXTE_MINIMUM = str(2 * GRAND)

# (fraction as the module takes it, the same for the command line, order, options)
CAS = [
    ("4/5", "4/5", 3, {}),
    (Fraction(1, 2), "1/2", 3, {"type": 2}),
    ((2, 3), "2/3", 3, {"parite": "impaire"}),
    ("3/7", "3/7", 4, {"type": 2, "parite": "impaire"}),
    ("6/8", "6/8", 3, {"parite": "paire"}),
    ("5/6", "5/6", 3, {"minimum": 3}),
    (1, "1", 4, {"maximum": 12}),
    ("1/1", "1/1", 4, {"type": 2, "minimum": 3, "maximum": 60}),
    ("4/5000", "4/5000", 0, {}),
    ("2/3", "2/3", 0, {"parite": "impaire"}),
    ("13/17", "13/17", 0, {"type": 2}),
    (5, "5", 3, {}),  # P/Q too large for the order
    ("1/2", "1/2", 0, {"parite": "impaire"}),  # impossible
    ("1/1", "1/1", 3, {"minimum": 4}),  # no expansion
    (Fraction(1, 2**130), "1/" + str(2**130), 2, {}),
    ((1, GRAND), "1/" + TEXTE_GRAND, 2, {"minimum": 2 * GRAND}),
]

OPTIONS = {"type": "--type", "parite": "--parite", "minimum": "--minimum", "maximum": "--maximum",
           "fils": "--fils", "ordre_min": "--ordre-min", "ordre_max": "--ordre-max"}


def ligne_de_commande(fraction, ordre, options, *autres):
    arguments = [BINAIRE]
    with sans_limite_decimale():
        for nom, valeur in options.items():
            arguments += [OPTIONS[nom], str(valeur)]
    arguments += [*autres, fraction] + ([] if ordre is None else [str(ordre)])
    r = subprocess.run(arguments, capture_output=True, text=True, timeout=600)
    assert r.returncode in (0, 1), r.stderr
    return r.stdout.splitlines(), r.returncode


def nom_cas(cas):
    return "-".join([cas[1][:12], str(cas[2]), *cas[3]])


@pytest.mark.parametrize("cas", CAS, ids=nom_cas)
def test_developpements_comme_la_ligne_de_commande(cas):
    fraction, texte, ordre, options = cas
    lignes, statut = ligne_de_commande(texte, ordre, options)
    with sans_limite_decimale():
        attendus = [tuple(int(x) for x in ligne.split()) for ligne in lignes]
        cible = Fraction(texte)
    assert list(egyptiens.developpements(fraction, ordre, **options)) == attendus
    assert statut == (0 if attendus else 1)
    for t in attendus:
        assert sum(Fraction(1, x) for x in t) == cible


@pytest.mark.parametrize("cas", CAS, ids=nom_cas)
def test_compter_et_plus_petit_ordre_comme_la_ligne_de_commande(cas):
    fraction, texte, ordre, options = cas
    lignes, _ = ligne_de_commande(texte, ordre, options, "--compter")
    if ordre == 0:
        attendu = tuple(int(x) for x in lignes[0].split()) if lignes else None  # ORDRE NOMBRE
        assert egyptiens.compter(fraction, 0, **options) == (attendu[1] if attendu else 0)
        assert egyptiens.plus_petit_ordre(fraction, **options) == (attendu[0] if attendu else None)
        assert egyptiens.plus_petit_ordre(fraction, compter=True, **options) == attendu
    else:
        assert egyptiens.compter(fraction, ordre, **options) == int(lignes[0])


def test_intervalle_du_plus_petit_ordre():
    assert egyptiens.plus_petit_ordre(5) == 5
    assert egyptiens.plus_petit_ordre(5, ordre_max=4) is None
    assert egyptiens.plus_petit_ordre(5, ordre_max=4, compter=True) is None
    assert egyptiens.plus_petit_ordre("4/5", ordre_min=4) == 4
    assert egyptiens.plus_petit_ordre("4/5", ordre_min=4, compter=True) == (4, egyptiens.compter("4/5", 4))
    lignes, statut = ligne_de_commande("5", 0, {"ordre_max": 4}, "--compter")
    assert (lignes, statut) == ([], 1)
    # Orders start at 2, and so does the interval by default, as help() shows.
    assert inspect.signature(egyptiens.plus_petit_ordre).parameters["ordre_min"].default == 2


# (fraction, the same for the command line, options): every order at once.
PAR_ORDRE = [
    ("1/1", "1/1", {"type": 2, "maximum": 30}),
    (Fraction(3, 4), "3/4", {"maximum": 12, "minimum": 2}),
    ((2, 3), "2/3", {"type": 2, "parite": "impaire", "maximum": 105, "ordre_min": 4, "ordre_max": 9}),
    ("1/2", "1/2", {"parite": "paire", "maximum": 40, "ordre_max": 6}),
    ("1/1", "1/1", {"type": 2, "maximum": 5}),  # none
]


@pytest.mark.parametrize("cas", PAR_ORDRE, ids=lambda c: "-".join([c[1], *map(str, c[2].values())]))
def test_compter_par_ordre_comme_la_ligne_de_commande(cas):
    fraction, texte, options = cas
    lignes, statut = ligne_de_commande(texte, None, options, "--compter", "--tous-ordres")
    attendu = dict(tuple(int(x) for x in ligne.split()) for ligne in lignes)
    comptes = egyptiens.compter_par_ordre(fraction, **options)
    assert comptes == attendu
    assert list(comptes) == sorted(comptes)
    assert statut == (0 if attendu else 1)
    # Each order as compter counts it alone, the orders without expansion left out.
    seul = {k: v for k, v in options.items() if k not in ("ordre_min", "ordre_max")}
    bas, haut = options.get("ordre_min", 2), options.get("ordre_max", max(attendu, default=2) + 2)
    for n in range(bas, haut + 1):
        assert comptes.get(n, 0) == egyptiens.compter(fraction, n, **seul)


def test_estimer_comme_la_ligne_de_commande():
    # The same probes as egyptiens --estimer: the same figures for the same
    # seed and stop, on any number of threads, near the count.
    e = egyptiens.estimer(Fraction(1, 1), 7, precision=3, graine=7)
    assert isinstance(e, egyptiens.Estimation) and not e.exact and e.sondes > 0
    assert abs(e.nombre - egyptiens.compter(1, 7)) <= 3 * e.erreur <= 0.1 * e.nombre
    ligne = subprocess.run([BINAIRE, "--estimer", "--precision", "3", "--graine", "7", "1/1", "7"],
                           capture_output=True, text=True, check=True).stdout.splitlines()[0]
    assert ligne == f"{e.nombre:.0f} {e.erreur:.0f}"
    assert egyptiens.estimer(1, 6, sondes=2000, fils=1)[:2] == egyptiens.estimer(1, 6, sondes=2000, fils=3)[:2]
    assert egyptiens.estimer(5, 3) == egyptiens.Estimation(0, 0, 0, 0, 0, True)


def test_prefixe_comme_la_ligne_de_commande():
    # The same terms in front, as a sequence, a range or the command line's text.
    tout = list(egyptiens.developpements("1/1", 5, type=2))
    pris = [x for x in tout if x[0] == 2 and 4 <= x[1] <= 6]
    assert list(egyptiens.developpements("1/1", 5, type=2, prefixe=(2, range(4, 7)))) == pris
    assert egyptiens.compter(1, 5, type=2, prefixe="2,4..6") == len(pris) > 0
    ligne = subprocess.run([BINAIRE, "--compter", "--type", "2", "--prefixe", "2,4..6", "1/1", "5"],
                           capture_output=True, text=True, check=True).stdout
    assert ligne == f"{len(pris)}\n"
    assert egyptiens.plus_petit_ordre("1/1", type=2, prefixe=(2, 4), compter=True) == (4, 2)
    # A prefix that begins no expansion is no error: nothing under it.
    assert egyptiens.compter(1, 4, prefixe=(3, 2)) == 0
    assert list(egyptiens.developpements(1, 4, prefixe=(3, 2))) == []
    assert egyptiens.estimer(1, 4, prefixe=(3, 2)).exact


def test_version_du_programme():
    r = subprocess.run([BINAIRE, "--version"], capture_output=True, text=True, check=True)
    assert r.stdout == f"egyptiens {egyptiens.__version__}\n"


def test_un_autre_python_le_dit(tmp_path):
    # The compiled part made for another minor version (its file renamed so):
    # the import names both versions instead of a bare "cannot import".
    paquet = os.path.dirname(egyptiens.__file__)
    shutil.copytree(paquet, tmp_path / "egyptiens")
    ici = f"{sys.version_info.major}{sys.version_info.minor}"
    autre = f"{sys.version_info.major}{sys.version_info.minor + 1}"
    for f in (tmp_path / "egyptiens").glob("_noyau.*.so"):
        f.rename(f.with_name(f.name.replace(f"cpython-{ici}", f"cpython-{autre}")))
    r = subprocess.run([sys.executable, "-c", "import egyptiens"], capture_output=True, text=True,
                       env={**os.environ, "PYTHONPATH": str(tmp_path)})
    version = f"{sys.version_info.major}.{sys.version_info.minor}"
    attendu = (f"ImportError: egyptiens : le module compilé de {tmp_path / 'egyptiens'} est pour Python "
               f"{sys.version_info.major}.{sys.version_info.minor + 1}, et ce Python est le {version}")
    assert r.returncode != 0 and r.stderr.splitlines()[-1].startswith(attendu), r.stderr


@pytest.mark.parametrize(
    "appel, erreur, nom",
    [
        (lambda: egyptiens.developpements(1.5, 3), TypeError, "fraction"),
        (lambda: egyptiens.developpements((1, 2, 3), 3), TypeError, "fraction"),
        (lambda: egyptiens.developpements("1/0", 3), ValueError, "fraction"),
        (lambda: egyptiens.developpements("un/deux", 3), ValueError, "fraction"),
        (lambda: egyptiens.developpements(Fraction(-1, 2), 3), ValueError, "fraction"),
        (lambda: egyptiens.developpements("1/2", 1), ValueError, "ordre"),
        (lambda: egyptiens.developpements("1/2", "3"), TypeError, "ordre"),
        (lambda: egyptiens.developpements("1/2", 3, type=3), ValueError, "type"),
        (lambda: egyptiens.compter("1/2", 3, type=True), TypeError, "type"),
        (lambda: egyptiens.compter("1/2", 3, parite="rouge"), ValueError, "parite"),
        (lambda: egyptiens.compter("1/2", 3, parite=1), TypeError, "parite"),
        (lambda: egyptiens.compter("1/2", 3, minimum=-1), ValueError, "minimum"),
        (lambda: egyptiens.compter("1/2", 3, minimum=3, maximum=2), ValueError, "maximum"),
        (lambda: egyptiens.compter("1/2", 3, fils=10**30), ValueError, "fils"),
        (lambda: egyptiens.plus_petit_ordre("1/2", ordre_min=5, ordre_max=3), ValueError, "ordre_max"),
        (lambda: egyptiens.compter_par_ordre("1/2", maximum=None), ValueError, "maximum"),
        (lambda: egyptiens.compter_par_ordre("1/2", maximum="9"), TypeError, "maximum"),
        (lambda: egyptiens.compter_par_ordre("1/2", maximum=9, ordre_min=5, ordre_max=3), ValueError, "ordre_max"),
        (lambda: egyptiens.estimer("1/2", 0), ValueError, "ordre"),
        (lambda: egyptiens.estimer("1/2", 5, precision=0), ValueError, "precision"),
        (lambda: egyptiens.estimer("1/2", 5, precision=100), ValueError, "precision"),
        (lambda: egyptiens.estimer("1/2", 5, precision="1"), TypeError, "precision"),
        (lambda: egyptiens.estimer("1/2", 5, duree=-1), ValueError, "duree"),
        (lambda: egyptiens.estimer("1/2", 5, sondes=0), ValueError, "sondes"),
        (lambda: egyptiens.estimer("1/2", 5, graine=-1), ValueError, "graine"),
        (lambda: egyptiens.estimer("1/2", 5, graine=1.5), TypeError, "graine"),
        (lambda: egyptiens.compter("1/2", 5, prefixe=2), TypeError, "prefixe"),
        (lambda: egyptiens.compter("1/2", 5, prefixe=()), ValueError, "prefixe"),
        (lambda: egyptiens.compter("1/2", 5, prefixe=(3, 0)), ValueError, "prefixe"),
        (lambda: egyptiens.compter("1/2", 5, prefixe=(3, range(5, 9, 2))), ValueError, "prefixe"),
        (lambda: egyptiens.compter("1/2", 5, prefixe=(3, "4")), TypeError, "prefixe"),
        (lambda: egyptiens.compter("1/2", 5, prefixe="3,,4"), ValueError, "prefixe"),
    ],
)
def test_arguments_faux(appel, erreur, nom):
    with pytest.raises(erreur) as e:
        appel()
    assert str(e.value).startswith(nom + " : ")


def nombre_de_fils():
    return len(os.listdir("/proc/self/task"))


def attendre_fils(avant):
    # A condition, not a time: the threads end within moments, the bound is
    # only there so that a fault fails instead of hanging.
    limite = time.monotonic() + 60
    while nombre_de_fils() != avant and time.monotonic() < limite:
        time.sleep(0.01)
    return nombre_de_fils()


@pytest.mark.parametrize("fin", ["break", "del", "close"])
def test_les_fils_s_arretent_avec_l_iterateur(fin):
    avant = nombre_de_fils()
    if fin == "break":
        for j, _ in enumerate(egyptiens.developpements("1/1", 8, fils=4)):
            if j == 20000:
                pendant = nombre_de_fils()
                break
    else:
        it = egyptiens.developpements("1/1", 8, fils=4)
        for _ in range(20000):
            next(it)
        pendant = nombre_de_fils()
        if fin == "close":
            it.close()
            assert next(it, None) is None
        del it
    assert pendant > avant
    assert attendre_fils(avant) == avant


def temps_des_autres_fils():
    # CPU time of every thread but this one, in clock ticks.
    total, moi = 0, threading.get_native_id()
    for fil in os.listdir("/proc/self/task"):
        if int(fil) != moi:
            try:
                with open(f"/proc/self/task/{fil}/stat") as f:
                    champs = f.read().rsplit(")", 1)[1].split()
            except (FileNotFoundError, ProcessLookupError):
                continue  # a thread that has just ended
            total += int(champs[11]) + int(champs[12])
    return total


def memoire_residente():
    with open("/proc/self/status") as f:
        return next(int(l.split()[1]) * 1024 for l in f if l.startswith("VmRSS:"))


def test_un_iterateur_en_pause_est_leger():
    # Paused iterators that have gone parallel: once their threads have
    # stopped writing ahead (their CPU time stops growing; the sleep only
    # spaces the looks), each holds a few megabytes, not the 35 MB and more
    # that the search's lines waiting for the reader once took.
    egyptiens.compter(1, 6, fils=4)  # the libraries and their threads' first costs
    avant, fils_avant = memoire_residente(), nombre_de_fils()
    iterateurs = [egyptiens.developpements("1/1", 8, fils=4) for _ in range(3)]
    for it in iterateurs:
        for _ in range(20000):
            next(it)
    assert nombre_de_fils() > fils_avant + len(iterateurs)
    temps, limite = temps_des_autres_fils(), time.monotonic() + 120
    while time.monotonic() < limite:
        time.sleep(0.2)
        temps, avant_ = temps_des_autres_fils(), temps
        if temps <= avant_:
            break
    assert (memoire_residente() - avant) / len(iterateurs) < 16 * 2**20


def test_un_iterateur_pour_un_fil_python_a_la_fois():
    # Four threads on one iterator, as on a generator: while one waits for
    # its block, the others get ValueError, none hangs, and every expansion
    # comes out once. A bound instead of a hang if a thread never returns.
    it = egyptiens.developpements("1/1", 7, fils=2)
    vus, erreurs = [], []

    def consommer():
        try:
            for d in it:
                vus.append(d)
        except ValueError as e:
            erreurs.append(str(e))

    fils = [threading.Thread(target=consommer, daemon=True) for _ in range(4)]
    for f in fils:
        f.start()
    for f in fils:
        f.join(120)
    assert not any(f.is_alive() for f in fils)
    # The refused threads end, and the one left, refused by nobody, takes the
    # rest: a refusal leaves the iterator as it was for its owner.
    assert erreurs and all("déjà en cours" in e for e in erreurs)
    assert sorted(vus) == sorted(egyptiens.developpements("1/1", 7))


SCRIPT_INTERROMPU = """
import sys, egyptiens
try:
    if sys.argv[1] == "iterateur":
        for j, t in enumerate(egyptiens.developpements("1/1", 9)):
            if j == 0:
                print("debut", flush=True)
    elif sys.argv[1] == "par_ordre":
        # The dynamic programme on 1 in distinct terms up to 600: minutes.
        print("debut", flush=True)
        egyptiens.compter_par_ordre(1, type=2, maximum=600)
    elif sys.argv[1] == "compter":
        print("debut", flush=True)
        egyptiens.compter(1, 9)
    else:
        print("debut", flush=True)
        egyptiens.estimer(1, 9, duree=3600)
except KeyboardInterrupt:
    sys.stderr.write("interrompu\\n")
    sys.exit(3)
"""


SCRIPT_FORK = """
import os, sys, egyptiens
it = egyptiens.developpements("1/1", 7, fils=4)
for _ in range(20000):
    next(it)
pid = os.fork()
if pid == 0:
    for essai in (lambda: next(it), lambda: egyptiens.compter(1, 5)):
        try:
            essai()
            sys.exit(1)
        except RuntimeError as e:
            print(str(e).split(" : ")[0], flush=True)
    sys.exit(0)  # the interpreter's end drops the parent's iterator too
_, statut = os.waitpid(pid, 0)
print(os.waitstatus_to_exitcode(statut), sum(1 for _ in it) + 20000)
"""


def test_fork_avec_un_iterateur_vivant():
    # The child's next() and a new calculation there raise instead of
    # waiting for threads that stayed in the parent; the child ends; the
    # parent's iterator goes on to its end. A bound instead of a hang.
    r = subprocess.run([sys.executable, "-c", SCRIPT_FORK], capture_output=True, text=True, timeout=120)
    assert (r.returncode, r.stderr) == (0, "")
    assert r.stdout.splitlines() == ["fork() pendant un calcul"] * 2 + ["0 294314"]


@pytest.mark.parametrize("forme", ["iterateur", "compter", "par_ordre", "estimer"])
def test_ctrl_c_arrete_la_recherche(forme):
    p = subprocess.Popen([sys.executable, "-c", SCRIPT_INTERROMPU, forme], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    assert p.stdout.readline() == "debut\n"
    p.send_signal(signal.SIGINT)
    _, erreurs = p.communicate(timeout=120)
    assert (p.returncode, erreurs) == (3, "interrompu\n")


@pytest.mark.parametrize(
    "appel",
    [
        lambda: egyptiens.compter("3/4", 10**12),
        lambda: egyptiens.compter("1/2", 10**20),
        lambda: list(egyptiens.developpements("3/4", 10**12)),
        lambda: egyptiens.plus_petit_ordre("3/4", ordre_min=10**12),
    ],
    ids=["compter", "ordre_hors_des_mots", "developpements", "plus_petit_ordre"],
)
def test_une_limite_n_est_pas_un_compte(appel):
    # 3/4 has expansions of every order from 2: an order whose arrays do not
    # fit is MemoryError, not 0, [] or None.
    with pytest.raises(MemoryError) as e:
        appel()
    assert "trop grand : ses tableaux ne tiennent pas en mémoire" in str(e.value)


SCRIPT_SOUS_LIMITE = """
import resource, egyptiens
resource.setrlimit(resource.RLIMIT_AS, (256 << 20, 256 << 20))
try:
    egyptiens.compter_par_ordre(1, type=2, maximum=600)
except MemoryError as e:
    print(e)
"""


def test_compter_par_ordre_sous_une_limite():
    # The programme's sums past the memory: MemoryError with the reason, no dict.
    r = subprocess.run([sys.executable, "-c", SCRIPT_SOUS_LIMITE], capture_output=True, text=True, timeout=600)
    assert (r.returncode, r.stderr) == (0, "")
    assert r.stdout.startswith("le décompte de chaque ordre passe la mémoire permise")
