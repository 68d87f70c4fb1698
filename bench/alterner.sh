#!/usr/bin/env bash
# Two builds of the program on the same calculations, for a change that has no
# Reglage to switch it: one thread pinned to one core, the two binaries
# alternated run by run so that the load of the machine falls on both alike.
# Medians of the user CPU seconds, their ratio, and with --instructions the
# instruction counts of one run of each under callgrind, which no load
# disturbs. Each calculation is the arguments of one `--compter` run.
#
# Usage: bench/alterner.sh [--instructions] [--coeur C] [--tours N] AVANT APRES 'ARGS' ['ARGS'...]
#        (defaults: core 14, 5 runs of each)
# Example: bench/alterner.sh --tours 3 /tmp/main/egyptiens build/egyptiens '1/500 4' '--minimum 3 1/1 8'
set -euo pipefail
coeur=14
tours=5
instructions=0
while [ $# -gt 0 ]; do
  case $1 in
    --instructions) instructions=1; shift ;;
    --coeur) coeur=$2; shift 2 ;;
    --tours) tours=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || { sed -n 's/^# Usage: //p' "$0" >&2; exit 2; }
avant=$1 apres=$2
shift 2

mediane() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
cpu() {
  local f
  f=$(mktemp)
  # shellcheck disable=SC2086  # the arguments are split on purpose
  /usr/bin/time -f %U -o "$f" taskset -c "$coeur" "$1" --fils 1 --compter $2 > /dev/null
  cat "$f"
  rm -f "$f"
}
instructions_de() {
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" --fils 1 --compter $2 2>&1 >/dev/null |
    sed -n 's/.*I *refs: *//p' | tr -d ,
}

printf '%-28s %12s %12s %8s\n' "calcul (medianes)" "avant (s)" "apres (s)" "rapport"
for calcul in "$@"; do
  a=() b=()
  for ((i = 0; i < tours; i++)); do
    a+=("$(cpu "$avant" "$calcul")")
    b+=("$(cpu "$apres" "$calcul")")
  done
  ma=$(printf '%s\n' "${a[@]}" | mediane)
  mb=$(printf '%s\n' "${b[@]}" | mediane)
  printf '%-28s %12s %12s %8.3f\n' "$calcul" "$ma" "$mb" "$(awk "BEGIN { print $ma / $mb }")"
  if [ "$instructions" = 1 ]; then
    ia=$(instructions_de "$avant" "$calcul")
    ib=$(instructions_de "$apres" "$calcul")
    printf '%-28s %12s %12s %8.3f  (instructions)\n' "" "$ia" "$ib" "$(awk "BEGIN { print $ia / $ib }")"
  fi
done
