#!/bin/sh
# Gain speed of trimbrook-cut, side by side in one hyperfine run each:
# - gain --steps 2 of a 1-hour 320 kb/s file into a new file, and in place on
#   a copy, beside mp3gain -g 2 -s s of a copy (the same audio frames, byte
#   for byte) and dd conv=fsync of the file (the floor for writing every byte
#   once, safely, as the cutter does), also of a fresh copy as the in-place
#   gain has;
# - gain --normalize of the same file (decoding it, measuring it by EBU R128,
#   then writing it) beside ffmpeg -af ebur128 measuring it.
# Every command runs warm (the source stays in the page cache). Writes a
# markdown report.
#
#   bench/gain-bench.sh [DATA_FOLDER]
#     DATA_FOLDER      where the test file is made and reused (shared with
#                      run-bench.sh; default $TRIMBROOK_BENCH_DATA, else
#                      /tmp/trimbrook-bench); the generated MP3 never goes
#                      into the repository
#     BENCH_BUILD      build folder (default build-gain-bench)
#     BENCH_RESULTS    report file (default bench/gain-results.md)
#
# Needs hyperfine, ffmpeg, lame and mp3gain (apt-get install hyperfine; the
# others come with scripts/install-deps.sh).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-${TRIMBROOK_BENCH_DATA:-/tmp/trimbrook-bench}}
build=${BENCH_BUILD:-$repo/build-gain-bench}
results=${BENCH_RESULTS:-$repo/bench/gain-results.md}

for tool in hyperfine mp3gain ffmpeg lame; do
  command -v "$tool" >/dev/null || { echo "gain-bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_GUI=OFF -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-cut >/dev/null
cut="$build/trimbrook-cut"

# The same file as run-bench.sh, made the same way when missing.
mkdir -p "$data"
hour="$data/hour-cbr320.mp3"
if [ ! -s "$hour" ]; then
  echo "gain-bench: encoding $hour"
  ffmpeg -v error -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(330+110*sin(2*PI*t/17))*t)+0.02*(random(0)-0.5)|0.3*sin(2*PI*(220+55*sin(2*PI*t/11))*t):s=44100:d=3600" \
    -f wav - | lame --quiet -t -b 320 - "$hour.part"
  mv "$hour.part" "$hour"
fi

out="$data/gain-out"
mkdir -p "$out"
rm -rf "${out:?}"/*
report() { printf '%s\n' "$@" >>"$results"; }

# One table row per command: wall time (mean ± σ), its ratio to BASELINE,
# and the CPU time (user + system).
rows() { # CSV BASELINE
  awk -F, -v base="$2" '
    NR == 1 { next }
    { name[NR] = $1; mean[NR] = $2; sd[NR] = $3; cpu[NR] = $5 + $6 }
    $1 == base { baseline = $2 }
    END {
      for (i = 2; i <= NR; i++)
        printf "| %s | %.0f ± %.0f | %.2f× | %.0f |\n", name[i], mean[i] * 1000, sd[i] * 1000, mean[i] / baseline, cpu[i] * 1000
    }' "$1" >>"$results"
}

: >"$results"
report "# Gain benchmark" "" \
  "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr); $(hyperfine --version)," \
  "$(mp3gain -v 2>&1 | head -1), $(ffmpeg -version | head -1 | cut -d' ' -f1-3). Warm runs (the source in the page" \
  "cache), output on the same disk as the source. Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)" \
  "(other work on the machine slows the wall times; the CPU times are steadier)." \
  "File: $(basename "$hour"), $(awk -v b="$(stat -c %s "$hour")" 'BEGIN { printf "%.0f MB", b / 1e6 }')." ""

echo "gain-bench: gain --steps 2"
# Each command's --prepare, in order: mp3gain and the in-place gain change
# a fresh copy each run.
hyperfine --shell=none --warmup 2 --min-runs 10 --max-runs 30 --style basic --export-csv "$out/steps.csv" \
  --prepare "rm -rf $out/tb" -n "trimbrook-cut gain --steps 2 --out" "$cut gain $hour --steps 2 --out $out/tb" \
  --prepare "cp $hour $out/inplace.mp3" -n "trimbrook-cut gain --steps 2 --in-place (copy)" \
  "$cut gain $out/inplace.mp3 --steps 2 --in-place" \
  --prepare "cp $hour $out/mp3gain.mp3" -n "mp3gain -g 2 -s s (copy)" "mp3gain -q -g 2 -s s $out/mp3gain.mp3" \
  --prepare "rm -f $out/dd.bin" -n "dd conv=fsync" "dd if=$hour of=$out/dd.bin bs=1M conv=fsync status=none" \
  --prepare "cp $hour $out/fresh.mp3" -n "dd conv=fsync (of a fresh copy)" \
  "dd if=$out/fresh.mp3 of=$out/dd.bin bs=1M conv=fsync status=none" \
  >"$out/hyperfine.log" 2>&1 || { cat "$out/hyperfine.log" >&2; exit 1; }
report "## gain --steps 2" "" "Goal: trimbrook-cut within 1.2× of dd conv=fsync. A fresh copy (the in-place" \
  "gain's and mp3gain's) still has its bytes on their way to the disk, which a sync may wait for too." "" \
  "| Command | Wall [ms] | × dd conv=fsync | CPU [ms] |" "|---|---:|---:|---:|"
rows "$out/steps.csv" "dd conv=fsync"
report ""

echo "gain-bench: gain --normalize"
hyperfine --shell=none --warmup 1 --min-runs 3 --max-runs 5 --style basic --export-csv "$out/normalize.csv" \
  --prepare "rm -rf $out/tb" -n "trimbrook-cut gain --normalize --out" "$cut gain $hour --normalize --out $out/tb" \
  --prepare "true" -n "ffmpeg -af ebur128 (measuring only)" "ffmpeg -nostdin -v quiet -i $hour -af ebur128 -f null -" \
  >"$out/hyperfine.log" 2>&1 || { cat "$out/hyperfine.log" >&2; exit 1; }
report "## gain --normalize" "" "Decoding and measuring the hour, then writing it with the steps found." "" \
  "| Command | Wall [ms] | × ffmpeg | CPU [ms] |" "|---|---:|---:|---:|"
rows "$out/normalize.csv" "ffmpeg -af ebur128 (measuring only)"
report ""
rm -rf "${out:?}"
echo "gain-bench: report written to $results"
cat "$results"
