#!/usr/bin/env bash
# cmake --install of the build tree into a scratch prefix: the program and its
# manual page land where the shell and man look for them, the page names the
# program's version and renders without a single warning, and the installed
# program answers; the Python package, when built, lands where the system's
# Python looks under the prefix and answers too.
#
# Usage: installation.sh BUILD_DIR
set -euo pipefail

echec() { echo "ECHEC: $1" >&2; exit 1; }

prefixe=$(mktemp -d)
trap 'rm -rf "$prefixe"' EXIT
cmake --install "$1" --prefix "$prefixe" >/dev/null

page=$prefixe/share/man/man1/egyptiens.1
[ -x "$prefixe/bin/egyptiens" ] || echec "no bin/egyptiens"
[ -f "$page" ] || echec "no share/man/man1/egyptiens.1"
version=$("$prefixe/bin/egyptiens" --version)
grep -qx 'egyptiens [0-9]*\.[0-9]*\.[0-9]*' <<<"$version" || echec "installed program has no version"
grep -q "^\.TH .*\"$version\"" "$page" || echec "the page does not name $version"
[ "$(MANPATH=$prefixe/share/man man -w egyptiens)" = "$page" ] || echec "man does not find the page"

avertissements=$(groff -k -ww -z -man "$page" 2>&1)
[ -z "$avertissements" ] || echec "groff: $avertissements"
texte=$(MANWIDTH=80 man --warnings -l "$page" 2>"$prefixe/erreurs")
[ -s "$prefixe/erreurs" ] && echec "man: $(cat "$prefixe/erreurs")"
for section in NOM SYNOPSIS DESCRIPTION DIALOGUE "MODES D'AFFICHAGE" INTERRUPTION "CODE DE RETOUR" EXEMPLE; do
  grep -qx -- "$section" <<<"$texte" || echec "no section $section"
done
if [ -d "$1/python/egyptiens" ]; then
  paquet=$(find "$prefixe/lib" -path '*-packages/egyptiens/__init__.py' | head -1)
  [ -n "$paquet" ] || echec "no Python package egyptiens under lib/"
  for fichier in _noyau.pyi py.typed; do
    [ -f "$(dirname "$paquet")/$fichier" ] || echec "no $fichier beside the package"
  done
  PYTHONPATH=$(dirname "$(dirname "$paquet")") python3 -c 'import egyptiens; assert egyptiens.compter(1, 4) == 14' ||
    echec "the installed package does not answer"
fi
echo "OK"
