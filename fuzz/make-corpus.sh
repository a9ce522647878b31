#!/bin/sh
# Rebuilds the fuzzer's seed corpus in fuzz/corpus: tiny real MP3s from lame
# and ffmpeg (one of each layout the engine must understand) and a few
# hand-made byte files aimed at the analysis' edge cases. The corpus is kept
# in the repository; run this only to change it.
set -eu
cd "$(dirname "$0")"
out=corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"

# A short deterministic two-tone source, so lame's VBR has something to vary.
tone() { # RATE SECONDS CHANNELS WAV
  ffmpeg -v error -y -f lavfi -i "aevalsrc=0.4*sin(2*PI*440*t)+0.2*sin(2*PI*(300+900*t)*t):s=$1:d=$2" \
    -ac "$3" "$4"
}
tone 44100 0.4 2 "$work/s44.wav"
tone 44100 0.4 1 "$work/m44.wav"
tone 48000 0.3 2 "$work/s48.wav"
tone 32000 0.4 2 "$work/s32.wav"
tone 22050 0.5 1 "$work/m22.wav"
tone 16000 0.5 1 "$work/m16.wav"
tone 8000 0.6 1 "$work/m8.wav"

q() { lame --quiet "$@"; }
# MPEG-1 (lame picks a lower rate for low bitrates unless told otherwise)
q --resample 44.1 -b 32 "$work/m44.wav" "$out/lame-cbr-info-44k-mono.mp3"
q --resample 44.1 -t -b 40 "$work/s44.wav" "$out/lame-cbr-plain-44k-stereo.mp3"
q --resample 44.1 -V 9 "$work/s44.wav" "$out/lame-vbr-xing-44k-stereo.mp3"
q --resample 48 -V 9 -m m "$work/s48.wav" "$out/lame-vbr-xing-48k-mono.mp3"
q --resample 32 -p -b 48 "$work/s32.wav" "$out/lame-cbr-crc-32k.mp3"
q --resample 44.1 -b 32 --add-id3v2 --id3v2-only --tt Seed --ta Corpus "$work/m44.wav" \
  "$out/lame-cbr-id3v2-44k.mp3"
# MPEG-2 and 2.5
q --resample 22.05 -V 9 "$work/m22.wav" "$out/lame-vbr-xing-22k-mono.mp3"
q --resample 16 -t -b 16 "$work/m16.wav" "$out/lame-cbr-plain-16k-mono.mp3"
q --resample 8 -b 8 "$work/m8.wav" "$out/lame-cbr-info-8k-mono.mp3"
# ffmpeg's muxer: its own Xing/Info frame and both tag kinds
ffmpeg -v error -y -i "$work/s32.wav" -c:a libmp3lame -b:a 48k -id3v2_version 3 -write_id3v1 1 \
  -metadata title=Seed -metadata artist=Corpus "$out/ffmpeg-cbr-id3v2-id3v1-32k.mp3"
ffmpeg -v error -y -i "$work/m22.wav" -c:a libmp3lame -q:a 9 -write_xing 1 "$out/ffmpeg-vbr-22k-mono.mp3"

# Hand-made files around the edges of the analysis.
bytes() { printf "$1"; }
patch() { # FILE OFFSET BYTES
  bytes "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
bytes '\377\373\220\000' >"$out/hand-lone-header"
bytes '\377\340\000\377\363\000' >"$out/hand-false-sync-mpeg2"
bytes 'ID3\004\000\000\177\177\177\177\000\000' >"$out/hand-id3v2-huge-size"
{ bytes 'ID3\003\000\000\000\000\002\001'; head -c 263 /dev/zero; cat "$out/lame-cbr-info-44k-mono.mp3"; } \
  >"$out/hand-id3v2-then-frame"
{ bytes '\377\373\360\000junk\377\373\014\000\377\372'; cat "$out/lame-cbr-plain-44k-stereo.mp3"; } \
  >"$out/hand-bad-syncs-before-audio"
{ bytes 'TAG'; head -c 125 /dev/zero; } >"$out/hand-id3v1-only"
head -c 700 "$out/lame-cbr-plain-44k-stereo.mp3" >"$out/hand-truncated-frame"
# lame's Xing frame count, 4 bytes behind the flags behind "Xing" at +36
cp "$out/lame-vbr-xing-44k-stereo.mp3" "$out/hand-xing-count-max"
patch "$out/hand-xing-count-max" 44 '\377\377\377\377'
cp "$out/lame-vbr-xing-44k-stereo.mp3" "$out/hand-xing-count-zero"
patch "$out/hand-xing-count-zero" 44 '\000\000\000\000'

ls -l "$out"
