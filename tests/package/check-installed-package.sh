#!/bin/sh
# The Debian package once installed (apt-get install ./trimbrook_*.deb):
# everything in place under /usr and working from there. The cutter says
# its version and reads a file as JSON that fits the installed schema, its
# manual page and completion are found the usual ways, the launcher and
# the AppStream metadata are valid, and the window, started on a virtual
# X display, works and opens the file its launcher passes it
# (tests/ui/e2e_installed.sh).
#
#   check-installed-package.sh
set -eu
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*"; exit 1; }

dpkg -s trimbrook | grep -q '^Depends:.*libmpg123-0' || fail "the package's Depends lack the linked libraries"
! dpkg -L trimbrook | grep -q -e '^/usr/include' -e '\.a$' || fail "the package holds the engine's development files"
[ "$(command -v trimbrook-cut)" = /usr/bin/trimbrook-cut ] || fail "trimbrook-cut is not /usr/bin/trimbrook-cut"
[ "$(command -v trimbrook)" = /usr/bin/trimbrook ] || fail "trimbrook is not /usr/bin/trimbrook"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trimbrook-cut --version | tee "$work/version"
grep -q '^trimbrook-cut [0-9]' "$work/version" || fail "--version names no version"

ffmpeg -v error -f lavfi -i sine=frequency=440:duration=3 -ac 2 -ar 44100 -f wav - |
  lame --quiet -b 128 - "$work/song.mp3"
trimbrook-cut info --json "$work/song.mp3" | tee "$work/info.json"
python3 - "$work/info.json" /usr/share/trimbrook/schema/info.schema.json <<'PYTHON' || fail "info --json does not fit the schema"
import json, sys, jsonschema
with open(sys.argv[2]) as schema:
    check = jsonschema.Draft202012Validator(json.load(schema))
with open(sys.argv[1]) as lines:
    for line in lines:
        info = json.loads(line)
        check.validate(info)
        assert info["duration"] == 3.0, info["duration"]
PYTHON

[ "$(man -w trimbrook-cut)" = /usr/share/man/man1/trimbrook-cut.1 ] || fail "man does not find the page"
man trimbrook-cut 2>/dev/null | grep -q 'EXIT STATUS' || fail "the manual page does not read"
# The loader answers 124 when it has loaded a completion: bash is to try again.
bash -c '. /usr/share/bash-completion/bash_completion; _completion_loader trimbrook-cut; complete -p trimbrook-cut' |
  grep -q _trimbrook_cut || fail "bash-completion does not load the completion"

desktop-file-validate /usr/share/applications/trimbrook.desktop
appstreamcli validate --no-net /usr/share/metainfo/example.varnholt.trimbrook.metainfo.xml

sh tests/ui/e2e_installed.sh --prefix /usr
echo "installed package: passed"
