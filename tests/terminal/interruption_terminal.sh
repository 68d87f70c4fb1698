#!/usr/bin/env bash
# Long calculations at a terminal. A count that writes nothing shows a status
# line on standard error, which changes as the count goes on; Ctrl-C stops the
# count, not the program: the last expansion found shows with its number, then
# the closing question, a new calculation works, and no trace of the status
# line (or of the ^C echoed on it) is left on the screen. Ctrl-C at a question
# still ends the program, after an interrupted search as at the paging
# question inside one. A long factorisation, which FLINT cannot be asked to
# leave, keeps neither the status line nor Ctrl-C waiting, nor a core busy
# once given up.
#
# Usage: interruption_terminal.sh PATH/TO/egyptiens
source "$(dirname "$0")/commun.sh"
binaire=$(realpath "$1")

# The status line shown, or nothing; once the estimate is stable, which may
# come before the second line on a slow machine, it ends with the part done
# and the time left.
ligne_etat() {
  ecran | grep -E '^  \.\.\. recherche : [0-9]+ developpements, [0-9]+ s, ordre 8, x1 = [0-9]+ \(de 8 a 2\)(, [0-9]+\.[0-9] % de l.ordre(, reste .+)?)?$' || true
}

# The status line of a count by the dynamic programme (1 in 30 distinct
# terms at most 500), or nothing.
ligne_denombrement() {
  ecran | grep -E '^  \.\.\. denombrement : [0-9]+ s, ordre 30, denominateur [0-9]+ \([0-9]+ sur 500\), [0-9]+ sommes$' || true
}

# Waits for a status line other than $1 (ligne_etat's, or that of $2).
attendre_ligne_etat() {
  local avant=$1 lire=${2:-ligne_etat} fin=$((SECONDS + attente)) l
  while :; do
    l=$($lire)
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

# A count under a maximum that the dynamic programme makes (minutes, the
# search would take ages): its own status line, which changes as the
# denominators are decided; Ctrl-C stops it with no line counted, and the
# dialogue goes on.
lignes() { ecran | grep -cE '^[0-9]+  :  ' || true; }
avant=$(lignes)
calcul 30 1 1 2 -1000000000000 500
premiere=$(attendre_ligne_etat "" ligne_denombrement)
attendre_ligne_etat "$premiere" ligne_denombrement >/dev/null
tm send-keys -t egyptiens C-c
attendre_question "$FIN"
[ "$(lignes)" = "$avant" ] || echec "an expansion shown by a count stopped before its end"
tm send-keys -t egyptiens -l 1
tm send-keys -t egyptiens Enter

calcul 3 1 2 2 0
attendre_question "$FIN"
verifier_lignes '6  :  3  |  7  |  42  |'
ecran | grep -qF -- 'recherche :' && echec "status line left on the screen"
ecran | grep -qF -- 'denombrement :' && echec "the programme's status line left on the screen"
ecran | grep -qF -- '^C' && echec "echo of Ctrl-C left on the screen"
tm send-keys -t egyptiens C-c
attendre_statut 130

# The smallest order of 1/(p·q), p and q the primes after 2^130 and 2^131 + 12345:
# order 2 first factors the denominator, minutes inside FLINT. The status line
# shows meanwhile; Ctrl-C brings the closing question at once, and no word
# that there is no expansion, since not every case was searched. The
# factorisation given up keeps no core busy: the program's CPU time stops
# growing while the question waits, long before the factorisation could have
# ended, it has no child process left, and the scratch directory of FLINT's
# sieve (under $TMPDIR) is gone.
ici=$PWD
cd "$(mktemp -d)"
export TMPDIR=$PWD
demarrer "$binaire"
repondre "$EXPLICATIONS" 0
calcul 0 1 3705346855594118253554271520278013068840070441470298948457262958427099623348649 1 0
fin=$((SECONDS + attente))
until ecran | grep -qE '^  \.\.\. recherche : 0 developpements, [0-9]+ s, ordre 2, x1 = 7\.411e78 \(de 7\.411e78 a 3\.705e78\)$'; do
  [ $SECONDS -lt $fin ] || echec "no status line while order 2 is factored"
  sleep 0.1
done
tm send-keys -t egyptiens C-c
# "At once": the factorisation takes minutes, the question's usual bounded
# wait seconds.
attendre_question "$FIN"
[ "$(ecran | sed -n '/^  Voir les solutuons/,$p' | sed '/^$/d' | wc -l)" -eq 2 ] ||
  echec "lines other than the closing question after Ctrl-C"
programme=$(awk '{ print $1 }' /proc/"$(tm display-message -p -t egyptiens '#{pane_pid}')"/task/*/children)
# CPU time of the program and of its children reaped, in ticks.
cpu() { awk '{ print $14 + $15 + $16 + $17 }' "/proc/$programme/stat"; }
fin=$((SECONDS + 60)) avant=$(cpu)
while :; do
  sleep 0.5
  apres=$(cpu)
  [ "$apres" = "$avant" ] && break
  [ $SECONDS -lt $fin ] || echec "CPU time still growing 60 s after Ctrl-C ($avant then $apres ticks)"
  avant=$apres
done
[ -z "$(cat /proc/"$programme"/task/*/children | tr -d ' ')" ] || echec "a child process left after Ctrl-C"
[ -z "$(ls -A)" ] || echec "scratch files left behind: $(ls -A)"
tm send-keys -t egyptiens -l 0
tm send-keys -t egyptiens Enter
attendre_statut 0
cd "$ici"
rmdir "$TMPDIR"
unset TMPDIR

# Pages of one expansion: Ctrl-C while the paging question waits.
demarrer "$binaire"
repondre "$EXPLICATIONS" 0
calcul 8 1 1 1 1
attendre_question "$K_PAGE"
tm send-keys -t egyptiens C-c
attendre_statut 130
echo "OK"
