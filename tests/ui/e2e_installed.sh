#!/bin/sh
# End to end: install the program into a temporary prefix as a user would,
# start the installed binary on a virtual X display and use it with real key
# strokes: the window comes up with its title, the default output folder
# exists, a file opens through the file dialog, a failing open shows the error
# box under the program's name, Ctrl+T opens the track editor on the file,
# which splits it into four pieces by keys alone and closes again, and Ctrl+X
# ends the program. Started as its desktop launcher starts it for a file
# ("Open with", a double click), it opens that file.
#
#   e2e_installed.sh BUILD_FOLDER
#   e2e_installed.sh --prefix PREFIX   the program installed there already (a package)
set -eu
. "$(dirname "$0")/xdisplay.sh"

if [ "${1:-}" != "--on-display" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [ "$1" = --prefix ]; then
    ln -s "$2" "$work/prefix"
  else
    cmake --install "$1" --prefix "$work/prefix" >/dev/null
  fi
  for installed in bin/trimbrook share/applications/trimbrook.desktop \
                   share/icons/hicolor/32x32/apps/trimbrook.png \
                   share/icons/hicolor/256x256/apps/trimbrook.png \
                   share/metainfo/example.varnholt.trimbrook.metainfo.xml \
                   bin/trimbrook-cut share/man/man1/trimbrook-cut.1 \
                   share/bash-completion/completions/trimbrook-cut \
                   share/trimbrook/schema/info.schema.json share/trimbrook/schema/plan.schema.json; do
    [ -e "$work/prefix/$installed" ] || { echo "not installed: $installed"; exit 1; }
  done
  ffmpeg -v error -f lavfi -i sine=frequency=440:duration=5 -ac 2 -ar 44100 -f wav - |
    lame --quiet -b 128 - "$work/song.mp3"
  on_virtual_display 1024x768 "$work" "$0" --on-display "$work"
  [ -d "$XDG_DATA_HOME/Varnholt/Varnholt Trimbrook" ] || { echo "no default output folder"; exit 1; }
  echo "installed program: passed"
  exit 0
fi

# From here on: inside the virtual display.
work=$2
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null || true; exit 1; }
"$work/prefix/bin/trimbrook" 2>"$work/stderr" &
pid=$!
main=$(window_named "Varnholt Trimbrook")
[ -n "$main" ] || fail "no window titled Varnholt Trimbrook"

# Open a real file through the file dialog.
press "$main" ctrl+o
choose_file Open "$work/song.mp3" || fail "no file dialog"
[ -n "$(window_named "song.mp3 - Varnholt Trimbrook")" ] || fail "the title does not name the open file"

# A file that does not exist: the error box carries the program's name.
press "$main" ctrl+o
choose_file Open "$work/missing.mp3" || fail "no file dialog"
box=$(window_named trimbrook)
[ -n "$box" ] || fail "no error box titled trimbrook"
press "$box" Return
sleep 0.5
xdotool search --onlyvisible --name "^trimbrook\$" >/dev/null 2>&1 && fail "the error box did not close"
[ -n "$(window_named "song.mp3 - Varnholt Trimbrook")" ] || fail "the failing open replaced the open file"

# The track editor on the open file, driven by keys alone: the plan's source
# (Alt+S) down to "A number of equal pieces", Make Pieces (Alt+M) with the
# four it offers, Ctrl+Return writes them into the output folder, Ctrl+W
# closes the editor and leaves the main window as it was.
press "$main" ctrl+t
editor=$(window_named "song.mp3 - Split into Tracks - Varnholt Trimbrook")
[ -n "$editor" ] || fail "Ctrl+T opened no track editor on the open file"
# A moment for the new window to take the keyboard, as a person takes it.
sleep 1
press "$editor" alt+s
sleep 0.3
press "$editor" Down Down alt+m
sleep 0.3
press "$editor" ctrl+Return
out="$XDG_DATA_HOME/Varnholt/Varnholt Trimbrook"
for _ in $(seq 50); do
  [ -f "$out/song 4.mp3" ] && break
  sleep 0.2
done
for n in 1 2 3 4; do
  [ -f "$out/song $n.mp3" ] || fail "the editor did not write song $n.mp3"
  complaints=$(ffmpeg -v error -i "$out/song $n.mp3" -f null - 2>&1)
  [ -z "$complaints" ] || fail "song $n.mp3 does not decode cleanly: $complaints"
done
press "$editor" ctrl+w
sleep 0.5
xdotool search --onlyvisible --name "Split into Tracks" >/dev/null 2>&1 && fail "Ctrl+W did not close the editor"
[ -n "$(window_named "song.mp3 - Varnholt Trimbrook")" ] || fail "the main window went with the editor"

# Ctrl+X ends the program.
press "$main" ctrl+x
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+X did not end the program"
wait "$pid" || fail "the program ended with status $?"

# The launcher's command for a file, as the desktop runs it: %f is the file.
launcher=$(sed -n 's/^Exec=//p' "$work/prefix/share/applications/trimbrook.desktop")
case $launcher in
  "trimbrook %f") ;;
  *) fail "the launcher runs '$launcher', not 'trimbrook %f'" ;;
esac
PATH="$work/prefix/bin:$PATH" trimbrook "$work/song.mp3" 2>>"$work/stderr" &
pid=$!
main=$(window_named "song.mp3 - Varnholt Trimbrook")
[ -n "$main" ] || fail "started for a file, the window does not open it"
press "$main" ctrl+x
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
wait "$pid" || fail "the program started for a file ended with status $?"
