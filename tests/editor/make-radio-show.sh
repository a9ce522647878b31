#!/bin/sh
# Makes the track editor's fixture with real encoders: a short "radio show"
# of five music-like passages (chords that swell and pulse, each in its own
# key) with pauses of digital silence between them, 43 s in all.
#
#   make-radio-show.sh OUTPUT_DIR
#
# Files: radio_show.mp3 (lame -V 2, Xing + LAME header frame);
# radio_show_long.mp3, 30 of them in a row (21.5 minutes), copied frame for
# frame by ffmpeg under a header frame of its own.
#
# Passages (s): 0-7, 9.5-15, 17.5-25.5, 28-34, 36.5-43; the four pauses
# between them last 2.5 s each, so a plan at silences (2 s, -50 dBFS) cuts
# in their middles: 8.25, 16.25, 26.75, 35.25.
set -eu
Out=${1:?usage: make-radio-show.sh OUTPUT_DIR}
mkdir -p "$Out"
Out=$(cd "$Out" && pwd)
Stamp=$(cksum < "$0")
if [ -f "$Out/.radio-stamp" ] && [ "$(cat "$Out/.radio-stamp")" = "$Stamp" ]; then
  exit 0
fi
Work=$(mktemp -d "$Out/.radio.XXXXXX")
trap 'rm -rf "$Work"' EXIT
cd "$Work"

# A chord on Root (Hz) for Seconds: three voices and an octave, swelling
# slowly and pulsing twice a second, faded in and out over 50 ms.
passage() { # root seconds
  r=$1 d=$2
  chord="(0.22*sin(2*PI*$r*t)+0.14*sin(2*PI*$r*1.26*t)+0.12*sin(2*PI*$r*1.5*t)+0.05*sin(2*PI*$r*2*t))"
  shape="(0.35+0.65*pow(0.5+0.5*sin(2*PI*t/5)\,2))*(0.6+0.4*abs(sin(2*PI*t)))*min(1\,t/0.05)*min(1\,($d-t)/0.05)"
  echo "-f lavfi -i aevalsrc=$chord*$shape|$chord*$shape*0.9:s=44100:d=$d"
}
pause() { echo "-f lavfi -i anullsrc=r=44100:cl=stereo:d=2.5"; }
# shellcheck disable=SC2046 # the inputs are meant to be split into words
ffmpeg -nostdin -v error -y $(passage 220 7) $(pause) $(passage 262 5.5) $(pause) $(passage 196 8) $(pause) \
  $(passage 247 6) $(pause) $(passage 294 6.5) \
  -filter_complex "concat=n=9:v=0:a=1" -c:a pcm_s16le radio_show.wav
lame --quiet --noreplaygain -V 2 radio_show.wav radio_show.mp3
ffmpeg -nostdin -v error -y -stream_loop 29 -i radio_show.mp3 -c copy radio_show_long.mp3
mv -f radio_show.mp3 radio_show_long.mp3 "$Out"/
echo "$Stamp" > "$Out/.radio-stamp"
