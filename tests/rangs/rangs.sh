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
# standard error, a non-zero status, no rank left.
printf '0\n8\n1\n1\n1\n0\n0\n0\n-100000000000000000000000\n0\n' > "$travail/compte"
timeout 60 "${lancer[@]}" -n 3 "$binaire" < "$travail/compte" > /dev/null 2> "$travail/erreurs" &
meneur=$!
# CPU ticks of a process, all its threads together.
temps_cpu() { sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | awk '{ print $12 + $13 } END { if (!NR) print 0 }'; }
# Rank 1 is counting once it has spent two seconds of CPU: its start takes a
# tenth of that, and an idle worker sleeps between its looks at MPI (a
# fiftieth of a second of CPU per second).
seuil=$((2 * $(getconf CLK_TCK)))
victime=
while kill -0 "$meneur" 2> /dev/null; do
  if [ -z "$victime" ]; then
    mpirun_pid=$(pgrep -P "$meneur" mpirun || true)
    for p in $([ -n "$mpirun_pid" ] && rangs_de "$mpirun_pid"); do
      if tr '\0' '\n' < "/proc/$p/environ" 2> /dev/null | grep -qx 'OMPI_COMM_WORLD_RANK=1'; then victime=$p; fi
    done
  elif [ "$(temps_cpu "$victime")" -ge "$seuil" ]; then
    kill -KILL "$victime"
    break
  fi
  sleep 0.05
done
wait "$meneur"
statut=$?
message=$(grep -c "^egyptiens : calcul reparti interrompu" "$travail/erreurs")
juger "rang tue pendant un compte (statut $statut, victime ${victime:-introuvable})" \
  test -n "$victime" -a "$statut" != 0 -a "$statut" != 124 -a "$message" -ge 1

# SIGTERM to rank 0, which keeps the file, once the file shows finished work
# (polled, never a delay): status 143 through mpirun, the file unfinished,
# and the resume on as many ranks writes what one process writes. On a loaded
# machine the count (about a second) can end before the poll has found rank
# 0: that run killed nothing and says nothing of the program, so it is
# started again, up to five times.
printf '0\n7\n1\n1\n1\n0\n0\n0\n-1048576\n0\n' > "$travail/compte_repris"
fichier=$travail/compte.rep
"$binaire" < "$travail/compte_repris" > "$travail/attendu" 2> /dev/null
export EGYPTIENS_REPRISE_PERIODE_MS=50
montre_du_travail_fini() {
  grep -qx 'etat : en_cours' "$fichier" 2> /dev/null &&
    [ "$(awk -F' : ' '$1 == "passes de ce lancement" { print $2 }' "$fichier")" -gt 0 ]
}
for essai in 1 2 3 4 5; do
  rm -f "$fichier"
  timeout 120 "${lancer[@]}" -x EGYPTIENS_REPRISE_PERIODE_MS -n 3 "$petites" --reprise "$fichier" \
    < "$travail/compte_repris" > /dev/null 2> "$travail/erreurs" &
  meneur=$!
  zero=
  while kill -0 "$meneur" 2> /dev/null; do
    if montre_du_travail_fini; then
      mpirun_pid=$(pgrep -P "$meneur" mpirun || true)
      for p in $(rangs_de "$mpirun_pid"); do
        if tr '\0' '\n' < "/proc/$p/environ" 2> /dev/null | grep -qx 'OMPI_COMM_WORLD_RANK=0'; then zero=$p; fi
      done
      [ -n "$zero" ] && kill -TERM "$zero" && break
    fi
    sleep 0.005
  done
  wait "$meneur"
  statut=$?
  [ -n "$zero" ] && break
  echo "      (essai $essai : le compte a fini avant le signal, statut $statut)"
done
juger "SIGTERM au rang 0 avec --reprise (statut $statut, rang 0 ${zero:-introuvable})" \
  test -n "$zero" -a "$statut" = 143 -a "$(grep -cx 'etat : en_cours' "$fichier")" = 1
timeout 120 "${lancer[@]}" -x EGYPTIENS_REPRISE_PERIODE_MS -n 3 "$petites" --reprise "$fichier" \
  < "$travail/compte_repris" > "$travail/obtenu" 2> "$travail/erreurs"
statut=$?
juger "reprise sur 3 rangs (statut $statut)" test "$statut" = 0 -a -z "$(cmp "$travail/attendu" "$travail/obtenu" 2>&1)"
unset EGYPTIENS_REPRISE_PERIODE_MS

echo "$reussites passed, $echecs failed"
[ "$echecs" = 0 ]
