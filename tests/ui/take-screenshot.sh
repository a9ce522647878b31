#!/bin/sh
# Takes the README's screenshot of the real program: a file opened through the
# file dialog, its overview with a silence, a segment marked on the timeline
# with Start and End, the hint showing under the pointer. Runs on a virtual X
# display (xvfb-run, xdotool, xwininfo; ffmpeg grabs the screen); uses
# openbox for the window's placement when it is installed.
#
#   take-screenshot.sh BUILD_FOLDER OUTPUT.png
set -eu
. "$(dirname "$0")/xdisplay.sh"

if [ "${1:-}" != "--on-display" ]; then
  build=$(realpath "$1")
  output=$(realpath "$2")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Something music-like: a chord that swells and pulses, a pause of six
  # seconds after 80 s, and a fade at the end, so the overview has shape and
  # shows a silence.
  chord='(0.25*sin(2*PI*220*t)+0.15*sin(2*PI*277.2*t)+0.12*sin(2*PI*329.6*t)+0.05*sin(2*PI*440*t))'
  swell='(0.04+0.96*pow(0.5+0.5*sin(2*PI*t/23)\,2))*(0.5+0.5*abs(sin(2*PI*t*1.5)))*(1-gte(t\,80)*lt(t\,86))*min(1\,(214-t)/20)'
  ffmpeg -v error -f lavfi -i "aevalsrc=$chord*$swell|$chord*$swell:s=44100:d=214" -f wav - |
    lame --quiet -V 2 - "$work/Evening Walk.mp3"
  on_virtual_display 640x480 "$work" "$0" --on-display "$build" "$work" "$output"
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
choose_file Open "$work/Evening Walk.mp3"
main=$(window_named "Evening Walk.mp3 - Varnholt Trimbrook")
sleep 3 # the overview is exact by then

# Screen coordinates of the window's parts: the client area starts below the
# menu bar, whose height is what the window has beyond its 292 pixels.
X=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
menu=$(( $(xwininfo -id "$main" | awk '/Height:/ {print $2}') - 292 ))
timeline=$((Y + menu + 27 + 27))
buttons=$((Y + menu + 27 + 54 + 6))
click() { xdotool mousemove "$1" "$2" sleep 0.2 click 1 sleep 0.3; }
click $((X + 96)) "$timeline"
click $((X + 10 + 140)) $((buttons + 11 + 11))   # Start, 11 to 33 in its box
click $((X + 262)) "$timeline"
click $((X + 10 + 140)) $((buttons + 37 + 11))   # End, 37 to 59
click $((X + 180)) "$timeline"
xdotool mousemove $((X + 318)) $((timeline - 12))
sleep 1.2

# The window's client area with its menu bar, grabbed from the display.
grab_window "$main" 640x480 "$output"
kill "$pid"
