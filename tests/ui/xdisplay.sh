# What the scripts that drive the real program with key strokes on a virtual
# X display (xvfb-run, xdotool, xwininfo, ffmpeg) have in common. Sourced,
# not run.

# Runs the script again on a virtual display of this size (WIDTHxHEIGHT),
# with a home of its own in the work folder, so that neither the user's
# settings nor a platform chosen for the tests reach the program.
on_virtual_display() { # size work script arguments...
  size=$1
  home="$2/home"
  shift 2
  export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
  unset QT_QPA_PLATFORM
  xvfb-run -a -s "-screen 0 ${size}x24" sh "$@"
}

# Places the windows as a desktop does, where openbox is installed.
start_window_manager() {
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    sleep 1
  fi
}

# The id of the first visible window whose title matches the pattern,
# waiting up to 20 s; nothing when there is none. A search can fail on a
# window that goes away while it looks, so it is simply tried again.
window() {
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
}

# The same for a window with exactly this title.
window_named() { window "^$1\$"; }

# Gives the window the keyboard and presses the keys, as a person would.
press() { xdotool windowfocus --sync "$1"; shift; xdotool key --delay 50 "$@"; }

# Types a path into the file dialog with this title that is coming up and
# confirms it; fails when no such dialog comes. The pause lets the dialog's
# completion list settle first, as it does for a person typing.
choose_file() { # title path
  [ -n "$(window_named "$1")" ] || { echo "no file dialog titled $1"; return 1; }
  sleep 0.5
  xdotool key ctrl+a BackSpace
  xdotool type --delay 10 "$2"
  sleep 1
  xdotool key Return
}

# Saves what the window shows on the screen as a PNG file.
grab_window() { # id screen-size output
  X=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
  Y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
  W=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
  H=$(xwininfo -id "$1" | awk '/Height:/ {print $2}')
  ffmpeg -v error -y -f x11grab -video_size "$2" -i "$DISPLAY" -frames:v 1 -vf "crop=$W:$H:$X:$Y" "$3"
}
