#!/bin/sh
# Rebuilds the text fuzzer's seed corpus in fuzz/text-corpus: cue sheets and
# track lists as people and other programs write them, and as hostile hands
# do (times that overflow, old Mac line ends, UTF-16, NUL bytes, terminal
# escapes, lines libcue misreads, many tracks, empty and "../" titles, the
# shapes of pasted track lists, name templates that make folders). The
# fuzzer reads every seed as a sheet and as a list, and its first line as a
# time and a name template, so some seeds start with one of those. The
# corpus is kept in the repository; run this only to change it.
set -eu
cd "$(dirname "$0")"
out=text-corpus
rm -rf "$out"
mkdir -p "$out"

seed() { # NAME TEXT (printf format: \r, \n, \000, \033 ...)
  printf "$2" >"$out/$1"
}
# NAME ENCODING BOM TEXT: TEXT in UTF-16 behind its byte-order mark
utf16() {
  { printf "$3"; printf "$4" | iconv -f UTF-8 -t "$2"; } >"$out/$1"
}

sheet='REM GENRE "Ambient"\nREM DATE 2021\nREM COMMENT "Five tones"\nPERFORMER "Tone Quintet"\nTITLE "Glides & Pauses"\nFILE "album.wav" WAVE\n  TRACK 01 AUDIO\n    TITLE "\303\234berture"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE "\303\207a glisse"\n    PERFORMER "Guest Choir"\n    INDEX 00 00:04:00\n    INDEX 01 00:06:30\n  TRACK 03 AUDIO\n    TITLE "Tre/Three"\n    FLAGS DCP 4CH\n    ISRC ABCDE1234567\n    PREGAP 00:01:00\n    INDEX 01 00:13:60\n'
list='# Glides & Pauses\n0:00 \303\234berture\n0:06.4 - \303\207a glisse\n00:13.800 Tre\n0:19.8 Fj\303\244rde\n0:26.8 - end Finale\n'

seed album.cue "$sheet"
seed album.txt "$list"
printf "$sheet" | sed 's/$/\r/' >"$out/album-crlf.cue"
printf "$sheet" | tr '\n' '\r' >"$out/album-cr.cue"
printf "$list" | tr '\n' '\r' >"$out/album-cr.txt"
utf16 album-utf16le.cue UTF-16LE '\377\376' "$sheet"
utf16 album-utf16be.txt UTF-16BE '\376\377' "$list"
utf16 no-bom-utf16le.txt UTF-16LE '' "$list"

head='FILE "a.mp3" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n'
seed time-overflow.cue "$head    INDEX 01 477219:00:00\n"
seed time-limit.cue "$head    INDEX 01 99999:59:74\n    PREGAP 99999999:00:00\n"
seed time-overflow.txt '0:00 A\n99999999999999 B\n100:00:00.000000001 C\n1:5:00 D\n'
seed nul.cue "$head    TITLE \"T\000wo\"\n    INDEX 01 00:10:00\n"
seed nul.txt '0:00 One\n0:10 T\000wo\n'
seed escapes.txt '0:00 \033[2J\033]0;owned\007One\n\033[31m0:10 Two\n0:20 \302\233J C1\n'
seed escapes.cue "$head    TITLE \"\033[2J\302\233\"\n    INDEX 01 00:10:00\nTRAK\033[31m\n"
# Lines libcue reads otherwise than written, one sheet each.
n=0
for trap in 'REM COMMENT "UPDATED"' 'REM REPLAYGAIN_ALBUM_GAIN' 'REM DATE' '    TITLE Two words' "    TITLE 'Til" \
  '    TITLE "C:\\"' '    TITLE "open' '    TITLE "a"b' '  TRACK 03 TYPE' '  CATALOG 1' 'FLAGS COPY' \
  'FILE "b.mp3" OGG' 'title "lower case"'; do
  n=$((n + 1))
  seed "libcue-trap-$n.cue" "${head}    INDEX 01 00:10:00\n$trap\n    TITLE \"x'\"\n"
done
seed two-files.cue 'FILE "a.mp3" MP3\nFILE "b.mp3" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
seed file-in-track.cue "${head}    INDEX 00 00:09:00\nFILE \"b.mp3\" MP3\n    INDEX 01 00:00:00\n"
seed empty-titles.txt '0:00\n0:10 \n0:20 -\n0:30 - 0:40\n'
seed empty-titles.cue "$head    TITLE \"\"\n    INDEX 01 00:10:00\n  TRACK 03 AUDIO\n    TITLE \" \"\n    INDEX 01 00:20:00\n"
seed dot-titles.txt '0:00 ../../etc/passwd\n0:10 .hidden\n0:20 a/b\\c\n0:30 ..\n0:40 .\n'
seed dot-titles.cue "$head    TITLE \"../x\"\n    INDEX 01 00:10:00\n  TRACK 03 AUDIO\n    TITLE \".\"\n    INDEX 01 00:20:00\n"
seed template-first.txt '{source} {n} {title}\n0:00 A\n0:10 B\n'
seed template-dots.txt '.{n}/{title}{album\n0:00 A\n'
seed overlap.txt '0:00 - 0:20 A\n0:10 B\n0:05 C\n'

# Track lists as people paste them from video descriptions and posts.
seed pasted-description.txt 'Tracklist:\n\n[0:00] Tone Quintet - \303\234berture\n[6:39] Guest Choir \342\200\223 \303\207a glisse\n(13:48) Tone Quintet - Tre\nThanks for watching!\nhttps://example.invalid/watch?v=x\n'
seed pasted-shapes.txt '0:00 | Intro\n5. 16:23 Two\n05 - 17:23 - Three\n1) 18:00 Four\n#3 19:00 Five\n\342\200\242 20:00 Six\n\342\226\266 1:02:03 Seven\n1:05:00-1:07:30 Eight\n1:10:00:\tNine\n1:12:00\302\240Ten\n'
seed pasted-title-first.txt 'Live at 20:00\nIntro 0:00\nSong - 3:10\nFinale (7:45)\n12. Encore [9:30]\nTotal 11:02\n'
seed pasted-lengths.txt '00:00 Intro (3:21)\n03:21 Song (4:02)\n07:23 Finale (2:00)\n'
seed pasted-ambiguous.txt '0:00 A\nB 3:00\n5:00 C\n2021 Tour\n7:00 D 1:75\n'
seed pasted-slips.txt '0:00 A\n1:75 B\n1:5:00 C\n0:00:10junk D\n'
seed template-folders.txt '{artist}/{album}/{n} {title}\n0:00 ../x - ..\n0:10 a/b - /c\n'

# Many tracks: more than libcue keeps in one parse, and a long list.
{
  printf 'FILE "long.mp3" MP3\n'
  n=1
  while [ $n -le 120 ]; do
    printf '  TRACK %03d AUDIO\n    TITLE "Part %d"\n    INDEX 01 %02d:%02d:00\n' $n $n $((n / 2)) $((n % 2 * 30))
    n=$((n + 1))
  done
} >"$out/many-tracks.cue"
{
  n=0
  while [ $n -lt 300 ]; do
    printf '%d:%02d Part %d\n' $((n / 6)) $((n % 6 * 10)) $n
    n=$((n + 1))
  done
} >"$out/many-tracks.txt"

ls -l "$out"
