#!/bin/sh
# Makes the tone-burst fixtures of the level analysis and the timeline's
# overview with real encoders: 40 s of a 440 Hz tone, 44.1 kHz stereo, loud,
# quiet and silent by turns, so every stretch's level is known.
#
#   make-bursts.sh OUTPUT_DIR
#
#    0   - 10   s  loud tone, peak 0.5 (-6 dBFS)
#   10   - 15   s  digital silence
#   15   - 25   s  quiet tone, peak 0.0316 (-30 dBFS)
#   25   - 27   s  digital silence
#   27   - 30   s  loud tone
#   30   - 30.5 s  digital silence (shorter than a silence worth showing)
#   30.5 - 40   s  loud tone
#
# Files: bursts_cbr.mp3 (lame -b 128, with an Info frame), bursts_vbr.mp3
# (lame -V 4, with a Xing frame).
set -eu
Out=${1:?usage: make-bursts.sh OUTPUT_DIR}
mkdir -p "$Out"
Stamp=$(cksum < "$0")
if [ -f "$Out/.bursts-stamp" ] && [ "$(cat "$Out/.bursts-stamp")" = "$Stamp" ]; then
  exit 0
fi
Work=$(mktemp -d "$Out/.bursts.XXXXXX")
trap 'rm -rf "$Work"' EXIT

Level='(0.5*(lt(t\,10)+gte(t\,27)*lt(t\,30)+gte(t\,30.5))+0.0316*gte(t\,15)*lt(t\,25))'
ffmpeg -nostdin -v error -y -f lavfi \
  -i "aevalsrc=$Level*sin(2*PI*440*t)|$Level*sin(2*PI*440*t):s=44100:d=40" \
  -c:a pcm_s16le "$Work/bursts.wav"
lame --quiet --noreplaygain -b 128 "$Work/bursts.wav" "$Work/bursts_cbr.mp3"
lame --quiet --noreplaygain -V 4 "$Work/bursts.wav" "$Work/bursts_vbr.mp3"
rm -f "$Work/bursts.wav"
mv -f "$Work"/*.mp3 "$Out"/
echo "$Stamp" > "$Out/.bursts-stamp"
