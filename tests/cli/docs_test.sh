#!/bin/bash
# The cutter's manual page and bash completion: the page renders without a
# warning, and both know every command and option that the cutter's own
# --help names; the completion offers what goes where (MP3 files as
# sources, cue sheets after --cue, folders after --out, nothing for times).
#
#   docs_test.sh CUTTER MAN_PAGE COMPLETION
set -u
cutter=$1 page=$2 completion=$3
failed=0
fail() { echo "FAIL: $*"; failed=1; }

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page warns: $warnings"

# shellcheck source=/dev/null
source "$completion"
# What the completion offers for a command line ending where the cursor is,
# sorted, on one line. Words split as bash splits them (at blanks and ':').
offers() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"${line//:/ : }"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _trimbrook_cut
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# Every option of every command, as the cutter's --help lists them.
for command in info cut split chapters trim gain; do
  help_options=$("$cutter" "$command" --help | sed -n '/^Options:/,/^$/p' | grep -o -- '--[a-z0-9-]*' | sort -u)
  [ -n "$help_options" ] || fail "$command --help lists no options"
  completed=" $(offers "trimbrook-cut $command --") "
  section=$(sed -n "/^\.SS $command /,/^\.S[SH]/p" "$page")
  for option in $help_options; do
    [[ $completed == *" $option "* ]] || fail "the completion does not offer $option for $command"
    # The page writes --frames-only as \-\-frames\-only; --help it describes once for all.
    [ "$option" = --help ] || grep -qF -- "${option//-/\\-}" <<<"$section" ||
      fail "the manual page does not describe $option of $command"
  done
done
for command in info cut split chapters trim gain; do
  grep -q "^\.SS $command " "$page" || fail "the manual page has no section for $command"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir tracks
touch song.mp3 LOUD.MP3 album.cue notes.txt
check() { # command line, what it must offer
  local got
  got=$(offers "$1")
  [ "$got" = "$2" ] || fail "'$1' offers '$got', not '$2'"
}
check "trimbrook-cut " "--help --version chapters cut gain info split trim"
check "trimbrook-cut sp" "split"
check "trimbrook-cut --v" "--version"
check "trimbrook-cut split --c" "--chapters --count --cue --cue-out"
check "trimbrook-cut info " "LOUD.MP3 song.mp3 tracks"
check "trimbrook-cut split song.mp3 --cue " "album.cue tracks"
check "trimbrook-cut split song.mp3 --out " "tracks"
check "trimbrook-cut chapters song.mp3 --out " "LOUD.MP3 song.mp3 tracks"
check "trimbrook-cut split song.mp3 --pregap " "drop first own"
check "trimbrook-cut split song.mp3 --snap-to-silence --o" "--out --overwrite"
check "trimbrook-cut split song.mp3 --every " ""
check "trimbrook-cut split song.mp3 --every 10:" ""
check "trimbrook-cut split song.mp3 " ""
check "trimbrook-cut cut " "LOUD.MP3 song.mp3 tracks"
check "trimbrook-cut cut song.mp3 " ""
check "trimbrook-cut cut song.mp3 1:00 " ""
check "trimbrook-cut cut song.mp3 1:00 1:30.5 " "LOUD.MP3 album.cue notes.txt song.mp3 tracks"
check "trimbrook-cut cut --tags song.mp3 0:01:00 end " "LOUD.MP3 album.cue notes.txt song.mp3 tracks"
check "trimbrook-cut trim --out tracks --start 1 s" "song.mp3"
check "trimbrook-cut gain --st" "--steps"
check "trimbrook-cut gain --db 3 " "LOUD.MP3 song.mp3 tracks"
check "trimbrook-cut cut song.mp3 1:00 1:30 part.mp3 --fade-in " ""

[ "$failed" = 0 ] && echo "manual page and completion: passed"
exit "$failed"
