#!/bin/sh
# Splitting speed of trimbrook-cut, side by side in one hyperfine run with a
# synced copy of the whole file (dd conv=fsync: the floor for writing every
# byte once, safely) and mp3splt on the same work: a 1-hour 320 kb/s CBR
# file, a 1-hour VBR file and a 16-hour (> 2 GiB) file, each into 20 pieces.
# Every command runs warm (the source stays in the page cache). Writes a
# markdown report.
#
#   bench/split-bench.sh [DATA_FOLDER]
#     DATA_FOLDER      where the test files are made and reused (shared with
#                      run-bench.sh; default $TRIMBROOK_BENCH_DATA, else
#                      /tmp/trimbrook-bench); the generated MP3s never go
#                      into the repository
#     BENCH_BUILD      build folder (default build-split-bench)
#     BENCH_RESULTS    report file (default bench/split-results.md)
#
# Needs hyperfine, ffmpeg, lame and mp3splt (apt-get install hyperfine mp3splt).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-${TRIMBROOK_BENCH_DATA:-/tmp/trimbrook-bench}}
build=${BENCH_BUILD:-$repo/build-split-bench}
results=${BENCH_RESULTS:-$repo/bench/split-results.md}
pieces=20
big_hours=16

for tool in hyperfine mp3splt ffmpeg lame; do
  command -v "$tool" >/dev/null || { echo "split-bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_GUI=OFF -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-cut >/dev/null
cut="$build/trimbrook-cut"

# The same files as run-bench.sh, made the same way when missing.
mkdir -p "$data"
hour="$data/hour-cbr320.mp3" hour_vbr="$data/hour-vbr.mp3" big="$data/big-cbr320.mp3"
hour_of_audio() {
  ffmpeg -v error -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(330+110*sin(2*PI*t/17))*t)+0.02*(random(0)-0.5)|0.3*sin(2*PI*(220+55*sin(2*PI*t/11))*t):s=44100:d=3600" \
    -f wav -
}
[ -s "$hour" ] || { hour_of_audio | lame --quiet -t -b 320 - "$hour.part" && mv "$hour.part" "$hour"; }
[ -s "$hour_vbr" ] || { hour_of_audio | lame --quiet -V 2 - "$hour_vbr.part" && mv "$hour_vbr.part" "$hour_vbr"; }
if [ ! -s "$big" ]; then
  i=0
  while [ "$i" -lt "$big_hours" ]; do cat "$hour"; i=$((i + 1)); done >"$big.part"
  mv "$big.part" "$big"
fi

out="$data/split-out"
mkdir -p "$out"
rm -rf "${out:?}"/*
report() { printf '%s\n' "$@" >>"$results"; }
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }

# One table per file: wall time (mean ± σ), its ratio to dd conv=fsync of the
# whole file, and the CPU time (user + system).
compare_splits() { # TITLE FILE WARMUP MIN_RUNS
  title=$1 file=$2
  echo "split-bench: $title"
  hyperfine --shell=none --warmup "$3" --min-runs "$4" --max-runs 20 --style basic \
    --prepare "rm -rf $out/tb $out/mp3splt $out/copy.bin" --export-csv "$out/run.csv" \
    -n "trimbrook-cut split --count $pieces" "$cut split $file --count $pieces --out $out/tb" \
    -n "dd conv=fsync (whole file)" "dd if=$file of=$out/copy.bin bs=1M conv=fsync status=none" \
    -n "mp3splt -f -S $pieces" "mp3splt -f -Q -S $pieces -d $out/mp3splt $file" \
    >"$out/hyperfine.log" 2>&1 || { cat "$out/hyperfine.log" >&2; exit 1; }
  report "### $title" "" "$(basename "$file"), $(mb "$file"), into $pieces pieces." "" \
    "| Command | Wall [ms] | × dd conv=fsync | CPU [ms] |" "|---|---:|---:|---:|"
  awk -F, '
    NR == 1 { next }
    { name[NR] = $1; mean[NR] = $2; sd[NR] = $3; cpu[NR] = $5 + $6 }
    $1 ~ /^dd/ { synced = $2 }
    END {
      for (i = 2; i <= NR; i++)
        printf "| %s | %.0f ± %.0f | %.2f× | %.0f |\n", name[i], mean[i] * 1000, sd[i] * 1000, mean[i] / synced, cpu[i] * 1000
    }' "$out/run.csv" >>"$results"
  report ""
  rm -rf "${out:?}"/*
}

: >"$results"
report "# Splitting benchmark" "" \
  "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr); $(hyperfine --version)," \
  "$(mp3splt -v 2>&1 | head -1 | cut -d' ' -f1-2). Warm runs (the source in the page cache), output on the same" \
  "disk as the source. Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine" \
  "slows the wall times; the CPU times are steadier). Goal: trimbrook-cut within 1.2× of dd conv=fsync." ""
compare_splits "1 h CBR 320 kb/s" "$hour" 2 5
compare_splits "1 h VBR (lame -V 2)" "$hour_vbr" 2 5
compare_splits "$big_hours h CBR 320 kb/s (> 2 GiB)" "$big" 1 3
echo "split-bench: report written to $results"
cat "$results"
