// The plan of a split: which stretch of the source each piece plays, and
// what it is called, worked out and checked before anything is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audiolevels.h"  // TSilence
#include "cuesheet.h"
#include "timeparse.h"
#include "tracklist.h"

// What the plan needs of the source: its rate, its length and its own way
// of turning seconds into samples (TMp3Source::SampleAt).
struct TSourceClock {
  int32_t SampleRate = 0;
  int64_t SampleCount = 0;
  std::function<int64_t(double)> SampleAt;

  int64_t SampleOf(const TCutTime& Time) const { return Time.ToEnd ? SampleCount : SampleAt(Time.Seconds); }
};

struct TPiece {
  int64_t Start = 0, End = 0;    // the source's samples [Start, End)
  std::string Title, Performer;  // UTF-8, empty where unknown
};

struct TAlbum {
  std::string Title, Performer, Date, Genre, Comment;
};

// What becomes of the audio before the first track of a sheet, a list or
// the chapters (the pregap of track 1): see pregap.h.
enum class TPregapMode { First, Own, Drop };

struct TPregap {
  int64_t End = 0;  // the audio [0, End)
  TPregapMode Mode = TPregapMode::First;
};

struct TSplitPlan {
  TAlbum Album;
  std::vector<TPiece> Pieces;     // in order, none overlapping another
  std::optional<TPregap> Pregap;  // with Own, Pieces.front() is the pregap, numbered 0
};

// Each track from its INDEX 01 to the next track's INDEX 01 (so a pregap
// plays at the end of the track before), the last to the end of the audio;
// the audio before the first INDEX 01 is left for ApplyPregap (pregap.h).
// Throws EInputError at the line of a track that starts at or past the end
// of the audio or not after the track before it.
TSplitPlan PlanFromCueSheet(const TCueSheet& Sheet, const std::string& SheetName, const TSourceClock& Clock);

// Each track from its START to its END, or else to the next one's START,
// the last to the end of the audio, each with its artist. Throws EInputError at the line of a time
// past the end of the audio or a track that starts before the one before it
// ends.
TSplitPlan PlanFromTrackList(const std::vector<TListedTrack>& Tracks, const std::string& ListName,
                             const TSourceClock& Clock);

// Pieces of PieceSamples each; the last one is what is left.
TSplitPlan PlanEveryPiece(int64_t PieceSamples, const TSourceClock& Clock);

// Count pieces of equal length; the last one also takes what is left.
TSplitPlan PlanPieceCount(int64_t Count, const TSourceClock& Clock);

// The silences found in levels that decoded DecodedSamples samples, on the
// source's own count: the decoder's count can differ from the analysis' by
// a few samples at the end, and a silence that reaches the end of the
// levels reaches the end of the audio.
std::vector<TSilence> SilencesOnClock(std::vector<TSilence> Silences, int64_t DecodedSamples,
                                      const TSourceClock& Clock);

// How a split at silences treats them.
struct TSilenceCut {
  bool Trim = false;  // leave the silence at both ends of every piece out
  int64_t Keep = 0;   // of each silence left out, keep up to this many samples on the pieces' ends
};

// Cut in the middle of each silence inside the audio; silences at the start
// or the end of the audio are no cut points. With Cut.Trim each piece
// leaves out the silence at both of its ends instead, but for Cut.Keep
// samples of it at each end (half of a silence that is shorter than twice
// that).
TSplitPlan PlanAtSilences(const std::vector<TSilence>& Silences, const TSilenceCut& Cut, const TSourceClock& Clock);

// The Count longest of the silences inside the audio (the earlier of two
// alike), in the order of the audio, with those at its start and end.
std::vector<TSilence> LongestSilences(const std::vector<TSilence>& Silences, size_t Count, const TSourceClock& Clock);
