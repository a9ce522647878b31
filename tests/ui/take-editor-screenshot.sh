#!/bin/sh
# Takes the README's screenshot of the track editor in the real program: a
# music-like file opened in the main window, the editor opened with Ctrl+T,
# its pieces loaded from a track list through the File menu, the boundary
# between the second and the third selected and the third piece made
# 3 dB louder. Runs on a virtual X display (xvfb-run, xdotool, xwininfo; ffmpeg
# grabs the screen); uses openbox for the windows' placement when it is
# installed.
#
#   take-editor-screenshot.sh BUILD_FOLDER OUTPUT.png
set -eu
. "$(dirname "$0")/xdisplay.sh"

if [ "${1:-}" != "--on-display" ]; then
  build=$(realpath "$1")
  output=$(realpath "$2")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Four songs of chords that swell and pulse, each in its own key and
  # length, with a few seconds of silence between them.
  song() { # root seconds
    chord="(0.25*sin(2*PI*$1*t)+0.15*sin(2*PI*$1*1.26*t)+0.12*sin(2*PI*$1*1.5*t)+0.05*sin(2*PI*$1*2*t))"
    shape="(0.15+0.85*pow(0.5+0.5*sin(2*PI*t/13)\,2))*(0.55+0.45*abs(sin(2*PI*t*1.5)))*min(1\,t/2)*min(1\,($2-t)/3)"
    echo "-f lavfi -i aevalsrc=$chord*$shape|$chord*$shape*0.9:s=44100:d=$2"
  }
  pause() { echo "-f lavfi -i anullsrc=r=44100:cl=stereo:d=3"; }
  # shellcheck disable=SC2046 # the inputs are meant to be split into words
  ffmpeg -nostdin -v error $(song 220 52) $(pause) $(song 262 41) $(pause) $(song 196 63) $(pause) $(song 247 38) \
    -filter_complex "concat=n=7:v=0:a=1" -f wav - | lame --quiet -V 2 - "$work/Evening Session.mp3"
  cat > "$work/Evening Session.txt" <<'LIST'
# Evening Session
0:00 - 0:53.500 Blue Hour
0:53.500 - 1:37.500 Lanterns
1:37.500 - 2:43.500 Slow River
2:43.500 - end Last Light
LIST
  on_virtual_display 1280x800 "$work" "$0" --on-display "$build" "$work" "$output"
  exit 0
fi

build=$2
work=$3
output=$4
start_window_manager
"$build/trimbrook" 2>/dev/null &
pid=$!
main=$(window_named "Varnholt Trimbrook")
press "$main" ctrl+o
choose_file Open "$work/Evening Session.mp3"
main=$(window_named "Evening Session.mp3 - Varnholt Trimbrook")
press "$main" ctrl+t
editor=$(window "Split into Tracks")
xdotool windowsize --sync "$editor" 1200 740
sleep 2 # the levels are exact by then
press "$editor" ctrl+l
choose_file "Load Plan" "$work/Evening Session.txt"
sleep 1
press "$editor" bracketright bracketright bracketright
press "$editor" alt+Up alt+Up
sleep 1.5

grab_window "$editor" 1280x800 "$output"
kill "$pid"
