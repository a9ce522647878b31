#!/bin/sh
# Cutting speed of trimbrook-cut, in paired runs (bench/paired-runs.sh) with
# a plain byte copy of the same bytes (cp, and dd conv=fsync, which like the
# cutter has its output on disk before it ends), on a generated 1-hour
# 320 kb/s file, a 1-hour VBR file and a 16-hour (> 2 GiB) file; the analysis
# of a file with 100 MB of 0xFF bytes before its audio; peak memory; the
# engine in process (Google Benchmark). Every command runs warm (the files
# stay in the page cache). Writes a markdown report.
#
#   bench/run-bench.sh [DATA_FOLDER]
#     DATA_FOLDER          where the test files are made and reused
#                          (default $TRIMBROOK_BENCH_DATA, else /tmp/trimbrook-bench)
#     BENCH_BUILD          build folder (default build-bench)
#     BENCH_RESULTS        report file (default bench/results.md)
#     BENCH_ROUNDS         paired rounds per cut (default 15)
#     BENCH_COMPARE        another build's trimbrook-cut, run beside this one
#
# Needs hyperfine, ffmpeg, lame and GNU time (see bench/README.md).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-${TRIMBROOK_BENCH_DATA:-/tmp/trimbrook-bench}}
build=${BENCH_BUILD:-$repo/build-bench}
results=${BENCH_RESULTS:-$repo/bench/results.md}
export TRIMBROOK_BENCH_DATA="$data"

# The 16-hour file is this many 1-hour encodes: 16 x 144 MB = 2.3 GB > 2 GiB.
big_hours=16
rounds=${BENCH_ROUNDS:-15}
compare=${BENCH_COMPARE:-}

for tool in hyperfine ffmpeg ffprobe lame /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (see bench/README.md)" >&2; exit 1; }
done

# --- build -----------------------------------------------------------------
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRIMBROOK_BENCH=ON \
  -DTRIMBROOK_GUI=OFF -DTRIMBROOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target trimbrook-cut trimbrook-bench-engine >/dev/null
cut="$build/trimbrook-cut"

# --- test files (made once, then reused) -------------------------------------
mkdir -p "$data"
hour="$data/hour-cbr320.mp3"
hour_vbr="$data/hour-vbr.mp3"
big="$data/big-cbr320.mp3"
junk="$data/ff100mb.mp3"

. "$repo/bench/testfiles.sh"
encode_once "$hour" tone_hour -t -b 320
encode_once "$hour_vbr" tone_hour -V 2
join_once "$big" "$hour" "$big_hours"
if [ ! -s "$junk" ]; then
  echo "bench: making $junk"
  { head -c 100000000 /dev/zero | tr '\0' '\377'; head -c 2400000 "$hour"; } >"$junk.part"
  mv "$junk.part" "$junk"
fi

out="$data/out"
mkdir -p "$out"
rm -f "$out"/*

# --- helpers ---------------------------------------------------------------
size_of() { stat -c %s "$1"; }
duration_of() { ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$1"; }
mb() { awk -v b="$1" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }
report() { printf '%s\n' "$@" >>"$results"; }

# Cutting START..END seconds of FILE, beside byte copies of as many bytes as
# the cut writes from the same place in the source. A BASELINE other than
# "dd conv=fsync" is a copy that first reads the bytes in front as well, as
# a cut of a VBR file must walk their frames.
compare_cuts() { # TITLE FILE START END BASELINE
  title=$1 file=$2 start=$3 end=$4 baseline=$5
  "$cut" cut "$file" "$start" "$end" "$out/probe.mp3"
  bytes=$(size_of "$out/probe.mp3")
  offset=$(awk -v s="$start" -v d="$(duration_of "$file")" -v n="$(size_of "$file")" \
    'BEGIN { printf "%d", n * s / d }')
  dd if="$file" of="$out/chunk.bin" bs=1M iflag=skip_bytes,count_bytes skip="$offset" \
    count="$bytes" status=none
  synced_dd="dd if=$file of=$out/cut-dd.bin bs=1M iflag=skip_bytes,count_bytes skip=$offset count=$bytes conv=fsync status=none"
  if [ "$baseline" = "dd conv=fsync" ]; then
    set -- "dd conv=fsync" "$synced_dd"
  else
    set -- "$baseline" "sh -c 'head -c $offset $file >/dev/null && $synced_dd'"
  fi
  set -- "$@" "trimbrook-cut" "$cut cut $file $start $end $out/cut-tb.mp3"
  [ -z "$compare" ] || set -- "$@" "trimbrook-cut (compared build)" "$compare cut $file $start $end $out/cut-tb.mp3"
  set -- "$@" cp "cp $out/chunk.bin $out/cut-cp.bin"
  echo "bench: $title"
  report "### $title" "" "Segment: $start s to $end s, $(mb "$bytes") written, from byte $offset on; $rounds paired rounds." "" \
    "| Command | Wall [ms] | × $baseline (lowest–highest) | CPU [ms] |" "|---|---:|---:|---:|"
  "$repo/bench/paired-runs.sh" "$rounds" "rm -f $out/cut-tb.mp3 $out/cut-cp.bin $out/cut-dd.bin" "$@" >>"$results"
  report ""
  rm -f "$out"/*
}

peak_rss() { # COMMAND...: peak resident memory in MB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }'
}

# --- run -------------------------------------------------------------------
: >"$results"
report "# Benchmark results" "" \
  "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr)," \
  "$(df -T "$data" | awk 'NR == 2 { print $2 }') file system. Date: $(date -u '+%Y-%m-%d %H:%M UTC'). Tools: $(hyperfine --version)." \
  "Every command warm (page cache filled by a warm-up round), output to the same disk as the source." \
  "Load average when the run began: $(cut -d' ' -f1-3 /proc/loadavg). Each round runs every command once, one after" \
  "the other; the ratios are the medians of the rounds' own ratios." \
  "Files: $(basename "$hour") $(mb "$(size_of "$hour")"), $(basename "$hour_vbr") $(mb "$(size_of "$hour_vbr")")," \
  "$(basename "$big") $(mb "$(size_of "$big")") ($big_hours h, > 2 GiB)." ""

report "## Cutting 10 minutes" ""
big_end=$((big_hours * 3600))
compare_cuts "1 h CBR 320 kb/s, middle" "$hour" 1500 2100 "dd conv=fsync"
compare_cuts "$big_hours h CBR 320 kb/s (> 2 GiB), middle" "$big" $((big_end / 2 - 300)) $((big_end / 2 + 300)) "dd conv=fsync"
compare_cuts "1 h VBR (lame -V 2), near the end" "$hour_vbr" 2990 3590 "read + dd conv=fsync"

echo "bench: info"
hyperfine --shell=none --warmup 1 --min-runs 3 --style basic --export-csv "$out/info.csv" \
  -n "1 h CBR" "$cut info $hour" -n "1 h VBR" "$cut info $hour_vbr" \
  -n "$big_hours h CBR (> 2 GiB)" "$cut info $big" \
  -n "100 MB of 0xFF then audio" "$cut info $junk" >"$out/hyperfine.log" 2>&1 ||
  { cat "$out/hyperfine.log" >&2; exit 1; }
report "## trimbrook-cut info" "" "| File | Wall [ms] | CPU [ms] |" "|---|---:|---:|"
awk -F, 'NR > 1 { printf "| %s | %.2f ± %.2f | %.2f |\n", $1, $2 * 1000, $3 * 1000, ($5 + $6) * 1000 }' \
  "$out/info.csv" >>"$results"
report ""

echo "bench: peak memory"
report "## Peak memory (GNU time, maximum resident set size)" "" \
  "| Command | 1 h file | $big_hours h file (> 2 GiB) |" "|---|---:|---:|"
big_mid=$((big_end / 2 - 300))
report "| trimbrook-cut cut, 10 min from the middle | $(peak_rss "$cut" cut "$hour" 1500 2100 "$out/m.mp3" --overwrite) MB | $(peak_rss "$cut" cut "$big" $big_mid $((big_mid + 600)) "$out/m.mp3" --overwrite) MB |"
report "| trimbrook-cut info | $(peak_rss "$cut" info "$hour") MB | $(peak_rss "$cut" info "$big") MB |"
report ""
rm -f "$out"/*

echo "bench: engine (in process)"
report "## Engine in process (Google Benchmark)" "" '```'
"$build/trimbrook-bench-engine" --benchmark_min_time=0.5 2>/dev/null | grep -v '^-\|^\*\*\*' >>"$results"
report '```'

echo "bench: report written to $results"
cat "$results"
