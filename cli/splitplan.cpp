/*
 * Builds split plans from a cue sheet, a track list, a fixed length, a piece count or silences,
 * all in samples of the source's clock. A piece runs from its start up to, but not including, its
 * end. Listed input is checked entry by entry, and an error names the list and its line. For
 * silences the path is SilencesOnClock first, then LongestSilences if only some cuts are wanted,
 * then PlanAtSilences, which relies on their ascending order.
 */
#include "splitplan.h"

#include <algorithm>
#include <stdexcept>

#include "inputerror.h"

namespace {

std::string TimeOf(int64_t Sample, const TSourceClock& Clock)
{
  return FormatSamples(Sample, Clock.SampleRate);
}

std::string EndOfAudio(const TSourceClock& Clock)
{
  return "the end of the audio (" + TimeOf(Clock.SampleCount, Clock) + ")";
}

}  // namespace

TSplitPlan PlanFromCueSheet(const TCueSheet& Sheet, const std::string& SheetName, const TSourceClock& Clock)
{
  TSplitPlan Plan;
  Plan.Album = {Sheet.Title, Sheet.Performer, Sheet.Date, Sheet.Genre, Sheet.Comment};
  for (size_t i = 0; i < Sheet.Tracks.size(); ++i) {
    const auto& Track = Sheet.Tracks[i];
    const int64_t Start = CueFramesToSamples(Track.Start, Clock.SampleRate);
    const std::string Name = "track " + std::to_string(Track.Number);
    if (Start >= Clock.SampleCount)
      throw EInputError(SheetName, Track.Line,
                        Name + " starts at " + TimeOf(Start, Clock) + ", at or past " + EndOfAudio(Clock));
    // Starts must strictly rise, or closing the piece before at this start would leave it empty or
    // backwards.
    if (!Plan.Pieces.empty() && Start <= Plan.Pieces.back().Start)
      throw EInputError(SheetName, Track.Line,
                        Name + " starts at " + TimeOf(Start, Clock) + ", not after the track before it (" +
                            TimeOf(Plan.Pieces.back().Start, Clock) + ")");
    if (!Plan.Pieces.empty())
      Plan.Pieces.back().End = Start;
    // Each track runs to the end of the audio until the next one closes it, so the last needs no
    // special case. Audio ahead of the first track belongs to no piece.
    Plan.Pieces.push_back(
        {Start, Clock.SampleCount, Track.Title, Track.Performer.empty() ? Sheet.Performer : Track.Performer});
  }
  return Plan;
}

// Like the cue sheet plan, but a track may have an end of its own, which can leave a gap before
// the next. Starts of 0 and 500 with an end of 400 on the first give 0 to 400 and 500 to the end;
// without that end the first runs to 500.
TSplitPlan PlanFromTrackList(const std::vector<TListedTrack>& Tracks, const std::string& ListName,
                             const TSourceClock& Clock)
{
  TSplitPlan Plan;
  bool EndGiven = false;  // whether the piece before has an END of its own
  for (const auto& Track : Tracks) {
    const int64_t Start = Clock.SampleOf(Track.Start);
    if (Start >= Clock.SampleCount)
      throw EInputError(ListName, Track.Line,
                        "starts at " + TimeOf(Start, Clock) + ", at or past " + EndOfAudio(Clock));
    if (!Plan.Pieces.empty()) {
      auto& Before = Plan.Pieces.back();
      if (Start <= Before.Start)
        throw EInputError(ListName, Track.Line,
                          "starts at " + TimeOf(Start, Clock) + ", not after the track above it (" +
                              TimeOf(Before.Start, Clock) + ")");
      // Only a given end can clash with this start; an open one still holds the end of the audio
      // and is moved here just below.
      if (EndGiven && Start < Before.End)
        throw EInputError(ListName, Track.Line,
                          "starts at " + TimeOf(Start, Clock) + ", before the track above it ends (" +
                              TimeOf(Before.End, Clock) + ")");
      if (!EndGiven)
        Before.End = Start;
    }
    int64_t End = Clock.SampleCount;
    if (Track.End) {
      End = Clock.SampleOf(*Track.End);
      if (End > Clock.SampleCount)
        throw EInputError(ListName, Track.Line, "ends at " + TimeOf(End, Clock) + ", past " + EndOfAudio(Clock));
      if (End <= Start)
        throw EInputError(ListName, Track.Line,
                          "ends at " + TimeOf(End, Clock) + ", not after its start (" + TimeOf(Start, Clock) + ")");
    }
    // Set after the checks above have used the value of the track before.
    EndGiven = Track.End.has_value();
    Plan.Pieces.push_back({Start, End, Track.Title, Track.Artist});
  }
  return Plan;
}

TSplitPlan PlanEveryPiece(int64_t PieceSamples, const TSourceClock& Clock)
{
  // A length of 0 would keep the loop below from ever advancing.
  if (PieceSamples <= 0)
    throw std::invalid_argument("The length of a piece must be more than nothing");
  TSplitPlan Plan;
  // The last piece takes what is left: 250 samples in pieces of 100 give 100, 100 and 50.
  for (int64_t Start = 0; Start < Clock.SampleCount; Start += PieceSamples)
    Plan.Pieces.push_back({Start, std::min(Clock.SampleCount, Start + PieceSamples), {}, {}});
  return Plan;
}

TSplitPlan PlanPieceCount(int64_t Count, const TSourceClock& Clock)
{
  // With at most one piece per sample, Length is at least 1 and no piece is empty.
  if (Count < 1 || Count > Clock.SampleCount)
    throw std::invalid_argument("The audio cannot be split into " + std::to_string(Count) + " pieces");
  const int64_t Length = Clock.SampleCount / Count;
  TSplitPlan Plan;
  // The last piece also takes the remainder of the division: 10 samples in 3 pieces give 3, 3 and
  // 4.
  for (int64_t i = 0; i < Count; ++i)
    Plan.Pieces.push_back({i * Length, i + 1 == Count ? Clock.SampleCount : (i + 1) * Length, {}, {}});
  return Plan;
}

std::vector<TSilence> SilencesOnClock(std::vector<TSilence> Silences, int64_t DecodedSamples, const TSourceClock& Clock)
{
  for (auto& Silence : Silences) {
    Silence.Start = std::min(Silence.Start, Clock.SampleCount);
    // The decoded count may differ from the clock's. A silence reaching the decoded end is
    // stretched to the clock's end, so later steps see it as the closing one: with 990 decoded of
    // 1000, 900 to 990 becomes 900 to 1000.
    Silence.End = Silence.End >= DecodedSamples ? Clock.SampleCount : std::min(Silence.End, Clock.SampleCount);
  }
  return Silences;
}

// Each inner silence closes one piece and opens the next, while one at either edge only moves the
// outer bounds, and only when trimming. In 1000 samples, a silence from 400 to 600 cuts at 500;
// with Trim and Keep 30 the pieces are 0 to 430 and 570 to 1000.
TSplitPlan PlanAtSilences(const std::vector<TSilence>& Silences, const TSilenceCut& Cut, const TSourceClock& Clock)
{
  int64_t Start = 0;
  int64_t Last = Clock.SampleCount;
  TSplitPlan Plan;
  for (const auto& Silence : Silences) {
    const int64_t Length = Silence.End - Silence.Start;
    if (Silence.Start <= 0) {
      Start = Cut.Trim ? Silence.End - std::min(Cut.Keep, Length) : 0;
    } else if (Silence.End >= Clock.SampleCount) {
      Last = Cut.Trim ? Silence.Start + std::min(Cut.Keep, Length) : Clock.SampleCount;
    } else {
      const int64_t Middle = Silence.Start + Length / 2;
      // At most half the silence is kept on each side, so two neighbouring pieces can meet in its
      // middle but not overlap.
      const int64_t Kept = std::min(Cut.Keep, Length / 2);
      Plan.Pieces.push_back({Start, Cut.Trim ? Silence.Start + Kept : Middle, {}, {}});
      Start = Cut.Trim ? Silence.End - Kept : Middle;
    }
  }
  // Trimming with Keep 0 leaves nothing of audio that is one single silence, and the plan is then
  // empty.
  if (Start < Last)
    Plan.Pieces.push_back({Start, Last, {}, {}});
  return Plan;
}

std::vector<TSilence> LongestSilences(const std::vector<TSilence>& Silences, size_t Count, const TSourceClock& Clock)
{
  std::vector<size_t> Inner;
  for (size_t i = 0; i < Silences.size(); ++i)
    if (Silences[i].Start > 0 && Silences[i].End < Clock.SampleCount)
      Inner.push_back(i);
  // Longest first; the stable sort lets the earlier of two equally long silences win.
  std::stable_sort(Inner.begin(), Inner.end(), [&](size_t A, size_t B) {
    return Silences[A].End - Silences[A].Start > Silences[B].End - Silences[B].Start;
  });
  Inner.resize(std::min(Count, Inner.size()));
  std::vector<TSilence> Longest;
  // This second pass restores the source order that PlanAtSilences needs. Silences at the edges
  // stay and do not count: inner lengths 5, 9 and 7 with Count 2 leave 9 and 7, besides any at the
  // edges.
  for (size_t i = 0; i < Silences.size(); ++i)
    if (std::find(Inner.begin(), Inner.end(), i) != Inner.end() || Silences[i].Start <= 0 ||
        Silences[i].End >= Clock.SampleCount)
      Longest.push_back(Silences[i]);
  return Longest;
}
