// Track lists: one track a line, as people write them by hand or paste them
// from a video's description or a forum post.
//
//   START [TITLE]            00:00 Intro
//   START - END [TITLE]      1:02:03 - 1:09:30 Finale
//   TITLE START              Finale 1:02:03
//
// and the other shapes a line may take (trackline.h): times in brackets,
// behind a track number, with separators. A track without an END plays
// until the next one starts (the last one to the end of the audio).
//
// A list is read as it is pasted: lines without a time (a "Tracklist:"
// header, a footer) are skipped and listed for a warning, blank lines and
// lines that start with # are skipped silently. The list's lines put their
// times in front of their titles or behind them, the way most of its lines
// do; a line that has it the other way round before the first track or
// behind the last is a header or a footer, one between the tracks is
// ambiguous and refused. Where every line has a time on both sides, the
// side whose times rise from line to line holds the starts ("0:00 Song
// (3:21)"). Where every track's title reads "Artist - Title",
// it is taken apart.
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
  std::string Title, Artist;  // UTF-8; the artist only where the list names one on every line
};

struct TSkippedLine {
  int32_t Line = 0;
  std::string Text;  // as written, UTF-8
};

struct TTrackList {
  std::vector<TListedTrack> Tracks;
  std::vector<TSkippedLine> Skipped;  // lines read as no track, for a warning
};

struct TTrackListOptions {
  bool SplitArtists = true;  // "Artist - Title" on every line: artist and title
};

// The list in a file, in any of the encodings TextLines takes. Throws
// EInputError with the line of a line whose time is almost one ("1:75") or
// that is ambiguous, ENoTrack when it lists nothing, and std::runtime_error
// when the file cannot be read.
TTrackList ReadTrackList(const std::string& FileName, const TTrackListOptions& Options = {});
// The same for a list's bytes; ListName names it in messages.
TTrackList ParseTrackList(const std::string& Text, const std::string& ListName, const TTrackListOptions& Options = {});
