#!/usr/bin/env bash
# One process against several MPI ranks on the same CPUs, in the same run,
# alternating: `--fils C` on C CPUs, then R ranks of T threads (R·T = C), rank
# r held by taskset to the r-th block of T CPUs of the list. Counts of the
# command line, wall-clock medians of each side and their ratio.
#
# Usage: bench/rangs.sh BINAIRE [CPUS] [RANGSxFILS...]
#   CPUS default 0-11; configurations default "4x3 2x6"; RUNS (3) and CAS
#   ("1/4000:4 1/1:8", each P/Q:n) from the environment.
set -euo pipefail
binaire=$(realpath "$1")
cpus=${2:-0-11}
shift $(($# >= 2 ? 2 : 1))
configurations=${*:-4x3 2x6}
tours=${RUNS:-3}
cas=${CAS:-1/4000:4 1/1:8}

liste=()
for morceau in ${cpus//,/ }; do
  if [[ $morceau == *-* ]]; then liste+=($(seq "${morceau%-*}" "${morceau#*-}")); else liste+=("$morceau"); fi
done
coeurs=${#liste[@]}
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 LISTE_CPUS="${liste[*]}"
# Rank r on CPUs r·T to r·T + T − 1 of the list (T in FILS_PAR_RANG).
par_rang='d=$((OMPI_COMM_WORLD_RANK * FILS_PAR_RANG))
c=$(echo $LISTE_CPUS | tr " " "\n" | sed -n "$((d + 1)),$((d + FILS_PAR_RANG))p" | paste -sd,)
exec taskset -c "$c" "$0" "$@"'

mediane() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
secondes() {
  local debut fin
  debut=$(date +%s.%N)
  "$@" > /dev/null
  fin=$(date +%s.%N)
  awk "BEGIN { printf \"%.2f\", $fin - $debut }"
}
un_processus() { taskset -c "$cpus" "$binaire" --fils "$coeurs" --compter "$@"; }
des_rangs() {  # ranks, threads per rank, then the calculation
  local r=$1 t=$2
  shift 2
  FILS_PAR_RANG=$t taskset -c "$cpus" mpirun --oversubscribe --bind-to none -n "$r" \
    -x FILS_PAR_RANG -x LISTE_CPUS sh -c "$par_rang" "$binaire" --compter "$@"
}

echo "coeurs : $coeurs (CPU ${liste[*]}), tours : $tours"
for c in $cas; do
  fraction=${c%%:*} ordre=${c#*:}
  for conf in $configurations; do
    r=${conf%x*} t=${conf#*x}
    if ((r * t != coeurs)); then
      echo "$conf : $r rangs de $t fils ne font pas $coeurs coeurs" >&2
      exit 2
    fi
    a=() b=()
    for ((i = 0; i < tours; i++)); do
      a+=("$(secondes un_processus "$fraction" "$ordre")")
      b+=("$(secondes des_rangs "$r" "$t" "$fraction" "$ordre")")
    done
    ma=$(printf '%s\n' "${a[@]}" | mediane)
    mb=$(printf '%s\n' "${b[@]}" | mediane)
    printf '%s ordre %s : 1 processus de %d fils %.2f s, %d rangs de %d fils %.2f s, rapport %.3f  (tours : %s | %s)\n' \
      "$fraction" "$ordre" "$coeurs" "$ma" "$r" "$t" "$mb" "$(awk "BEGIN { print $mb / $ma }")" "${a[*]}" "${b[*]}"
  done
done
