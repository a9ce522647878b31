#!/bin/sh
# Gain speed of trimbrook-cut, in paired runs (bench/paired-runs.sh):
# - gain --steps 2 of a 1-hour 320 kb/s file into a new file, and in place on
#   a copy, beside dd conv=fsync of the file (the floor for writing every
#   byte once, safely, as the cutter does) and mp3gain -g 2 -s s of a copy
#   (the same audio frames, byte for byte);
# - gain --normalize of the same file (decoding it, measuring it by EBU R128,
#   then writing it) beside ffmpeg -af ebur128 measuring it.
# Every command runs warm (the source stays in the page cache); the copies
# are made and synced before each command, untimed. Writes a markdown report.
#
#   bench/gain-bench.sh [DATA_FOLDER]
#     DATA_FOLDER      where the test file is made and reused (shared with
#                      run-bench.sh; default $TRIMBROOK_BENCH_DATA, else
#                      /tmp/trimbrook-bench); the generated MP3 never goes
#                      into the repository
#     BENCH_BUILD      build folder (default build-gain-bench)
#     BENCH_RESULTS    report file (default bench/gain-results.md)
#     BENCH_ROUNDS     paired rounds of gain --steps (default 10; --normalize
#                      takes 3, each some seconds long)
#
# Needs hyperfine, ffmpeg, lame and mp3gain (apt-get install hyperfine; the
# others come with scripts/install-deps.sh).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-${TRIMBROOK_BENCH_DATA:-/tmp/trimbrook-bench}}
build=${BENCH_BUILD:-$repo/build-gain-bench}
results=${BENCH_RESULTS:-$repo/bench/gain-results.md}
rounds=${BENCH_ROUNDS:-10}

for tool in hyperfine mp3gain ffmpeg lame; do
  command -v "$tool" >/dev/null || { echo "gain-bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_GUI=OFF -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-cut >/dev/null 2>&1
cut="$build/trimbrook-cut"

# The same file as run-bench.sh, made the same way when missing.
mkdir -p "$data"
hour="$data/hour-cbr320.mp3"
. "$repo/bench/testfiles.sh"
encode_once "$hour" tone_hour -t -b 320

out="$data/gain-out"
mkdir -p "$out"
rm -rf "${out:?}"/*
report() { printf '%s\n' "$@" >>"$results"; }

: >"$results"
report "# Gain benchmark" "" \
  "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr); $(hyperfine --version)," \
  "$(mp3gain -v 2>&1 | head -1), $(ffmpeg -version | head -1 | cut -d' ' -f1-3). Warm runs (the source in the page" \
  "cache), output on the same disk as the source. Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)." \
  "Each round runs every command once, one after the other; the ratios are the medians of the rounds' own ratios." \
  "File: $(basename "$hour"), $(awk -v b="$(stat -c %s "$hour")" 'BEGIN { printf "%.0f MB", b / 1e6 }')." ""

echo "gain-bench: gain --steps 2"
# Before each command: the last one's output gone, fresh copies for mp3gain
# and the in-place gain, on the disk already, so no command waits for them.
prepare="sh -c 'rm -rf $out/tb $out/dd.bin && cp $hour $out/inplace.mp3 && cp $hour $out/mp3gain.mp3 && sync'"
report "## gain --steps 2" "" "$rounds paired rounds. Goal: trimbrook-cut within 1.2× of dd conv=fsync." "" \
  "| Command | Wall [ms] | × dd conv=fsync (lowest–highest) | CPU [ms] |" "|---|---:|---:|---:|"
"$repo/bench/paired-runs.sh" "$rounds" "$prepare" \
  "dd conv=fsync" "dd if=$hour of=$out/dd.bin bs=1M conv=fsync status=none" \
  "trimbrook-cut gain --steps 2 --out" "$cut gain $hour --steps 2 --out $out/tb" \
  "trimbrook-cut gain --steps 2 --in-place (a copy)" "$cut gain $out/inplace.mp3 --steps 2 --in-place" \
  "mp3gain -g 2 -s s (a copy)" "mp3gain -q -g 2 -s s $out/mp3gain.mp3" >>"$results"
report ""

echo "gain-bench: gain --normalize"
report "## gain --normalize" "" "3 paired rounds: decoding and measuring the hour, then writing it with the steps found," \
  "beside measuring alone." "" \
  "| Command | Wall [ms] | × ffmpeg (lowest–highest) | CPU [ms] |" "|---|---:|---:|---:|"
"$repo/bench/paired-runs.sh" 3 "rm -rf $out/tb" \
  "ffmpeg -af ebur128 (measuring)" "ffmpeg -nostdin -v quiet -i $hour -af ebur128 -f null -" \
  "trimbrook-cut gain --normalize --out" "$cut gain $hour --normalize --out $out/tb" >>"$results"
report ""
rm -rf "${out:?}"
echo "gain-bench: report written to $results"
cat "$results"
