#!/usr/bin/env bash
# pip install . from a copy of the checkout, as the README says, with no
# network: a venv of the Python the build was made for, its system packages
# seen (Debian's setuptools and wheel as the build backend, installed by
# scripts/installer-dependances.sh), and pip running the project's CMake. The
# package then imports from another folder, from the venv, with its stub and
# its py.typed, answers, and names the program's version; the checkout is
# left without build files outside build-pip/.
#
# Usage: pip.sh SOURCE_DIR PYTHON PROGRAM
set -euo pipefail

echec() { echo "ECHEC: $1" >&2; exit 1; }

source=$1 python=$2 programme=$3
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
mkdir "$travail/copie" "$travail/ailleurs"
tar -C "$source" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$travail/copie" -xf -

"$python" -m venv --system-site-packages "$travail/v"
if ! PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 "$travail/v/bin/pip" install --no-build-isolation \
    "$travail/copie" > "$travail/pip.log" 2>&1; then
  tail -n 40 "$travail/pip.log" >&2
  echec "pip install . failed"
fi

cd "$travail/ailleurs"
version=$("$programme" --version)
"$travail/v/bin/python" - "$travail/v" "${version#egyptiens }" <<'FIN' || echec "the package pip installed does not answer"
import os, sys
import egyptiens
dossier = os.path.dirname(egyptiens.__file__)
assert dossier.startswith(sys.argv[1] + "/lib/"), dossier
for fichier in ("_noyau.pyi", "py.typed"):
    assert os.path.isfile(os.path.join(dossier, fichier)), fichier
assert egyptiens.__version__ == sys.argv[2], egyptiens.__version__
assert egyptiens.compter(1, 4) == 14
assert list(egyptiens.developpements("4/5", 3)) == [(2, 5, 10), (2, 4, 20)]
FIN
restes=$(cd "$travail/copie" && find . -path ./build-pip -prune -o \( -name '*.egg-info' -o -name '*.so' \) -print)
[ -z "$restes" ] || echec "build files left in the checkout: $restes"
echo "OK"
