// The edits of the pieces: every edit keeps them in order, at least a
// sample long each and none overlapping another.
#include <gtest/gtest.h>

#include "PlanEdits.h"

namespace {

using TStretches = std::vector<std::pair<int64_t, int64_t>>;

// Each piece titled and louder by its start's hundreds.
std::vector<TMarkedPiece> Pieces(const TStretches& Stretches)
{
  std::vector<TMarkedPiece> Result;
  for (const auto& [Start, End] : Stretches)
    Result.push_back({{Start, End, "t" + std::to_string(Start), {}}, static_cast<int32_t>(Start / 100)});
  return Result;
}

TStretches Stretches(const std::vector<TMarkedPiece>& Pieces)
{
  TStretches Result;
  for (const TMarkedPiece& Piece : Pieces)
    Result.emplace_back(Piece.Start, Piece.End);
  return Result;
}

// Two pieces that meet at 100, a gap from 200 to 300, and a last piece.
const TStretches Plan = {{0, 100}, {100, 200}, {300, 400}};

}  // namespace

TEST(PlanEdits, PiecesThatMeetShareOneBoundary)
{
  EXPECT_EQ(BoundariesOf(Pieces(Plan)),
            (std::vector<TBoundary>{{0, -1, 0}, {100, 0, 1}, {200, 1, -1}, {300, -1, 2}, {400, 2, -1}}));
  const auto Boundaries = BoundariesOf(Pieces(Plan));
  EXPECT_EQ(NearestBoundary(Boundaries, 149), 1u);
  EXPECT_EQ(NearestBoundary(Boundaries, 151), 2u);
  EXPECT_EQ(NearestBoundary(Boundaries, 5000), 4u);
  EXPECT_EQ(NearestBoundary({}, 5), std::nullopt);
}

// A boundary stays a sample from the other edge of each piece it bounds,
// and may meet the next piece across a gap.
TEST(PlanEdits, BoundariesMoveWithinTheirRoom)
{
  struct TCase {
    size_t Boundary;
    int64_t To;
    int64_t Reached;
    TStretches After;
  } const Cases[] = {
      {1, 150, 150, {{0, 150}, {150, 200}, {300, 400}}},  {1, 0, 1, {{0, 1}, {1, 200}, {300, 400}}},
      {1, 500, 199, {{0, 199}, {199, 200}, {300, 400}}},  {0, -20, 0, {{0, 100}, {100, 200}, {300, 400}}},
      {2, 350, 300, {{0, 100}, {100, 300}, {300, 400}}},  {3, 150, 200, {{0, 100}, {100, 200}, {200, 400}}},
      {4, 1000, 450, {{0, 100}, {100, 200}, {300, 450}}},
  };
  for (const TCase& Case : Cases) {
    auto Edited = Pieces(Plan);
    EXPECT_EQ(MoveBoundary(Edited, Case.Boundary, Case.To, 450), Case.Reached) << Case.Boundary << " to " << Case.To;
    EXPECT_EQ(Stretches(Edited), Case.After) << Case.Boundary << " to " << Case.To;
  }
  // Moved onto each other across the gap, the two edges are one boundary.
  auto Met = Pieces(Plan);
  MoveBoundary(Met, 2, 300, 450);
  EXPECT_EQ(BoundariesOf(Met).size(), 4u);
}

TEST(PlanEdits, SplittingMergingRemovingAndDeleting)
{
  auto Edited = Pieces(Plan);
  EXPECT_EQ(SplitPieceAt(Edited, 50), 1u);
  EXPECT_EQ(Stretches(Edited), (TStretches{{0, 50}, {50, 100}, {100, 200}, {300, 400}}));
  EXPECT_EQ(Edited[0].Title, "t0");
  EXPECT_EQ(Edited[1].Title, "");
  EXPECT_EQ(Edited[1].GainSteps, Edited[0].GainSteps);
  // Nothing to split at a piece's first sample, in a gap or past the end.
  for (int64_t At : {50, 250, 400})
    EXPECT_EQ(SplitPieceAt(Edited, At), std::nullopt) << At;

  // Removing a boundary joins the pieces that meet there; an edge at a gap
  // is no boundary between two pieces.
  EXPECT_TRUE(RemoveBoundary(Edited, 1));
  EXPECT_EQ(Stretches(Edited), Stretches(Pieces(Plan)));
  EXPECT_FALSE(RemoveBoundary(Edited, 2));

  // Merging takes in the gap; deleting leaves a gap.
  MergePieces(Edited, 1, 2);
  EXPECT_EQ(Stretches(Edited), (TStretches{{0, 100}, {100, 400}}));
  EXPECT_EQ(Edited[1].Title, "t100");
  EXPECT_EQ(Edited[1].GainSteps, 1);
  DeletePieces(Edited, 0, 0);
  EXPECT_EQ(Stretches(Edited), (TStretches{{100, 400}}));
  EXPECT_EQ(PieceAt(Edited, 99), std::nullopt);
  EXPECT_EQ(PieceAt(Edited, 399), 0u);
}

// Snapping counts the boundaries inside the audio that moved: one in a
// silence goes to its middle, one at a silence's middle already stays, one
// with no silence near stays; titles and gains stay with their pieces.
TEST(PlanEdits, SnappingCountsTheBoundariesThatMoved)
{
  const TSourceClock Clock{1000, 450, [](double Seconds) { return static_cast<int64_t>(Seconds * 1000); }};
  const std::vector<TSilence> Silences{{90, 130}, {190, 210}, {380, 440}};
  auto Snapped = Pieces(Plan);
  const TSnapCount Count = SnapBoundaries(Snapped, Silences, 20, Clock);
  EXPECT_EQ(Count.Moved, 2u);
  EXPECT_EQ(Count.Points, 4u);
  EXPECT_EQ(Stretches(Snapped), (TStretches{{0, 110}, {110, 200}, {300, 410}}));
  EXPECT_EQ(Snapped[1].Title, "t100");
  EXPECT_EQ(Snapped[2].GainSteps, 3);
}
