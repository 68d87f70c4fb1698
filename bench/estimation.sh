#!/usr/bin/env bash
# How the estimate of the work left reads during a real run: the program
# counts with --reprise and its checkpoint, rewritten every half second, is
# read as it goes. For each case: when the estimate first settles, how often
# it falls back to "pas encore stable" after that, and at a tenth of the run
# the part shown against the part of the passes really done, the total it
# implies (passes so far over the part, and likewise CPU seconds) against the
# passes and CPU seconds the run took, and the time left announced against
# the time the run took.
# Usage: bench/estimation.sh <build/egyptiens> [fils, default 3] [case...]
#   a case is "ARGUMENTS" of the command line, e.g. "--minimum 43 1/1806 4";
#   with a limit "ARGUMENTS@SECONDS" the run is stopped then (no real total).
# Run it on CPUs of its own, e.g. taskset -c 12-14 bench/estimation.sh ...
set -euo pipefail
binaire=$(realpath "$1")
fils=${2:-3}
shift $(( $# >= 2 ? 2 : 1 ))
cas=("$@")
[[ ${#cas[@]} -gt 0 ]] || cas=("1/1000 4" "1/2000 4" "1/4000 4" "--minimum 43 1/1806 4")
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
export EGYPTIENS_REPRISE_PERIODE_MS=500

# CPU seconds of the children that have ended, from bash's times (run in
# this shell: a command substitution would see its own children only).
cpu_enfants() {
  times > "$dossier/times"
  awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$dossier/times"
}

for c in "${cas[@]}"; do
  arguments=${c%@*}
  limite=0
  [[ $c == *@* ]] && limite=${c##*@}
  fichier=$dossier/reprise
  releve=$dossier/releve
  rm -f "$fichier" "$releve"
  cpu_enfants > "$dossier/avant"
  cpu_avant=$(cat "$dossier/avant")
  debut=$(date +%s.%N)
  # shellcheck disable=SC2086
  "$binaire" --fils "$fils" --compter --reprise "$fichier" $arguments > /dev/null &
  pid=$!
  # One reading per look: seconds since the start, the part shown (−1
  # unsettled), the seconds left shown (−1 none), the passes of the units
  # this run has finished, the CPU seconds of the process so far.
  while kill -0 "$pid" 2> /dev/null; do
    sleep 0.25  # spaces the looks only
    maintenant=$(date +%s.%N)
    if [[ $limite != 0 ]] && awk "BEGIN { exit !($maintenant - $debut >= $limite) }"; then
      kill "$pid"
      break
    fi
    [[ -f $fichier ]] || continue
    cpu=$(awk '{ print ($14 + $15) / '"$(getconf CLK_TCK)"' }' /proc/$pid/stat 2> /dev/null) || continue
    awk -v cpu="$cpu" -v t="$(awk "BEGIN { print $maintenant - $debut }")" '
      /^etat : fini/ { fini = 1 }
      /^avancement : / {
        part = -1; reste = -1
        if (match($0, /[0-9.]+ % /)) part = substr($0, RSTART, RLENGTH - 3) / 100
        if (match($0, /environ .* restantes/)) {
          d = substr($0, RSTART + 8, RLENGTH - 18); reste = 0
          if (d ~ /jours/) { split(d, a, " "); reste = a[1] * 86400 }
          else {
            n = split(d, a, " ")
            for (i = 1; i < n; i += 2) reste += a[i] * (a[i + 1] == "h" ? 3600 : a[i + 1] == "min" ? 60 : 1)
          }
        }
      }
      /^passes de ce lancement : / { passes = $NF }
      END { if (!fini) printf "%.2f %s %s %s %s\n", t, part, reste, passes, cpu }' "$fichier" >> "$releve" || true
  done
  wait "$pid" || true
  fin=$(date +%s.%N)
  cpu_enfants > "$dossier/apres"
  cpu_total=$(awk "BEGIN { print $(cat "$dossier/apres") - $cpu_avant }")
  total_passes=$(awk '/^passes de ce lancement : / { print $NF }' "$fichier")
  duree=$(awk "BEGIN { print $fin - $debut }")
  [[ $limite != 0 ]] && total_passes=0
  awk -v nom="$arguments" -v duree="$duree" -v total="$total_passes" -v cpu_total="$cpu_total" -v limite="$limite" '
    { n++; t[n] = $1; part[n] = $2; reste[n] = $3; passes[n] = $4; cpu[n] = $5 }
    END {
      stable = -1; retours = 0
      for (i = 1; i <= n; i++) {
        if (part[i] >= 0 && stable < 0) stable = t[i]
        if (part[i] < 0 && stable >= 0) retours++
      }
      printf "%s : %d lectures, stable a %s s, %d retours a \"pas encore stable\"", nom, n,
             (stable < 0 ? "jamais" : stable), retours
      if (limite != 0) { printf " (arrete a %s s)\n", limite; exit }
      printf "; reel %.1f s, %.1f s de CPU, %.0f passes\n", duree, cpu_total, total
      # The reading nearest a tenth of the run, and a few more for the shape.
      split("0.1 0.25 0.5 0.75", parts, " ")
      for (k = 1; k <= 4; k++) {
        cible = parts[k] * duree; j = 0
        for (i = 1; i <= n; i++) if (j == 0 || (t[i] - cible)^2 < (t[j] - cible)^2) j = i
        if (j == 0) continue
        if (part[j] < 0) { printf "  a %5.1f s : pas encore stable (fait %.1f %% des passes)\n", t[j], 100 * passes[j] / total; continue }
        printf "  a %5.1f s : %.1f %% montre, %.1f %% des passes (total %.3g, %+.0f %%), %.1f %% du CPU (total %.0f s, %+.0f %%)",
               t[j], 100 * part[j], 100 * passes[j] / total, (part[j] > 0 ? passes[j] / part[j] : 0),
               (part[j] > 0 ? 100 * (passes[j] / part[j] / total - 1) : 0), 100 * cpu[j] / cpu_total,
               (part[j] > 0 ? cpu[j] / part[j] : 0), (part[j] > 0 ? 100 * (cpu[j] / part[j] / cpu_total - 1) : 0)
        if (reste[j] >= 0) printf " ; reste %d s annonce, %.0f s reel (total %+.0f %%)", reste[j], duree - t[j],
                                  100 * ((t[j] + reste[j]) / duree - 1)
        printf "\n"
      }
    }' "$releve"
done
