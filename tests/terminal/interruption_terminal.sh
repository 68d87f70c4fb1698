#!/usr/bin/env bash
# Long calculations at a terminal. A count that writes nothing shows a status
# line on standard error, which changes as the count goes on; Ctrl-C stops the
# count, not the program: the last expansion found shows with its number, then
# the closing question, a new calculation works, and no trace of the status
# line (or of the ^C echoed on it) is left on the screen. Ctrl-C at a question
# still ends the program, after an interrupted search as at the paging
# question inside one. A long factorisation, which FLINT cannot be asked to
# leave, keeps neither the status line nor Ctrl-C waiting.
#
# Usage: interruption_terminal.sh PATH/TO/egyptiens
source "$(dirname "$0")/commun.sh"
binaire=$(realpath "$1")

# The status line shown, or nothing.
ligne_etat() { ecran | grep -E '^  \.\.\. recherche : [0-9]+ developpements, [0-9]+ s, ordre 8, x1 = [0-9]+ \(de 8 a 2\)$' || true; }

# Waits for a status line other than $1.
attendre_ligne_etat() {
  local avant=$1 fin=$((SECONDS + attente)) l
  while :; do
    l=$(ligne_etat)
    if [ -n "$l" ] && [ "$l" != "$avant" ]; then echo "$l"; return; fi
    if [ $SECONDS -ge $fin ]; then echec "no new status line after ${attente}s (last: \"$avant\")"; fi
    sleep 0.1
  done
}

demarrer "$binaire"
repondre "$EXPLICATIONS" 0
# 1 in eight terms of Type 1, one line per 10^12 expansions: minutes of silence.
calcul 8 1 1 1 -1000000000000
premiere=$(attendre_ligne_etat "")
attendre_ligne_etat "$premiere" >/dev/null
tm send-keys -t egyptiens C-c
attendre_question "$FIN"
ecran | grep -qE '^([2-9]|[1-9][0-9]+)  :  [2-8]  \|  ' || echec "no last expansion with its number after Ctrl-C"
verifier_lignes '1  :  8  |  8  |  8  |  8  |  8  |  8  |  8  |  8  |'
tm send-keys -t egyptiens -l 1
tm send-keys -t egyptiens Enter

# Again, Ctrl-C as soon as the first expansion shows, a second before the
# status line would: the ^C echoed on an empty line is erased all the same.
calcul 8 1 1 1 -1000000000000
attendre_texte '1  :  8  |  8  |  8  |  8  |  8  |  8  |  8  |  8  |' 2
tm send-keys -t egyptiens C-c
repondre "$FIN" 1

calcul 3 1 2 2 0
attendre_question "$FIN"
verifier_lignes '6  :  3  |  7  |  42  |'
ecran | grep -qF -- 'recherche :' && echec "status line left on the screen"
ecran | grep -qF -- '^C' && echec "echo of Ctrl-C left on the screen"
tm send-keys -t egyptiens C-c
attendre_statut 130

# The smallest order of 1/((2^89 - 1)(2^107 - 1)): order 2 first factors the
# denominator, seconds inside FLINT. The status line shows meanwhile; Ctrl-C
# brings the closing question at once, and no word that there is no
# expansion, since not every case was searched. In a directory of its own,
# where the sieve writes its scratch file.
ici=$PWD
cd "$(mktemp -d)"
demarrer "$binaire"
repondre "$EXPLICATIONS" 0
calcul 0 1 100433627766186892221372630609062766858404681029709092356097 1 0
fin=$((SECONDS + attente))
until ecran | grep -qE '^  \.\.\. recherche : 0 developpements, [0-9]+ s, ordre 2, x1 = 2\.009e59 \(de 2\.009e59 a 1\.004e59\)$'; do
  [ $SECONDS -lt $fin ] || echec "no status line while order 2 is factored"
  sleep 0.1
done
tm send-keys -t egyptiens C-c
attente=2 attendre_question "$FIN"
[ "$(ecran | sed -n '/^  Voir les solutuons/,$p' | sed '/^$/d' | wc -l)" -eq 2 ] ||
  echec "lines other than the closing question after Ctrl-C"
# The factorisation left behind ends before the program does, as FLINT's
# sieve removes its scratch file only at its end.
tm send-keys -t egyptiens -l 0
tm send-keys -t egyptiens Enter
attente=120 attendre_statut 0
ls ./*siqs.dat > /dev/null 2>&1 && echec "scratch file of FLINT's sieve left behind"
rmdir "$PWD"
cd "$ici"

# Pages of one expansion: Ctrl-C while the paging question waits.
demarrer "$binaire"
repondre "$EXPLICATIONS" 0
calcul 8 1 1 1 1
attendre_question "$K_PAGE"
tm send-keys -t egyptiens C-c
attendre_statut 130
echo "OK"
