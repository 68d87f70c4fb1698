#!/usr/bin/env bash
# The program on several ranks against one process. Each row of the table runs
# a session of answers under mpirun with tiny units and compares standard
# output and the exit status byte for byte with the same answers given to one
# process. Then: a reader that leaves stops every rank, a worker killed
# during a count ends the run with a message, not a hang, and SIGTERM to rank 0
# of a count with --reprise leaves a file that resumes.
# Usage: rangs.sh <egyptiens> <egyptiens built with tiny units> <this directory>
set -uo pipefail
binaire=$1
petites=$2
ici=$3
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# Every rank on every CPU of the test, whatever mpirun would bind.
lancer=(mpirun --oversubscribe --bind-to none)
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
echecs=0
reussites=0

# One check's verdict: its name, then the test, a command; what reached
# standard error is shown when it fails.
juger() {
  local nom=$1
  shift
  if "$@"; then
    reussites=$((reussites + 1))
    echo "ok    $nom"
  else
    echecs=$((echecs + 1))
    echo "ECHEC $nom"
    head -c 2000 "$travail/erreurs"
  fi
}

# session            ranks  transport
table=(
  "pages             1      -"
  "toutes            2      -"
  "toutes            3      tcp"
  "pages             2      -"
  "pages             3      -"
  "intervalle        2      tcp"
  "intervalle        3      -"
  "plus_petit_ordre  3      -"
  "grands            2      -"
  "grands            3      -"
  "fin_entree        3      -"
)

for ligne in "${table[@]}"; do
  read -r session rangs transport <<< "$ligne"
  entree=$ici/$session.entree
  nom="$session sur $rangs rangs"
  [ "$transport" = tcp ] && nom="$nom (tcp)"
  options=()
  [ "$transport" = tcp ] && options=(--mca btl tcp,self)
  "$binaire" < "$entree" > "$travail/attendu" 2> /dev/null
  attendu=$?
  timeout 120 "${lancer[@]}" "${options[@]}" -n "$rangs" "$petites" < "$entree" > "$travail/obtenu" 2> "$travail/erreurs"
  obtenu=$?
  juger "$nom (statut $obtenu, attendu $attendu)" \
    test "$obtenu" = "$attendu" -a -z "$(cmp "$travail/attendu" "$travail/obtenu" 2>&1)"
done

# The ranks of a run, once they have started: mpirun's children.
rangs_de() { pgrep -P "$1" -f "$(basename "$binaire")"; }
# The rank R of the run whose mpirun is the child of process $1.
rang() {
  local p mpirun_pid
  mpirun_pid=$(pgrep -P "$1" mpirun) || return
  for p in $(rangs_de "$mpirun_pid"); do
    if tr '\0' '\n' < "/proc/$p/environ" 2> /dev/null | grep -qx "OMPI_COMM_WORLD_RANK=$2"; then echo "$p"; fi
  done
}

# A run in the background writes its standard output into this pipe, read on
# descriptor 3: the checks below act on what it shows, never after a delay.
sortie=$travail/sortie
mkfifo "$sortie"
# Returns once the run has shown N numbered expansions of a count, false if
# its output ends first.
attendre_developpements() {
  local vus=0 ligne
  while [ "$vus" -lt "$1" ]; do
    IFS= read -r -u 3 ligne || return 1
    [[ $ligne =~ ^[0-9]+\ \ :\ \  ]] && vus=$((vus + 1))
  done
}
# Runs a command in the background, its answers from file ENTREE and its
# errors into ERREURS; once it has shown N numbered expansions, sends SIGNAL
# to its rank R, whose pid goes into `cible` (left empty when the output
# ended first), then waits for it: its status in `statut`.
# Usage: signaler_apres N R SIGNAL ENTREE ERREURS COMMAND...
signaler_apres() {
  local n=$1 r=$2 signal=$3 entree=$4 erreurs=$5 meneur
  shift 5
  "$@" < "$entree" > "$sortie" 2> "$erreurs" &
  meneur=$!
  exec 3< "$sortie"
  cible=
  if attendre_developpements "$n"; then
    cible=$(rang "$meneur" "$r")
    [ -n "$cible" ] && kill "-$signal" "$cible"
  fi
  cat <&3 > /dev/null
  exec 3<&-
  wait "$meneur"
  statut=$?
}

# A long listing read by a reader that leaves early: every rank ends soon.
printf '0\n7\n1\n1\n1\n0\n0\n0\n0\n0\n' > "$travail/longue"
debut=$(date +%s)
# mpirun itself sees the pipe close and stops the ranks (Open MPI 4.1 may crash
# on its way out): the shell's word on that is not wanted.
{
  timeout 60 "${lancer[@]}" -n 3 "$binaire" < "$travail/longue" 2> "$travail/erreurs" | head -c 100000 > "$travail/debut"
  statuts=("${PIPESTATUS[@]}")
} 2> /dev/null
"$binaire" < "$travail/longue" 2> /dev/null | head -c 100000 > "$travail/debut_attendu"
juger "lecteur qui part (statut ${statuts[0]}, $(($(date +%s) - debut)) s)" \
  test "${statuts[0]}" != 124 -a -z "$(cmp "$travail/debut" "$travail/debut_attendu" 2>&1)"

# A worker killed during a long count, once it is counting: a French line on
# standard error, a non-zero status, no rank left. One expansion in 10^7 is
# shown: by the third, 2·10^7 are counted and every rank holds work.
printf '0\n8\n1\n1\n1\n0\n0\n0\n-10000000\n0\n' > "$travail/compte"
signaler_apres 3 1 KILL "$travail/compte" "$travail/erreurs" timeout 60 "${lancer[@]}" -n 3 "$binaire"
message=$(grep -c "^egyptiens : calcul reparti interrompu" "$travail/erreurs")
juger "rang tue pendant un compte (statut $statut, victime ${cible:-introuvable})" \
  test -n "$cible" -a "$statut" != 0 -a "$statut" != 124 -a "$message" -ge 1

# SIGTERM to rank 0, which keeps the file, once finished work shows (the
# second of the expansions shown, the 10^5th): status 143 through mpirun,
# the file unfinished, and the resume on as many ranks writes what one
# process writes. On a loaded machine the count (about a second) can end
# before rank 0 is found: that run killed nothing and says nothing of the
# program, so it is started again, up to five times.
printf '0\n7\n1\n1\n1\n0\n0\n0\n-100000\n0\n' > "$travail/compte_repris"
fichier=$travail/compte.rep
"$binaire" < "$travail/compte_repris" > "$travail/attendu" 2> /dev/null
export EGYPTIENS_REPRISE_PERIODE_MS=50
for essai in 1 2 3 4 5; do
  rm -f "$fichier"
  signaler_apres 2 0 TERM "$travail/compte_repris" "$travail/erreurs" \
    timeout 120 "${lancer[@]}" -x EGYPTIENS_REPRISE_PERIODE_MS -n 3 "$petites" --reprise "$fichier"
  [ -n "$cible" ] && break
  echo "      (essai $essai : le compte a fini avant le signal, statut $statut)"
done
juger "SIGTERM au rang 0 avec --reprise (statut $statut, rang 0 ${cible:-introuvable})" \
  test -n "$cible" -a "$statut" = 143 -a "$(grep -cx 'etat : en_cours' "$fichier")" = 1
timeout 120 "${lancer[@]}" -x EGYPTIENS_REPRISE_PERIODE_MS -n 3 "$petites" --reprise "$fichier" \
  < "$travail/compte_repris" > "$travail/obtenu" 2> "$travail/erreurs"
statut=$?
juger "reprise sur 3 rangs (statut $statut)" test "$statut" = 0 -a -z "$(cmp "$travail/attendu" "$travail/obtenu" 2>&1)"
unset EGYPTIENS_REPRISE_PERIODE_MS

echo "$reussites passed, $echecs failed"
[ "$echecs" = 0 ]
