#!/bin/bash
# Paired runs of commands that do the same work. Each round runs every
# command once, one right after the other (one hyperfine call with --runs 1),
# in turn forwards and backwards, so that whatever else the machine is doing
# touches all of them alike; a round's ratios are taken within the round.
# Prints one markdown table row per command: the median wall time, the median
# over the rounds of its ratio to the first command's (the baseline) with the
# lowest and highest ratio, and the median CPU time (user + system).
#
#   bench/paired-runs.sh ROUNDS PREPARE NAME COMMAND [NAME COMMAND]...
#     ROUNDS   how many rounds (at least 10 for a figure worth quoting)
#     PREPARE  run before every command (hyperfine --prepare), e.g. to remove
#              what the last one wrote; "true" for nothing
# Commands run without a shell (hyperfine --shell=none); wrap them in sh -c
# where they need one. One warm-up round comes first and is not counted.
set -eu
rounds=$1 prepare=$2
shift 2
if [ $(($# % 2)) -ne 0 ] || [ $# -lt 2 ]; then
  echo "paired-runs: NAME COMMAND pairs expected" >&2
  exit 2
fi
forward=("$@")
names=()
backward=()
for ((i = 0; i < $#; i += 2)); do
  names+=("${forward[i]}")
  backward=("${forward[i]}" "${forward[i + 1]}" "${backward[@]}")
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

round() { # CSV NAME COMMAND...
  local csv=$1 args=()
  shift
  while [ $# -gt 0 ]; do
    args+=(-n "$1" "$2")
    shift 2
  done
  hyperfine --shell=none --runs 1 --style none --prepare "$prepare" --export-csv "$csv" "${args[@]}" \
    >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }
}

round "$work/warm-up.csv" "${forward[@]}"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then round "$work/round-$r.csv" "${forward[@]}"; else round "$work/round-$r.csv" "${backward[@]}"; fi
done
printf '%s\n' "${names[@]}" >"$work/names"

# Every round's CSV: name, time, user, system. The baseline is the first name.
for r in $(seq 1 "$rounds"); do
  awk -F, -v r="$r" 'NR > 1 { printf "%s\t%s\t%s\t%s\n", r, $1, $2, $5 + $6 }' "$work/round-$r.csv"
done >"$work/all.tsv"

awk -F'\t' -v rounds="$rounds" '
  function median(a, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  FNR == NR { order[++count] = $0; next }
  { time[$2, $1] = $3; cpu[$2, $1] = $4 }
  END {
    base = order[1]
    for (c = 1; c <= count; c++) {
      name = order[c]
      for (r = 1; r <= rounds; r++) {
        t[r] = time[name, r]; u[r] = cpu[name, r]; q[r] = time[name, r] / time[base, r]
      }
      lo = q[1]; hi = q[1]
      for (r = 2; r <= rounds; r++) { if (q[r] < lo) lo = q[r]; if (q[r] > hi) hi = q[r] }
      printf "| %s | %.1f | %.2f× (%.2f–%.2f) | %.1f |\n", name, median(t, rounds) * 1000, median(q, rounds), lo, hi,
        median(u, rounds) * 1000
    }
  }' "$work/names" "$work/all.tsv"
