# The benchmarks' test files, made by real encoders where they are missing
# and kept for the next run (never in the repository). Sourced by the
# benchmark scripts:
#
#   . "$repo/bench/testfiles.sh"
#   encode_once FILE AUDIO LAME_OPTION...   encodes what the function AUDIO
#                                           plays (WAV on stdout) into FILE
#   join_once FILE PART COUNT               FILE is COUNT copies of PART
#   paused_files                            the timeline's and the editor's files
#
# The audio:
#   tone_hour    one hour of slowly gliding tones with a little noise, 44.1
#                kHz stereo: enough variety that a VBR encode really varies
#                its frame sizes
#   paused_hour  the same with a 4-second pause every 4 minutes, music-like
#                for the overview and the editor (silences to find)
#   book_hours   three hours of a voice-like tone, mono at 22.05 kHz: an
#                audiobook's kind of file
# An encode with lame -t has no header frame, so copies of it join into one
# clean stream (join_once).

tone_hour() {
  ffmpeg -v error -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(330+110*sin(2*PI*t/17))*t)+0.02*(random(0)-0.5)|0.3*sin(2*PI*(220+55*sin(2*PI*t/11))*t):s=44100:d=3600" \
    -f wav -
}

paused_hour() {
  ffmpeg -v error -f lavfi \
    -i "aevalsrc=(0.3*sin(2*PI*(330+110*sin(2*PI*t/17))*t)+0.02*(random(0)-0.5))*gt(mod(t\,240)\,4)|(0.3*sin(2*PI*(220+55*sin(2*PI*t/11))*t)+0.02*(random(1)-0.5))*gt(mod(t\,240)\,4):s=44100:d=3600" \
    -f wav -
}

book_hours() {
  ffmpeg -v error -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(180+60*sin(2*PI*t/7))*t)*(0.6+0.4*sin(2*PI*t/3))+0.01*(random(0)-0.5):s=22050:d=10800" \
    -f wav -
}

encode_once() { # FILE AUDIO LAME_OPTION...
  file=$1 audio=$2
  shift 2
  [ -s "$file" ] && return 0
  echo "bench: encoding $file" >&2
  "$audio" | lame --quiet "$@" - "$file.part" && mv "$file.part" "$file"
}

join_once() { # FILE PART COUNT
  [ -s "$1" ] && return 0
  echo "bench: joining $3 copies of $2 into $1" >&2
  i=0
  while [ "$i" -lt "$3" ]; do cat "$2"; i=$((i + 1)); done >"$1.part"
  mv "$1.part" "$1"
}

# The timeline's and the editor's files, in the current folder: the paused
# hour as CBR 192 kb/s (with an Info frame), as VBR (with a Xing frame) and
# as CBR 320 kb/s without a header frame, and 16 copies of the last one, 16
# hours above 2 GiB.
paused_files() {
  encode_once hour-cbr.mp3 paused_hour -b 192
  encode_once hour-vbr.mp3 paused_hour -V 2
  encode_once hour-cbr320-plain.mp3 paused_hour -t -b 320
  join_once big-16h.mp3 hour-cbr320-plain.mp3 16
}
