#!/usr/bin/env bash
# The Python module against the command line, in the same run, alternating,
# on this machine's cores: the iterator summing the last denominator of every
# expansion of 3/4 in order 7 against `egyptiens 3/4 7 > /dev/null`, and
# egyptiens.compter against --compter on 1/1 in order 8. Medians of the wall
# times, and the ratio of each pair; the module's peak memory (VmHWM) while
# it lists; how long Ctrl-C takes to stop compter(1, 9).
#
# Usage: bench/portes.sh [BUILD_DIR] [RUNS] [PAIRS]
#        (defaults: build, 3, "lister compter")
set -euo pipefail
build=${1:-build}
tours=${2:-3}
paires=${3:-lister compter}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
export PYTHONPATH=$build/python

mediane() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
secondes() { local debut fin; debut=$(date +%s.%N); "$@" > /dev/null; fin=$(date +%s.%N); awk "BEGIN { print $fin - $debut }"; }

lister_cli() { "$build/egyptiens" 3/4 7 > /dev/null; }
lister_py() {
  "$python" -c '
import egyptiens, resource
s = 0
for t in egyptiens.developpements("3/4", 7):
    s += t[-1]
print(s)
print("memoire", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, file=__import__("sys").stderr)' 2>> "$memoire"
}
compter_cli() { "$build/egyptiens" --compter 1/1 8; }
compter_py() { "$python" -c 'import egyptiens; print(egyptiens.compter(1, 8))'; }

memoire=$(mktemp)
trap 'rm -f "$memoire"' EXIT
echo "coeurs : $(nproc)"
for paire in $paires; do
  a=() b=()
  for ((i = 0; i < tours; i++)); do
    a+=("$(secondes "${paire}_cli")")
    b+=("$(secondes "${paire}_py")")
  done
  ma=$(printf '%s\n' "${a[@]}" | mediane)
  mb=$(printf '%s\n' "${b[@]}" | mediane)
  printf '%-8s ligne de commande %.2f s, module %.2f s, rapport %.3f  (tours : %s | %s)\n' \
    "$paire" "$ma" "$mb" "$(awk "BEGIN { print $mb / $ma }")" "${a[*]}" "${b[*]}"
done
[ -s "$memoire" ] && echo "memoire du module en listant 3/4 ordre 7 (VmHWM) : $(sort -n -k2 "$memoire" | tail -1 | awk '{print $2}') Ko"

# SIGINT once the call has started (the script says so just before it), to
# the end of the process: the search stopped and its threads joined.
"$python" - <<'FIN'
import signal, subprocess, sys, time
durees = []
for _ in range(5):
    p = subprocess.Popen([sys.executable, "-c", "import egyptiens\nprint('debut', flush=True)\ntry:\n egyptiens.compter(1, 9)\nexcept KeyboardInterrupt:\n pass"],
                         stdout=subprocess.PIPE, text=True)
    p.stdout.readline()
    time.sleep(1)  # the search well under way, its threads started
    debut = time.monotonic()
    p.send_signal(signal.SIGINT)
    p.wait()
    durees.append(time.monotonic() - debut)
durees.sort()
print(f"Ctrl-C pendant compter(1, 9) : arret en {durees[2] * 1000:.0f} ms (mediane de 5, pire {durees[-1] * 1000:.0f} ms)")
FIN
