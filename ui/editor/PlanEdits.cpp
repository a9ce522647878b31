/*
 * Works out where a plan's boundaries lie and edits its pieces through them. Boundaries are not
 * stored: BoundariesOf builds the list from the pieces' edges, and moving, removing and snapping
 * each call it afresh, so a boundary's index holds just until the pieces next change. The pieces
 * must come in order and without overlap, since PieceAt searches them by halves and BoundariesOf
 * compares each start with the last end alone.
 */
#include "PlanEdits.h"

#include "silencesnap.h"

#include <algorithm>

std::vector<TMarkedPiece> MarkedPieces(const std::vector<TPiece>& Pieces)
{
  std::vector<TMarkedPiece> Marked;
  Marked.reserve(Pieces.size());
  for (const TPiece& Piece : Pieces)
    Marked.push_back({Piece, 0});
  return Marked;
}

std::vector<TPiece> PlanPieces(const std::vector<TMarkedPiece>& Pieces)
{
  // Copying through TPiece leaves GainSteps behind, so a caller that needs the gains must keep the
  // marked pieces.
  return {Pieces.begin(), Pieces.end()};
}

std::vector<TBoundary> BoundariesOf(const std::vector<TMarkedPiece>& Pieces)
{
  std::vector<TBoundary> Boundaries;
  // Pieces [0, 100), [100, 200) and [250, 300) give boundaries at 0, 100, 200, 250 and 300; the
  // one at 100 has Ending 0 and Starting 1, the others have one side at -1.
  for (size_t I = 0; I < Pieces.size(); ++I) {
    const int Piece = static_cast<int>(I);
    if (!Boundaries.empty() && Boundaries.back().Position == Pieces[I].Start)
      Boundaries.back().Starting = Piece;
    else
      Boundaries.push_back({Pieces[I].Start, -1, Piece});
    Boundaries.push_back({Pieces[I].End, Piece, -1});
  }
  return Boundaries;
}

std::optional<size_t> NearestBoundary(const std::vector<TBoundary>& Boundaries, int64_t Position)
{
  if (Boundaries.empty())
    return std::nullopt;
  const auto After = std::lower_bound(Boundaries.begin(), Boundaries.end(), Position,
                                      [](const TBoundary& B, int64_t At) { return B.Position < At; });
  if (After == Boundaries.begin())
    return 0;
  if (After == Boundaries.end())
    return Boundaries.size() - 1;
  const auto Before = After - 1;
  // A tie goes to the earlier boundary: between 100 and 200, position 150 gives the one at 100.
  const bool BeforeNearer = Position - Before->Position <= After->Position - Position;
  return static_cast<size_t>((BeforeNearer ? Before : After) - Boundaries.begin());
}

// B must be an index into Boundaries. With pieces [0, 100) and [100, 200), boundary 1 may go from
// 1 to 199.
std::pair<int64_t, int64_t> BoundaryRoom(const std::vector<TBoundary>& Boundaries, size_t B, int64_t SampleCount)
{
  const TBoundary& Here = Boundaries[B];
  int64_t Low = 0;
  int64_t High = SampleCount;
  if (B > 0) {
    const TBoundary& Before = Boundaries[B - 1];
    // A piece between the two keeps a sample; across a gap they may meet.
    Low = Before.Position + (Here.Ending >= 0 && Here.Ending == Before.Starting ? 1 : 0);
  }
  if (B + 1 < Boundaries.size()) {
    const TBoundary& After = Boundaries[B + 1];
    High = After.Position - (Here.Starting >= 0 && Here.Starting == After.Ending ? 1 : 0);
  }
  // MoveBoundary hands these to std::clamp, which needs Low to be no greater than High.
  return {Low, std::max(Low, High)};
}

int64_t MoveBoundary(std::vector<TMarkedPiece>& Pieces, size_t B, int64_t Position, int64_t SampleCount)
{
  const auto Boundaries = BoundariesOf(Pieces);
  const auto [Low, High] = BoundaryRoom(Boundaries, B, SampleCount);
  const int64_t To = std::clamp(Position, Low, High);
  // Where two pieces meet both edges move, so neither a gap nor an overlap opens between them.
  if (Boundaries[B].Ending >= 0)
    Pieces[static_cast<size_t>(Boundaries[B].Ending)].End = To;
  if (Boundaries[B].Starting >= 0)
    Pieces[static_cast<size_t>(Boundaries[B].Starting)].Start = To;
  return To;
}

std::optional<size_t> PieceAt(const std::vector<TMarkedPiece>& Pieces, int64_t Position)
{
  // Finds the first piece that starts after Position; the one before it is the sole candidate. End
  // is exclusive, so a position in a gap, or at the end of the last piece, has no piece.
  const auto After = std::upper_bound(Pieces.begin(), Pieces.end(), Position,
                                      [](int64_t At, const TMarkedPiece& Piece) { return At < Piece.Start; });
  if (After == Pieces.begin() || Position >= (After - 1)->End)
    return std::nullopt;
  return static_cast<size_t>(After - 1 - Pieces.begin());
}

std::optional<size_t> SplitPieceAt(std::vector<TMarkedPiece>& Pieces, int64_t Position)
{
  const auto Holder = PieceAt(Pieces, Position);
  if (!Holder || Pieces[*Holder].Start == Position)
    return std::nullopt;
  // Copied before the first half is cut short, so it keeps the old End: [0, 100) split at 40 gives
  // [0, 40) and [40, 100), and 1 is returned.
  TMarkedPiece Second = Pieces[*Holder];
  Second.Start = Position;
  Second.Title.clear();
  Second.Performer.clear();
  Pieces[*Holder].End = Position;
  Pieces.insert(Pieces.begin() + static_cast<std::ptrdiff_t>(*Holder + 1), Second);
  return *Holder + 1;
}

void MergePieces(std::vector<TMarkedPiece>& Pieces, size_t First, size_t Last)
{
  if (First >= Last || Last >= Pieces.size())
    return;
  // Last's end must be read before the erase, which takes that piece out.
  Pieces[First].End = Pieces[Last].End;
  Pieces.erase(Pieces.begin() + static_cast<std::ptrdiff_t>(First + 1),
               Pieces.begin() + static_cast<std::ptrdiff_t>(Last + 1));
}

bool RemoveBoundary(std::vector<TMarkedPiece>& Pieces, size_t B)
{
  const auto Boundaries = BoundariesOf(Pieces);
  if (B >= Boundaries.size() || Boundaries[B].Ending < 0 || Boundaries[B].Starting < 0)
    return false;
  MergePieces(Pieces, static_cast<size_t>(Boundaries[B].Ending), static_cast<size_t>(Boundaries[B].Starting));
  return true;
}

void DeletePieces(std::vector<TMarkedPiece>& Pieces, size_t First, size_t Last)
{
  if (First > Last || Last >= Pieces.size())
    return;
  // The neighbours keep their edges, so the stretch becomes a gap.
  Pieces.erase(Pieces.begin() + static_cast<std::ptrdiff_t>(First),
               Pieces.begin() + static_cast<std::ptrdiff_t>(Last + 1));
}

TSnapCount SnapBoundaries(std::vector<TMarkedPiece>& Pieces, const std::vector<TSilence>& Silences, int64_t Window,
                          const TSourceClock& Clock)
{
  TSplitPlan Plan;
  Plan.Pieces = PlanPieces(Pieces);
  SnapToSilences(Plan, Silences, Window, Clock);
  TSnapCount Count;
  // Counted while Pieces still holds the old edges, to compare with the snapped ones in Plan. The
  // audio's own start and end are left out of the count.
  for (const TBoundary& Boundary : BoundariesOf(Pieces)) {
    if (Boundary.Position <= 0 || Boundary.Position >= Clock.SampleCount)
      continue;
    ++Count.Points;
    // Where two pieces meet, the later one's start stands for both, so the point counts once.
    const auto Piece = static_cast<size_t>(Boundary.Starting >= 0 ? Boundary.Starting : Boundary.Ending);
    const int64_t Now = Boundary.Starting >= 0 ? Plan.Pieces[Piece].Start : Plan.Pieces[Piece].End;
    Count.Moved += Now != Boundary.Position ? 1 : 0;
  }
  // The count of pieces stays: only their edges move.
  for (size_t I = 0; I < Pieces.size(); ++I) {
    Pieces[I].Start = Plan.Pieces[I].Start;
    Pieces[I].End = Plan.Pieces[I].End;
  }
  return Count;
}
