# Shared by the tests that run the real binary under a pseudo-terminal (a
# detached tmux pane). Every answer is typed only once its question is on
# screen with the cursor right behind it; a question that is not flushed never
# shows up, and the bounded wait then fails the test instead of hanging it.
set -euo pipefail

attente=${ATTENTE_MAX:-10}  # seconds allowed for each question to appear
prise=
tm() { tmux -L "$prise" -f /dev/null "$@"; }

unset TMUX
export SHELL=/bin/sh  # tmux runs the pane's command with it; CI users may have none
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm

trap '[ -z "$prise" ] || tm kill-server 2>/dev/null || true' EXIT

# Starts the binary in a new pane; its exit status then shows as "statut=N"
# (130 after SIGINT: the shell outlives a Ctrl-C through its trap, while the
# program itself gets the default action).
demarrer() {
  # A server of its own each time: a new one on the socket of a server that
  # is still going away would fail.
  [ -z "$prise" ] || tm kill-server 2>/dev/null || true
  prise="egyptiens-terminal-$$-$RANDOM"
  derniere_ligne=-1  # screen line of the question answered last
  # Wide and tall enough that nothing wraps or scrolls: a screen line is then
  # an output line.
  tm new-session -d -s egyptiens -x 240 -y 120 \
    "trap : INT; '$1'; echo \"statut=\$?\"; sleep 600"
}

ecran() { tm capture-pane -p -t egyptiens; }

echec() {
  echo "ECHEC: $1" >&2
  echo "---- screen ----" >&2
  ecran | awk 'NF { for (; n > 0; n--) print ""; print; next } { n++ }' >&2 || true
  exit 1
}

# Waits until QUESTION is the text of the cursor line, below the question
# answered last, with the cursor right after it.
attendre_question() {
  local question=$1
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
}

# Waits for QUESTION as above, then types ANSWER and Enter.
repondre() {
  attendre_question "$1"
  tm send-keys -t egyptiens -l -- "$2"
  tm send-keys -t egyptiens Enter
}

# Waits until the screen has at least COUNT (default 1) lines LINE.
attendre_texte() {
  local ligne=$1 nombre=${2:-1} fin=$((SECONDS + attente))
  until [ "$(ecran | grep -cxF -- "$ligne")" -ge "$nombre" ]; do
    if [ $SECONDS -ge $fin ]; then echec "no line \"$ligne\" after ${attente}s"; fi
    sleep 0.05
  done
}

# Waits for the end of the program with exit status N (after a ^C echoed at
# a question, on the same screen line).
attendre_statut() {
  local fin=$((SECONDS + attente))
  until ecran | grep -qE -- "(^|\^C)statut=$1\$"; do
    if [ $SECONDS -ge $fin ]; then echec "no exit status $1 after ${attente}s"; fi
    sleep 0.05
  done
}

# The screen lines the test expects, each whole.
verifier_lignes() {
  local contenu ligne
  contenu=$(ecran)
  for ligne in "$@"; do
    grep -qxF -- "$ligne" <<<"$contenu" || echec "missing line \"$ligne\""
  done
}

EXPLICATIONS='   Afficher des explications :   Oui [1] / Non [0]   ?   : '
ORDRE='   Ordre  n (n>1), [0] si inconnu ? : '
TYPE='   Type  [1] ou [2]  ? : '
PARITE='   Parite  ( [1] : Impaire  / [2] : Paire  /  [0] : Indifferente )  ? : '
MINIMUM='   Minimum pour x1 / [0] sinon ? : '
MAXIMUM='   Maximum pour xn / [0] sinon ? : '
K_PREMIER='  Voir les solutuons  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : '
K_PAGE='  Voir les solutions  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : '
FIN='    [1] : Nouveau calcul / [0] : Fin   ? : '

# The questions of one calculation, from the order to K, the maximum 0
# unless given; order 0 (the smallest order) also asks for bounds on n, left
# at 0.
calcul() {
  local n=$1 P=$2 Q=$3 type=$4 K=$5 maximum=${6:-0}
  repondre "$ORDRE" "$n"
  repondre '   P  ? : ' "$P"
  repondre '   Q  ? : ' "$Q"
  repondre "$TYPE" "$type"
  repondre "$PARITE" 0
  repondre "$MINIMUM" 0
  repondre "$MAXIMUM" "$maximum"
  if [ "$n" = 0 ]; then
    repondre '   Minimum pour n (>1) / [0] sinon ? : ' 0
    repondre '   Maximum pour n (>1) / [0] sinon ? : ' 0
  fi
  repondre "$K_PREMIER" "$K"
}
