#!/bin/sh
# The engine as a library of its own: installed from BUILD_FOLDER into a
# temporary prefix, found there by a consumer project with find_package,
# built, and run on a real file, whose piece ffmpeg must decode to as many
# samples as asked for.
#   consume.sh BUILD_FOLDER
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for installed in mp3cut.h mp3errors.h libtrimbrook_engine.a TrimbrookConfig.cmake; do
  [ -n "$(find "$work/prefix" -name "$installed")" ] || { echo "consume: not installed: $installed" >&2; exit 1; }
done
cmake -S "$here" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null

ffmpeg -v error -f lavfi -i sine=frequency=440:duration=70 -ac 2 -ar 44100 -f wav - |
  lame --quiet -V 4 - "$work/song.mp3"
"$work/build/first-minute" "$work/song.mp3" "$work/minute.mp3"
samples=$(ffmpeg -v error -i "$work/minute.mp3" -f s16le -ac 1 - | wc -c)
[ "$samples" -eq $((60 * 44100 * 2)) ] || { echo "consume: the piece decodes to $samples bytes" >&2; exit 1; }
echo "installed engine: passed"
