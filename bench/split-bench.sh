#!/bin/sh
# Splitting speed of trimbrook-cut, in paired runs (bench/paired-runs.sh)
# beside a synced copy of the whole file (dd conv=fsync: the floor for
# writing every byte once, safely) and mp3splt on the same work: a 1-hour
# 320 kb/s CBR file and a 1-hour VBR file into 20 pieces, a 3-hour 64 kb/s
# mono audiobook into 18 and a 16-hour (> 2 GiB) file into 20. Every command
# runs warm (the source stays in the page cache). Writes a markdown report.
#
#   bench/split-bench.sh [DATA_FOLDER]
#     DATA_FOLDER      where the test files are made and reused (shared with
#                      run-bench.sh; default $TRIMBROOK_BENCH_DATA, else
#                      /tmp/trimbrook-bench); the generated MP3s never go
#                      into the repository
#     BENCH_BUILD      build folder (default build-split-bench)
#     BENCH_RESULTS    report file (default bench/split-results.md)
#     BENCH_ROUNDS     paired rounds per file (default 10)
#     BENCH_COMPARE    another build's trimbrook-cut, run beside this one (to
#                      see what a change did)
#
# Needs hyperfine, ffmpeg, lame and mp3splt (apt-get install hyperfine mp3splt).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-${TRIMBROOK_BENCH_DATA:-/tmp/trimbrook-bench}}
build=${BENCH_BUILD:-$repo/build-split-bench}
results=${BENCH_RESULTS:-$repo/bench/split-results.md}
pieces=20
big_hours=16
rounds=${BENCH_ROUNDS:-10}
compare=${BENCH_COMPARE:-}

for tool in hyperfine mp3splt ffmpeg lame; do
  command -v "$tool" >/dev/null || { echo "split-bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_GUI=OFF -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-cut >/dev/null
cut="$build/trimbrook-cut"

# The same files as run-bench.sh, made the same way when missing.
mkdir -p "$data"
hour="$data/hour-cbr320.mp3" hour_vbr="$data/hour-vbr.mp3" big="$data/big-cbr320.mp3" book="$data/book-64k.mp3"
. "$repo/bench/testfiles.sh"
encode_once "$hour" tone_hour -t -b 320
encode_once "$hour_vbr" tone_hour -V 2
# An audiobook: mono at 22.05 kHz, 64 kb/s (MPEG-2), with twice as many
# frames per hour.
encode_once "$book" book_hours -m m -b 64
join_once "$big" "$hour" "$big_hours"

out="$data/split-out"
mkdir -p "$out"
rm -rf "${out:?}"/*
report() { printf '%s\n' "$@" >>"$results"; }
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }

# One table per file: each command's median wall time, the median of its
# ratio to dd conv=fsync of the whole file, and its median CPU time.
compare_splits() { # TITLE FILE PIECES
  title=$1 file=$2 count=$3
  echo "split-bench: $title"
  set -- "dd conv=fsync (whole file)" "dd if=$file of=$out/copy.bin bs=1M conv=fsync status=none" \
    "trimbrook-cut split --count $count" "$cut split $file --count $count --out $out/tb"
  [ -z "$compare" ] || set -- "$@" "trimbrook-cut (compared build)" "$compare split $file --count $count --out $out/tb"
  set -- "$@" "mp3splt -f -S $count" "mp3splt -f -Q -S $count -d $out/mp3splt $file"
  report "### $title" "" "$(basename "$file"), $(mb "$file"), into $count pieces; $rounds paired rounds." "" \
    "| Command | Wall [ms] | × dd conv=fsync (lowest–highest) | CPU [ms] |" "|---|---:|---:|---:|"
  "$repo/bench/paired-runs.sh" "$rounds" "rm -rf $out/tb $out/mp3splt $out/copy.bin" "$@" >>"$results"
  report ""
  rm -rf "${out:?}"/*
}

: >"$results"
report "# Splitting benchmark" "" \
  "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr); $(hyperfine --version)," \
  "$(mp3splt -v 2>&1 | head -1 | cut -d' ' -f1-2). Warm runs (the source in the page cache), output on the same" \
  "disk as the source. Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg). Each round runs every" \
  "command once, one after the other; the ratios are the medians of the rounds' own ratios." \
  "Goal: trimbrook-cut within 1.2× of dd conv=fsync." ""
compare_splits "1 h CBR 320 kb/s" "$hour" $pieces
compare_splits "1 h VBR (lame -V 2)" "$hour_vbr" $pieces
compare_splits "3 h audiobook, 64 kb/s mono (MPEG-2)" "$book" 18
compare_splits "$big_hours h CBR 320 kb/s (> 2 GiB)" "$big" $pieces
echo "split-bench: report written to $results"
cat "$results"
