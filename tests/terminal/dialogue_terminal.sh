#!/usr/bin/env bash
# The real binary under a pseudo-terminal (a detached tmux pane). Every answer
# is typed only once its question is on screen with the cursor right behind
# it; a question that is not flushed never shows up, and the bounded wait then
# fails the test instead of hanging it.
#
# Usage: dialogue_terminal.sh PATH/TO/egyptiens
set -euo pipefail

binaire=$(realpath "$1")
attente=${ATTENTE_MAX:-10}  # seconds allowed for each question to appear
prise="egyptiens-terminal-$$-$RANDOM"
tm() { tmux -L "$prise" -f /dev/null "$@"; }

unset TMUX
export SHELL=/bin/sh  # tmux runs the pane's command with it; CI users may have none
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm

trap 'tm kill-server 2>/dev/null || true' EXIT

# Wide and tall enough that nothing wraps or scrolls: a screen line is then an
# output line.
tm new-session -d -s egyptiens -x 240 -y 120 \
  "'$binaire'; echo \"statut=\$?\"; sleep 600"

echec() {
  echo "ECHEC: $1" >&2
  echo "---- screen ----" >&2
  tm capture-pane -p -t egyptiens | awk 'NF { for (; n > 0; n--) print ""; print; next } { n++ }' >&2 || true
  exit 1
}

derniere_ligne=-1  # screen line of the question answered last

# Waits until QUESTION is the text of the cursor line, below the question
# answered last, with the cursor right after it; then types ANSWER and Enter.
repondre() {
  local question=$1 reponse=$2
  local attendu=${question%"${question##*[! ]}"}  # screen lines lose trailing blanks
  local fin=$((SECONDS + attente)) y x texte
  while :; do
    read -r y x < <(tm display-message -p -t egyptiens '#{cursor_y} #{cursor_x}')
    if [ "$y" -gt "$derniere_ligne" ] && [ "$x" -eq "${#question}" ]; then
      texte=$(tm capture-pane -p -t egyptiens -S "$y" -E "$y")
      if [ "$texte" = "$attendu" ]; then break; fi
    fi
    if [ $SECONDS -ge $fin ]; then echec "no question \"$question\" after ${attente}s"; fi
    sleep 0.05
  done
  derniere_ligne=$y
  tm send-keys -t egyptiens -l "$reponse"
  tm send-keys -t egyptiens Enter
}

attendre_texte() {
  local motif=$1 fin=$((SECONDS + attente))
  until tm capture-pane -p -t egyptiens | grep -qxF -- "$motif"; do
    if [ $SECONDS -ge $fin ]; then echec "no line \"$motif\" after ${attente}s"; fi
    sleep 0.05
  done
}

K_PREMIER='  Voir les solutuons  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : '
K_PAGE='  Voir les solutions  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : '
FIN='    [1] : Nouveau calcul / [0] : Fin   ? : '

# 1/2 in three terms of Type 2, two per page, then all; a refused answer on
# the way; a second calculation; the end.
repondre '   Afficher des explications :   Oui [1] / Non [0]   ?   : ' 0
repondre '   Ordre  n (n>1), [0] si inconnu ? : ' 3
repondre '   P  ? : ' 1
repondre '   Q  ? : ' abc
repondre '   Q  ? : ' 2
repondre '   Type  [1] ou [2]  ? : ' 2
repondre '   Parite  ( [1] : Impaire  / [2] : Paire  /  [0] : Indifferente )  ? : ' 0
repondre '   Minimum pour x1 / [0] sinon ? : ' 0
repondre '   Maximum pour xn / [0] sinon ? : ' 0
repondre "$K_PREMIER" 2
repondre "$K_PAGE" 0
repondre "$FIN" 1
repondre '   Ordre  n (n>1), [0] si inconnu ? : ' 0
repondre '   P  ? : ' 4
repondre '   Q  ? : ' 5
repondre '   Type  [1] ou [2]  ? : ' 1
repondre '   Parite  ( [1] : Impaire  / [2] : Paire  /  [0] : Indifferente )  ? : ' 0
repondre '   Minimum pour x1 / [0] sinon ? : ' 0
repondre '   Maximum pour xn / [0] sinon ? : ' 0
repondre '   Minimum pour n (>1) / [0] sinon ? : ' 0
repondre '   Maximum pour n (>1) / [0] sinon ? : ' 0
repondre "$K_PREMIER" 0
repondre "$FIN" 0
attendre_texte 'statut=0'

ecran=$(tm capture-pane -p -t egyptiens)
for ligne in '1  :  4  |  6  |  12  |' '2  :  4  |  5  |  20  |' '6  :  3  |  7  |  42  |' \
             '   Il faut au minimum   3   fractions.' '2  :  2  |  4  |  20  |'; do
  grep -qxF -- "$ligne" <<<"$ecran" || echec "missing line \"$ligne\""
done
echo "OK"
