// Track lists: one track a line, as people write them by hand or paste them
// from a video's description.
//
//   START [TITLE]            00:00 Intro
//   START - END [TITLE]      1:02:03 - 1:09:30 Finale
//
// A track without an END plays until the next one starts (the last one to
// the end of the audio). A dash between START and the title is dropped
// ("0:00 - Intro"). Blank lines and lines that start with # are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "timeparse.h"

struct TListedTrack {
  int32_t Line = 0;
  TCutTime Start;
  std::optional<TCutTime> End;
  std::string Title;  // UTF-8
};

// The list in a file, in any of the encodings TextLines takes. Throws
// EInputError with the line of a line whose START (or END) is not a time,
// ENoTrack when it lists nothing, and std::runtime_error when the file
// cannot be read.
std::vector<TListedTrack> ReadTrackList(const std::string& FileName);
// The same for a list's bytes; ListName names it in messages.
std::vector<TListedTrack> ParseTrackList(const std::string& Text, const std::string& ListName);
