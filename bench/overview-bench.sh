#!/bin/sh
# How fast the timeline's overview appears: the exact levels on every core,
# on two and on one, in paired runs (bench/paired-runs.sh) beside two plain
# decoders of the same files (mpg123 -t, the baseline, and ffmpeg -f null);
# a file opened again, whose exact levels are kept in the cache; and how
# much memory the levels and the window take with the largest file. Files:
# one hour of music-like audio with a 4-second pause every 4 minutes, as CBR
# (lame -b 192, Info frame) and VBR (lame -V 2, Xing frame), and a file
# above 2 GiB (16 copies of an hour at 320 kb/s, encoded without header
# frame so that the copies join into one clean stream). Everything runs
# warm: the files stay in the page cache. Writes a markdown report.
#
#   bench/overview-bench.sh [DATA_FOLDER]
#     DATA_FOLDER          where the test files are made and reused
#                          (default /tmp/trimbrook-overview-bench)
#     BENCH_BUILD          build folder (default build-overview-bench)
#     BENCH_RESULTS        report file (default bench/overview-results.md)
#     BENCH_ROUNDS         paired rounds per file (default 10)
#
# Needs hyperfine, ffmpeg, mpg123, lame, taskset and GNU time, and two cores.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/tmp/trimbrook-overview-bench}
build=${BENCH_BUILD:-$repo/build-overview-bench}
results=${BENCH_RESULTS:-$repo/bench/overview-results.md}
rounds=${BENCH_ROUNDS:-10}

for tool in hyperfine ffmpeg mpg123 lame taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "overview-bench: $tool is missing" >&2; exit 1; }
done

# --- build -----------------------------------------------------------------
[ "$(nproc)" -ge 2 ] || { echo "overview-bench: needs two cores" >&2; exit 1; }
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_BENCH=ON -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-bench-overview-levels trimbrook-bench-overview-window >/dev/null
levels="$build/trimbrook-bench-overview-levels"
window="$build/trimbrook-bench-overview-window"

# --- test files (made once, then reused) -------------------------------------
mkdir -p "$data"
cd "$data"
. "$repo/bench/testfiles.sh"
paused_files

# --- timing ------------------------------------------------------------------
export QT_QPA_PLATFORM=offscreen
report=$(mktemp)
kept=$(mktemp -d)
trap 'rm -rf "$report" "$report".* "$kept"' EXIT
cores=$(nproc)
{
  echo "# Timeline overview: time to the first and to the exact overview"
  echo
  echo "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $cores cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
       "$(uname -sr); $(hyperfine --version). Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "All files warm in the page cache. \`sketch\` is the quick first overview (400 places decoded),"
  echo "\`exact\` the full decoding into 10 ms bins with its silences, on every core the process may use"
  echo "(\`taskset\` narrows them to two or one: on one the file is decoded from start to end on one thread);"
  echo "\`kept\` reads the exact levels that its warm-up run kept in the level cache. Each round runs every"
  echo "command once, one after the other; the ratios are the medians of the rounds' own ratios to mpg123 -t."
  echo "Goals: the exact levels on 2 cores at most 0.6x mpg123 -t; a file opened again in the window shows"
  echo "its exact overview within 100 ms."
  echo
} > "$report"

for file in hour-cbr.mp3 hour-vbr.mp3; do
  size=$(du -m "$file" | cut -f1)
  echo "overview-bench: $file"
  cat "$file" > /dev/null # warm
  {
    echo "## $file ($size MB)"
    echo
    echo "$rounds paired rounds; on all $cores cores the exact levels took" \
         "$("$levels" exact "$file" | sed 's/.*silences, //')."
    echo
    echo "| Command | Wall [ms] | × mpg123 -t (lowest–highest) | CPU [ms] |"
    echo "|---|---:|---:|---:|"
  } >> "$report"
  rm -rf "${kept:?}"/*
  "$repo/bench/paired-runs.sh" "$rounds" true \
    "mpg123 -t" "mpg123 -q -t $file" \
    "sketch (first overview)" "$levels sketch $file" \
    "exact on all $cores cores" "$levels exact $file" \
    "exact on 2 cores" "taskset -c 0,1 $levels exact $file" \
    "exact on 1 core" "taskset -c 0 $levels exact $file" \
    "kept (opened again)" "$levels kept $file $kept/levels" \
    "ffmpeg -f null" "ffmpeg -v error -i $file -f null -" >> "$report"
  # The real window with the real player, opening the file for the first
  # time and again: opening, first overview, exact overview.
  export XDG_CACHE_HOME="$kept/window"
  first=$("$window" "$file")
  again=$("$window" "$file")
  unset XDG_CACHE_HOME
  {
    echo
    echo "Window (QT_QPA_PLATFORM=offscreen), first opening: $(echo "$first" | tr '\n' ';' | sed 's/;$//; s/;/; /g');" \
         "opened again: $(echo "$again" | grep 'first overview')."
    echo
  } >> "$report"
done

# The largest file: one exact decoding, its memory, and the window's.
file=big-16h.mp3
size=$(du -m "$file" | cut -f1)
echo "overview-bench: $file"
cat "$file" > /dev/null
/usr/bin/time -v "$levels" exact "$file" > "$report.levels" 2> "$report.time"
levels_rss=$(awk '/Maximum resident set size/ {printf "%.0f MB", $6 / 1024}' "$report.time")
levels_wall=$(awk '/Elapsed \(wall clock\)/ {print $8}' "$report.time")
rm -rf "${kept:?}"/*
XDG_CACHE_HOME="$kept/window" /usr/bin/time -v "$window" "$file" > "$report.window" 2> "$report.time"
{
  echo "## $file ($size MB)"
  echo
  echo "Exact levels on all $cores cores: $levels_wall (m:ss), largest resident set $levels_rss;" \
       "$(sed 's/.*silences, //' "$report.levels")."
  echo
  echo "Window (QT_QPA_PLATFORM=offscreen): $(grep -h 'analysed and opened' "$report.window");" \
       "$(grep -h 'first overview' "$report.window");" \
       "largest resident set $(awk '/Maximum resident set size/ {printf "%.0f MB", $6 / 1024}' "$report.time")."
  echo
} >> "$report"
cp "$report" "$results"
cat "$results"
