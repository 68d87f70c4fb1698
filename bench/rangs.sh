#!/usr/bin/env bash
# The search on several MPI ranks of one host against one process on the same
# CPUs, in the same run: one process with a thread per CPU, then as many ranks
# as CPUs, each held to one CPU (its affinity), so that every rank runs one
# thread. Wall-clock seconds of each, and the ranks' overhead.
# Usage: bench/rangs.sh <build-mpi/egyptiens> [CPUs, default: those of this shell]
set -euo pipefail
binaire=$(realpath "$1")
cpus=${2:-$(taskset -pc $$ | sed 's/.*: //')}
liste=()
for morceau in ${cpus//,/ }; do
  if [[ $morceau == *-* ]]; then liste+=($(seq "${morceau%-*}" "${morceau#*-}")); else liste+=("$morceau"); fi
done
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# Rank r on the r-th CPU of the list.
export LISTE_CPUS="${liste[*]}"
par_rang='set -- $LISTE_CPUS; shift "$OMPI_COMM_WORLD_RANK"; exec taskset -c "$1" "$0"'

mesurer() {  # name, answers, then the command
  local nom=$1 reponses=$2
  shift 2
  local debut fin
  debut=$(date +%s.%N)
  printf "$reponses" | "$@" > /dev/null 2>&1
  fin=$(date +%s.%N)
  echo "$nom $(awk "BEGIN { printf \"%.2f\", $fin - $debut }")"
}

cas=(
  "3/4-ordre-7-compte:0\n7\n3\n4\n1\n0\n0\n0\n-1000000000000\n0\n"
  "1/1-ordre-8-compte:0\n8\n1\n1\n1\n0\n0\n0\n-1000000000000\n0\n"
)
echo "CPUs: ${liste[*]} (${#liste[@]})"
for c in "${cas[@]}"; do
  nom=${c%%:*}
  reponses=${c#*:}
  un=$(mesurer "$nom" "$reponses" taskset -c "$cpus" "$binaire" | cut -d' ' -f2)
  rangs=$(mesurer "$nom" "$reponses" taskset -c "$cpus" mpirun --oversubscribe --bind-to none -n "${#liste[@]}" \
    sh -c "$par_rang" "$binaire" | cut -d' ' -f2)
  echo "$nom : 1 processus, ${#liste[@]} fils : $un s ; ${#liste[@]} rangs d'un fil : $rangs s ;" \
    "surcout $(awk "BEGIN { printf \"%.1f\", 100 * ($rangs - $un) / $un }") %"
done
