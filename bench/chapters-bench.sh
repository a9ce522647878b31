#!/bin/sh
# Marking a file with chapters (trimbrook-cut chapters: a synced copy of the
# whole file with a new tag in front), in paired runs (bench/paired-runs.sh)
# beside a synced copy of the whole file (dd conv=fsync: the floor for
# writing every byte once, safely) and a plain cp (into the page cache); and
# snapping the chapters to silences, which decodes the whole file once,
# beside mpg123 decoding it. A 1-hour 320 kb/s CBR file and a 1-hour VBR
# file, marked every 10 minutes. Warm runs. Writes a markdown report.
#
#   bench/chapters-bench.sh [DATA_FOLDER]
#     DATA_FOLDER      where the test files are made and reused (default
#                      $TRIMBROOK_BENCH_DATA, else /tmp/trimbrook-bench); the
#                      generated MP3s never go into the repository
#     BENCH_BUILD      build folder (default build-chapters-bench)
#     BENCH_RESULTS    report file (default bench/chapters-results.md)
#     BENCH_ROUNDS     paired rounds per table (default 10)
#
# Needs hyperfine, ffmpeg, lame and mpg123 (apt-get install hyperfine).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-${TRIMBROOK_BENCH_DATA:-/tmp/trimbrook-bench}}
build=${BENCH_BUILD:-$repo/build-chapters-bench}
results=${BENCH_RESULTS:-$repo/bench/chapters-results.md}
rounds=${BENCH_ROUNDS:-10}

for tool in hyperfine ffmpeg lame mpg123; do
  command -v "$tool" >/dev/null || { echo "chapters-bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_GUI=OFF -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-cut >/dev/null
cut="$build/trimbrook-cut"

# The same files as run-bench.sh, made the same way when missing.
mkdir -p "$data"
hour="$data/hour-cbr320.mp3" hour_vbr="$data/hour-vbr.mp3"
. "$repo/bench/testfiles.sh"
encode_once "$hour" tone_hour -t -b 320
encode_once "$hour_vbr" tone_hour -V 2

out=$(mktemp -d "$data/chapters-out.XXXXXX")
trap 'rm -rf "$out"' EXIT
report() { printf '%s\n' "$@" >>"$results"; }
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }

# Each table: every command's median wall time, the median of its ratio to
# the first command's (the baseline), and its median CPU time.
compare_marking() { # TITLE FILE
  title=$1 file=$2
  echo "chapters-bench: $title"
  report "### Marking: $title" "" "$(basename "$file"), $(mb "$file"), 6 chapters; $rounds paired rounds." "" \
    "| Command | Wall [ms] | × dd conv=fsync (lowest–highest) | CPU [ms] |" "|---|---:|---:|---:|"
  "$repo/bench/paired-runs.sh" "$rounds" "rm -f $out/marked.mp3 $out/copy.bin" \
    "dd conv=fsync (whole file)" "dd if=$file of=$out/copy.bin bs=1M conv=fsync status=none" \
    "trimbrook-cut chapters --every 10:00" "$cut chapters $file --every 10:00 --out $out/marked.mp3" \
    "cp (whole file)" "cp $file $out/copy.bin" >>"$results"
  report ""

  echo "chapters-bench: $title, snapped"
  report "### Snapping to silences: $title" "" "$rounds paired rounds." "" \
    "| Command | Wall [ms] | × mpg123 -t (lowest–highest) | CPU [ms] |" "|---|---:|---:|---:|"
  "$repo/bench/paired-runs.sh" "$rounds" "true" \
    "mpg123 -t (decode the whole file)" "mpg123 -q -t $file" \
    "trimbrook-cut chapters --every 10:00 --snap-to-silence --dry-run" \
    "$cut chapters $file --every 10:00 --snap-to-silence --dry-run --out $out/marked.mp3" >>"$results"
  report ""
}

: >"$results"
report "# Chapters benchmark" "" \
  "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr); $(hyperfine --version)." \
  "Warm runs (the source in the page cache), output on the same disk as the source. Load average at the" \
  "start: $(cut -d' ' -f1-3 /proc/loadavg). Each round runs every command once, one after the other; the" \
  "ratios are the medians of the rounds' own ratios." \
  "Goal: marking within 1.2× of dd conv=fsync, snapping within 1.2× of decoding." ""
compare_marking "1 h CBR 320 kb/s" "$hour"
compare_marking "1 h VBR (lame -V 2)" "$hour_vbr"
echo "chapters-bench: report written to $results"
cat "$results"
