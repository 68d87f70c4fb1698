#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

paquets=(cmake make g++ libflint-dev libgmp-dev libicu-dev libgtest-dev libbenchmark-dev libtbb-dev tmux groff-base man-db
         python3-dev pybind11-dev python3-pytest python3-gmpy2 python3-sympy
         python3-venv python3-setuptools python3-wheel)
[ "${AVEC_CLANG:-0}" = 1 ] && paquets+=(clang libclang-rt-14-dev)
[ "${AVEC_MPI:-0}" = 1 ] && paquets+=(libopenmpi-dev openmpi-bin)

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
[ ${#manquants[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installation des paquets : ${manquants[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${manquants[@]}" >&2
