// What a gain leaves in a file's first ID3v2 tag (TagLib), as TXXX frames:
//
//   TRIMBROOK_GAIN_STEPS    the steps applied to the audio so far, summed over
//                           runs ("+3", "-2"); gone once they sum to 0
//   TRIMBROOK_GAIN_CLAMPED  granules clamped on the way, summed; gone with the
//                           steps (absent: none)
//   REPLAYGAIN_TRACK_GAIN, REPLAYGAIN_TRACK_PEAK, REPLAYGAIN_ALBUM_GAIN,
//   REPLAYGAIN_ALBUM_PEAK   "-3.21 dB" and "0.987654": for players that apply
//                           the gain themselves
//
// A gain of the audio moves ReplayGain values already in the tag with it, so
// that players go on reaching the same loudness.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TGainRecord {
  int32_t Steps = 0;
  int64_t Clamped = 0;
};

// What the file's first ID3v2 tag records; nothing where it has none. Throws
// std::runtime_error when the file cannot be read.
TGainRecord ReadGainRecord(const std::string& File);

struct TReplayGainValues {
  double GainDb = 0;  // what a player adds to reach the reference loudness
  double Peak = 0;    // the sample peak, 1 at full scale
};

struct TTagChange {
  int32_t Steps = 0;    // applied to the audio now: added to the record, ReplayGain values moved by it
  int64_t Clamped = 0;  // granules it clamped
  bool Undo = false;    // the record goes, as the gain it recorded does
  std::optional<TReplayGainValues> Track, Album;  // written as they are
};

// The file's first ID3v2 tag (a new one where it has none) with Change made,
// in the tag's own version (2.3 or 2.4; 2.4 for one of 2.2); empty when the
// file had no tag and the new one holds nothing.
std::vector<uint8_t> RenderGainTag(const std::string& File, const TTagChange& Change);
