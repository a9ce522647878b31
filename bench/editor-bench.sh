#!/bin/sh
# The track editor's benchmark, in one run: zooming from the whole hour down
# to one second a view and scrolling at that zoom while the detail view
# decodes its samples (frame times, and how late the event loop runs beside
# the idle loop's lateness), on an hour of CBR and of VBR; and the largest
# resident set with a 16-hour file open in the editor beside the main window
# alone with the same file. The files are music-like, with a 4-second pause
# every 4 minutes, the same as bench/overview-bench.sh uses (bench/testfiles.sh
# makes them; both keep them in one folder by default). Writes a report.
#
#   bench/editor-bench.sh [DATA_FOLDER]
#     DATA_FOLDER     where the test files are made and reused
#                     (default /tmp/trimbrook-overview-bench)
#     BENCH_BUILD     build folder (default build-editor-bench)
#     BENCH_RESULTS   report file (default bench/editor-results.md)
#
# Needs ffmpeg, lame and GNU time.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/tmp/trimbrook-overview-bench}
build=${BENCH_BUILD:-$repo/build-editor-bench}
results=${BENCH_RESULTS:-$repo/bench/editor-results.md}

for tool in ffmpeg lame /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "editor-bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_BENCH=ON -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-bench-editor >/dev/null
tool="$build/trimbrook-bench-editor"

mkdir -p "$data"
cd "$data"
. "$repo/bench/testfiles.sh"
paused_files

export QT_QPA_PLATFORM=offscreen
report=$(mktemp)
# The windows keep exact levels in the user's cache folder: here one of
# the run's own, emptied before each memory run, which decodes afresh.
cache=$(mktemp -d)
export XDG_CACHE_HOME="$cache"
trap 'rm -rf "$report" "$report".* "$cache"' EXIT
{
  echo "# Track editor: zooming, scrolling and memory"
  echo
  echo "Machine: $(nproc) cores, $(uname -sr); load before the run: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "The real editor window (offscreen) with the real player. A frame is one wheel event sent to the"
  echo "detail view and the repaint it asks for; the event loop's lateness is the longest gap of a 1 ms timer."
  echo
} > "$report"
for file in hour-cbr.mp3 hour-vbr.mp3; do
  echo "editor-bench: zooming and scrolling $file"
  cat "$file" > /dev/null # warm
  {
    echo "## $file ($(du -m "$file" | cut -f1) MB)"
    echo
    "$tool" zoom "$file" 2>/dev/null | sed 's/^/- /'
    echo
  } >> "$report"
done
echo "editor-bench: memory with big-16h.mp3 (the exact levels take a while)"
cat big-16h.mp3 > /dev/null
{
  echo "## Memory with big-16h.mp3 ($(du -m big-16h.mp3 | cut -f1) MB), until the levels are exact"
  echo
  for mode in main memory; do
    rm -rf "${cache:?}"/*
    /usr/bin/time -v "$tool" "$mode" big-16h.mp3 > "$report.out" 2> "$report.time"
    echo "- $(cat "$report.out"); /usr/bin/time: maximum resident set" \
         "$(awk '/Maximum resident set size/ {printf "%.0f MB", $6 / 1024}' "$report.time")"
  done
  echo
} >> "$report"
cp "$report" "$results"
cat "$results"
