/*
 * Turns a finished plan into the tracks to be listed, undoing what ApplyPregap did to the pieces,
 * and lifts a performer shared by all tracks to the album.
 */
#include "planwriting.h"

#include <algorithm>

TWrittenPlan WrittenPlanOf(const TSplitPlan& Plan)
{
  TWrittenPlan Written{Plan.Album.Title, Plan.Album.Performer, {}, false};
  const bool Own = Plan.Pregap && Plan.Pregap->Mode == TPregapMode::Own;
  for (size_t i = Own ? 1 : 0; i < Plan.Pieces.size(); ++i) {
    const TPiece& Piece = Plan.Pieces[i];
    Written.Tracks.push_back({Piece.Start, Piece.End, Piece.Title, Piece.Performer});
  }
  if (Written.Tracks.empty())
    return Written;
  // With --pregap first, piece 1 starts at 0; a pregap ending at 88200 puts its track back to
  // 88200.
  if (Plan.Pregap)
    Written.Tracks.front().Start = Plan.Pregap->End;
  else
    Written.LeavesOutStart = Written.Tracks.front().Start > 0;
  // One performer for all is the album's.
  const std::string& First = Written.Tracks.front().Performer;
  if (Written.Performer.empty() && std::all_of(Written.Tracks.begin(), Written.Tracks.end(),
                                               [&](const auto& Track) { return Track.Performer == First; }))
    Written.Performer = First;
  // Compare with Written.Performer, not First: clearing the first track empties First too.
  for (auto& Track : Written.Tracks)
    if (Track.Performer == Written.Performer)
      Track.Performer.clear();
  return Written;
}
