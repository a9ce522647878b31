// The playing time that an ID3v2 tag states: its TLEN frame (TLE in
// ID3v2.2), the length of the audio in milliseconds, as text. A piece that
// carries its source's tags states its own length there, not the source's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace trimbrook {

// Tags (ID3v2 tags one behind the other, as at the start of a file) with
// the length frame of each stating Milliseconds. Only that frame and the
// size of its tag change: every other byte stays as it is. A frame whose
// flags ask to be dropped when the audio changes is dropped. A tag without
// a length frame stays as it is, and so does one this code cannot read
// safely: another version than 2.2, 2.3 or 2.4, a compressed tag, a CRC
// over the frames, frames that do not fit in it, a size that is no
// sync-safe number. Anything behind the last tag stays as it is too.
std::vector<uint8_t> WithPlayingTime(std::span<const uint8_t> Tags, int64_t Milliseconds);

}  // namespace trimbrook
