#!/bin/sh
# Makes the sources that enginesmoke cuts, from the fixtures that
# tests/fixtures/make-fixtures.sh made:
#
#   make-inputs.sh FIXTURE_FOLDER OUTPUT_FOLDER
set -eu

Fixtures=${1:?usage: make-inputs.sh FIXTURE_FOLDER OUTPUT_FOLDER}
Out=${2:?usage: make-inputs.sh FIXTURE_FOLDER OUTPUT_FOLDER}
mkdir -p "$Out"

cp "$Fixtures/cbr_info_44k.mp3" "$Out/cbr.mp3"
cp "$Fixtures/vbr_stereo_44k.mp3" "$Out/vbr.mp3"
cp "$Fixtures/tags_both.mp3" "$Out/tags.mp3"
# A name in two scripts beyond ASCII, as UTF-8 on the disk.
cp "$Fixtures/cbr_48k.mp3" "$Out/Grüße, 東京.mp3"
printf 'These are words, not sound.\n' > "$Out/text.mp3"

# 100 frames, a hole to 4.5 GiB and an odd rest, then a whole file's frames
# and an ID3v1 tag: sparse, so it takes a few hundred kilobytes of disk.
Big="$Out/big.mp3"
head -c 41700 "$Fixtures/cbr_plain_44k.mp3" > "$Big"
truncate -s $(((9 << 29) + 12345)) "$Big"
cat "$Fixtures/cbr_plain_44k.mp3" >> "$Big"
printf 'TAG%125s' '' >> "$Big"
