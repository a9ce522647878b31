/*
 * Applies the chosen pregap mode to a plan and records it in Plan.Pregap, from which the numbering
 * and the dry run's note are then worked out.
 */
#include "pregap.h"

#include "timeparse.h"

std::optional<TPregapMode> PregapModeOf(const std::string& Word)
{
  if (Word == "first")
    return TPregapMode::First;
  if (Word == "own")
    return TPregapMode::Own;
  if (Word == "drop")
    return TPregapMode::Drop;
  return std::nullopt;
}

void ApplyPregap(TSplitPlan& Plan, TPregapMode Mode)
{
  if (Plan.Pieces.empty() || Plan.Pieces.front().Start <= 0)
    return;
  const int64_t End = Plan.Pieces.front().Start;
  Plan.Pregap = TPregap{End, Mode};
  // Drop needs no step: the pieces already start at End.
  if (Mode == TPregapMode::First)
    Plan.Pieces.front().Start = 0;
  else if (Mode == TPregapMode::Own)
    Plan.Pieces.insert(Plan.Pieces.begin(), TPiece{0, End, {}, {}});
}

int64_t PieceNumberAt(const TSplitPlan& Plan, size_t Index)
{
  const bool Own = Plan.Pregap && Plan.Pregap->Mode == TPregapMode::Own;
  return static_cast<int64_t>(Index) + (Own ? 0 : 1);
}

// The last piece's number is the count: three tracks with an own pregap make four pieces, the last
// at index 3, numbered 3.
int64_t TrackCount(const TSplitPlan& Plan)
{
  return PieceNumberAt(Plan, Plan.Pieces.size() - 1);
}

std::string PregapNote(const TSplitPlan& Plan, int32_t SampleRate)
{
  if (!Plan.Pregap)
    return {};
  // The order has to match TPregapMode's values, which index this array.
  const char* What[] = {"joined to piece 1 (--pregap first)", "piece 0, a piece of its own (--pregap own)",
                        "left out (--pregap drop)"};
  return "Pregap " + FormatSamples(0, SampleRate) + " to " + FormatSamples(Plan.Pregap->End, SampleRate) +
         ", before track 1: " + What[static_cast<int>(Plan.Pregap->Mode)] + "\n";
}
