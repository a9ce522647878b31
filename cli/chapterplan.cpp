/*
 * Builds split pieces from chapters, one at a time and in list order, so that each piece ends
 * where the next begins. Add checks a chapter and clips it to the audio, JoinTo moves the end of
 * the piece before it, and Finish stretches the last piece to the end of the audio. Small
 * conflicts become notes, while those that leave no sensible order or start throw.
 */
#include "chapterplan.h"

#include <stdexcept>

#include "printable.h"

namespace {

std::string Named(const TChapter& Chapter)
{
  std::string Name = "chapter \"" + Printable(Chapter.Id) + "\"";
  if (!Chapter.Title.empty())
    Name += " (" + Printable(Chapter.Title) + ")";
  return Name;
}

// Keeps references to the file name, clock and notes, so these must outlive it. Finish moves the
// plan out and is therefore the last call.
class TChapterPlanner {
public:
  TChapterPlanner(const std::string& FileName, const TSourceClock& Clock, std::vector<std::string>& Notes)
      : FFileName(FileName), FClock(Clock), FNotes(Notes)
  {
  }

  void Add(const TChapter& Chapter, bool FromTable)
  {
    const int64_t Start = Samples(Chapter.StartMs);
    int64_t End = Samples(Chapter.EndMs);
    // Tested before the start is held against the audio's end, so an empty chapter past the end is
    // skipped rather than refused. It doesn't become FLast either, so its neighbours are joined as
    // if it weren't there.
    if (End <= Start) {
      Note(Named(Chapter) + " is empty (" + Time(Start) + " to " + Time(End) + "); skipped");
      return;
    }
    if (Start >= FClock.SampleCount)
      Refuse(Named(Chapter) + " starts at " + Time(Start) + ", at or past the end of the audio (" +
             Time(FClock.SampleCount) + ")");
    if (End > FClock.SampleCount) {
      // An end that is past the audio through millisecond rounding alone is clipped without a
      // note. At 44100 Hz, 100000 samples round to 2268 ms, which turns back into sample 100019:
      // 19 too many, yet nothing worth reporting.
      if (Chapter.EndMs > LengthMs())
        Note(Named(Chapter) + " ends at " + Time(End) + ", past the end of the audio; it ends with the audio");
      End = FClock.SampleCount;
    }
    // Must come before the push, as JoinTo changes or removes the piece that is last now.
    if (!FPlan.Pieces.empty())
      JoinTo(Chapter, Start, FromTable);
    FPlan.Pieces.push_back({Start, End, Chapter.Title, {}});
    FLast = Chapter;
  }

  TSplitPlan Finish()
  {
    // No pieces are left here when every chapter was skipped; the empty plan goes back for the
    // caller to refuse.
    if (!FPlan.Pieces.empty() && FPlan.Pieces.back().End < FClock.SampleCount) {
      Note("the audio after the last chapter (" + Time(FPlan.Pieces.back().End) + " to " + Time(FClock.SampleCount) +
           ") joins " + Named(FLast));
      FPlan.Pieces.back().End = FClock.SampleCount;
    }
    return std::move(FPlan);
  }

private:
  // The piece before ends where this chapter starts.
  void JoinTo(const TChapter& Chapter, int64_t Start, bool FromTable)
  {
    // Before is the piece of FLast, since Add sets both together. With a first chapter of 0 to 10
    // s, a second starting at 12 s stretches it to 12 s, and one starting at 8 s cuts it to 8 s.
    TPiece& Before = FPlan.Pieces.back();
    if (Start < Before.Start) {
      if (FromTable)
        Refuse(Named(Chapter) + " starts at " + Time(Start) + ", before " + Named(FLast) +
               ", which the table of contents puts in front of it (" + Time(Before.Start) + ")");
    }
    if (Start > Before.End)
      Note("the gap between " + Named(FLast) + " and " + Named(Chapter) + " (" + Time(Before.End) + " to " +
           Time(Start) + ") joins " + Named(FLast));
    else if (Start < Before.End)
      Note(Named(FLast) + " and " + Named(Chapter) + " overlap (" + Time(Start) + " to " + Time(Before.End) +
           "); the first now ends where the second starts");
    Before.End = Start;
    // Happens when both chapters start together: the earlier piece shrinks to nothing and is
    // dropped. The piece before it, if there is one, already ends at this same start, so no hole
    // opens.
    if (Before.End <= Before.Start) {
      Note(Named(FLast) + " is left empty by the chapter after it; skipped");
      FPlan.Pieces.pop_back();
    }
  }

  int64_t Samples(int64_t Milliseconds) const { return MillisecondsToSamples(Milliseconds, FClock.SampleRate); }
  int64_t LengthMs() const { return (FClock.SampleCount * 1000 + FClock.SampleRate / 2) / FClock.SampleRate; }
  std::string Time(int64_t Sample) const { return FormatSamples(Sample, FClock.SampleRate); }
  void Note(const std::string& Text) { FNotes.push_back(Text); }
  [[noreturn]] void Refuse(const std::string& Why) const
  {
    throw std::runtime_error("\"" + FFileName + "\": " + Why + "; nothing was written");
  }

  const std::string& FFileName;
  const TSourceClock& FClock;
  std::vector<std::string>& FNotes;
  TSplitPlan FPlan;
  TChapter FLast;
};

}  // namespace

int64_t MillisecondsToSamples(int64_t Milliseconds, int32_t Rate)
{
  // Adding half the divisor rounds to the nearest sample: at 44100 Hz, 5 ms is 220.5 samples and
  // gives 221.
  return (Milliseconds * Rate + 500) / 1000;
}

TSplitPlan PlanFromChapters(const TChapterList& List, const std::string& FileName, const TSourceClock& Clock,
                            std::vector<std::string>& Notes)
{
  if (List.Chapters.empty())
    throw std::runtime_error("\"" + FileName +
                             "\" has no chapters (no ID3v2 CHAP frame) to split at; nothing was written");
  TChapterPlanner Planner(FileName, Clock, Notes);
  for (const auto& Chapter : List.Chapters)
    Planner.Add(Chapter, List.FromTable);
  TSplitPlan Plan = Planner.Finish();
  if (Plan.Pieces.empty())
    throw std::runtime_error("\"" + FileName + "\": every chapter is empty; nothing was written");
  return Plan;
}
