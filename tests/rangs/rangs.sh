#!/usr/bin/env bash
# The program on several ranks against one process. Each row of the table runs
# a session of answers under mpirun with tiny units and compares standard
# output and the exit status byte for byte with the same answers given to one
# process. Then: a reader that leaves stops every rank, a worker killed
# during a count ends the run with a message, not a hang, and SIGTERM to rank 0
# of a count with --reprise leaves a file that resumes; a rank stopped ends
# the run after a set silence; --sortie lets rank 0 see its write errors.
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
message=$(grep -c "^egyptiens : calcul réparti interrompu" "$travail/erreurs")
juger "rang tue pendant un compte (statut $statut, victime ${cible:-introuvable})" \
  test -n "$cible" -a "$statut" != 0 -a "$statut" != 124 -a "$message" -ge 1

# The CPU time process $1 has spent, in milliseconds.
cpu_ms() {
  local champs
  read -r -a champs < <(sed 's/.*) //' "/proc/$1/stat" 2> /dev/null) || { echo 0; return; }
  echo $(((champs[11] + champs[12]) * 1000 / $(getconf CLK_TCK)))
}
# Runs a command in the background, answers from ENTREE, errors into
# ERREURS; once its rank R has spent a second of CPU on the search, stops it
# (SIGSTOP), then waits for the run: `statut`, and the stopped pid in
# `cible`, left empty when the run ended first. The sleep only spaces the
# looks at the rank's CPU time.
# Usage: arreter_apres_cpu R ENTREE ERREURS COMMAND...
arreter_apres_cpu() {
  local r=$1 entree=$2 erreurs=$3 meneur p
  shift 3
  "$@" < "$entree" > /dev/null 2> "$erreurs" &
  meneur=$!
  cible=
  while kill -0 "$meneur" 2> /dev/null; do
    p=$(rang "$meneur" "$r")
    if [ -n "$p" ] && [ "$(cpu_ms "$p")" -ge 1000 ]; then
      cible=$p
      kill -STOP "$p"
      break
    fi
    sleep 0.05
  done
  wait "$meneur"
  statut=$?
  [ -n "$cible" ] && kill -CONT "$cible" 2> /dev/null
}

# A rank stopped (SIGSTOP) during a long count, a worker or rank 0: the rank
# that no longer hears it ends the run after the set silence (2 s here,
# EGYPTIENS_SILENCE_RANGS_S) with a French line, instead of a hang.
export EGYPTIENS_SILENCE_RANGS_S=2
for r in 1 0; do
  arreter_apres_cpu "$r" "$travail/compte" "$travail/erreurs" \
    timeout 120 "${lancer[@]}" -x EGYPTIENS_SILENCE_RANGS_S -n 3 "$binaire"
  message=$(grep -c "^egyptiens : calcul réparti interrompu : le rang $r n'a rien envoyé depuis 2 s" "$travail/erreurs")
  juger "rang $r arrêté pendant un compte (statut $statut, rang ${cible:-introuvable})" \
    test -n "$cible" -a "$statut" != 0 -a "$statut" != 124 -a "$message" -ge 1
done
unset EGYPTIENS_SILENCE_RANGS_S

# Rank 0 writes its output itself with --sortie FICHIER, and sees what
# mpirun, which forwards standard output, drops: a full disk (status 1 and
# the reason), a reader that leaves (the end, not a hang or mpirun's crash),
# and otherwise the output of one process.
"$binaire" < "$ici/toutes.entree" > "$travail/attendu" 2> /dev/null
timeout 120 "${lancer[@]}" -n 3 "$petites" --sortie "$travail/obtenu" < "$ici/toutes.entree" > "$travail/mpirun" \
  2> "$travail/erreurs"
statut=$?
juger "--sortie sur 3 rangs (statut $statut)" \
  test "$statut" = 0 -a -z "$(cmp "$travail/attendu" "$travail/obtenu" 2>&1)" -a ! -s "$travail/mpirun"
timeout 120 "${lancer[@]}" -n 3 "$binaire" --sortie /dev/full < "$travail/longue" > /dev/null 2> "$travail/erreurs"
statut=$?
message=$(grep -c "^egyptiens : écriture impossible sur /dev/full : plus de place sur le disque" "$travail/erreurs")
juger "--sortie /dev/full sur 3 rangs (statut $statut)" test "$statut" = 1 -a "$message" = 1
tube=$travail/tube
mkfifo "$tube"
head -c 100000 < "$tube" > "$travail/debut" &
lecteur=$!
timeout 60 "${lancer[@]}" -n 3 "$binaire" --sortie "$tube" < "$travail/longue" > /dev/null 2> "$travail/erreurs"
statut=$?
wait "$lecteur"
juger "--sortie vers un lecteur qui part (statut $statut)" \
  test "$statut" != 124 -a "$statut" != 139 -a -z "$(cmp "$travail/debut" "$travail/debut_attendu" 2>&1)"

# SIGTERM to rank 0, which keeps the file, once the file shows work this run
# has finished (the count still going, passes of finished units counted; the
# expansions shown would come too late, rank 0's output to mpirun's pipe
# going out when its buffer fills): status 143 through mpirun, the file
# unfinished, and the resume on as many ranks writes what one process
# writes. On a loaded machine the count (about a second) can end before
# rank 0 is found: that run killed nothing and says nothing of the program,
# so it is started again, up to five times.
printf '0\n7\n1\n1\n1\n0\n0\n0\n-100000\n0\n' > "$travail/compte_repris"
fichier=$travail/compte.rep
"$binaire" < "$travail/compte_repris" > "$travail/attendu" 2> /dev/null
# Returns once file $1 shows finished work of this run; false when process
# $2 ends first. The sleep only spaces the looks.
attendre_travail_fini() {
  while kill -0 "$2" 2> /dev/null; do
    grep -qx 'etat : en_cours' "$1" 2> /dev/null && grep -q '^passes de ce lancement : [1-9]' "$1" && return 0
    sleep 0.01
  done
  return 1
}
export EGYPTIENS_REPRISE_PERIODE_MS=50
for essai in 1 2 3 4 5; do
  rm -f "$fichier"
  timeout 120 "${lancer[@]}" -x EGYPTIENS_REPRISE_PERIODE_MS -n 3 "$petites" --reprise "$fichier" \
    < "$travail/compte_repris" > /dev/null 2> "$travail/erreurs" &
  meneur=$!
  cible=
  if attendre_travail_fini "$fichier" "$meneur"; then
    cible=$(rang "$meneur" 0)
    [ -n "$cible" ] && kill -TERM "$cible"
  fi
  wait "$meneur"
  statut=$?
  [ -n "$cible" ] && [ "$statut" != 0 ] && break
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
