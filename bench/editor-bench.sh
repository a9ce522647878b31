#!/bin/sh
# The track editor's benchmark, in one run: zooming from the whole hour down
# to one second a view and scrolling at that zoom while the detail view
# decodes its samples (frame times, and how late the event loop runs beside
# the idle loop's lateness), on an hour of CBR and of VBR; and the largest
# resident set with a 16-hour file open in the editor beside the main window
# alone with the same file. The files are music-like, with a 4-second pause
# every 4 minutes (as bench/overview-bench.sh makes them). Writes a report.
#
#   bench/editor-bench.sh [DATA_FOLDER]
#     DATA_FOLDER     where the test files are made and reused
#                     (default /tmp/trimbrook-editor-bench)
#     BENCH_BUILD     build folder (default build-editor-bench)
#     BENCH_RESULTS   report file (default bench/editor-results.md)
#
# Needs ffmpeg, lame and GNU time.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/tmp/trimbrook-editor-bench}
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
audio() {
  ffmpeg -v error -f lavfi \
    -i "aevalsrc=(0.3*sin(2*PI*(330+110*sin(2*PI*t/17))*t)+0.02*(random(0)-0.5))*gt(mod(t\,240)\,4)|(0.3*sin(2*PI*(220+55*sin(2*PI*t/11))*t)+0.02*(random(1)-0.5))*gt(mod(t\,240)\,4):s=44100:d=3600" \
    -f wav -
}
make_file() { # name lame-options
  [ -s "$1" ] && return 0
  echo "editor-bench: encoding $1"
  # shellcheck disable=SC2086 # the options are meant to be split into words
  audio | lame --quiet $2 - "$1.part" && mv "$1.part" "$1"
}
make_file hour-cbr.mp3 "-b 192"
make_file hour-vbr.mp3 "-V 2"
make_file hour-cbr320-plain.mp3 "-t -b 320"
if [ ! -s big-16h.mp3 ]; then
  echo "editor-bench: joining 16 hours into big-16h.mp3"
  for _ in $(seq 16); do cat hour-cbr320-plain.mp3; done > big-16h.mp3.part && mv big-16h.mp3.part big-16h.mp3
fi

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
