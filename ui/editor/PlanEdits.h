// The edits of a split plan that the track editor offers, on the plan's
// pieces alone: where their boundaries are, and moving, adding and removing
// them, merging and deleting pieces. Standard C++, so it is tested without
// a window. Every edit keeps the pieces in order, each at least one sample
// long and none overlapping another.
#pragma once

#include "splitplan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A piece as the editor marks it: the plan's piece, and the gain it is
// written with.
struct TMarkedPiece : TPiece {
  int32_t GainSteps = 0;  // of global_gain, 1.5 dB each; below 0 softer
};

// A plan's pieces, without gain, and back.
std::vector<TMarkedPiece> MarkedPieces(const std::vector<TPiece>& Pieces);
std::vector<TPiece> PlanPieces(const std::vector<TMarkedPiece>& Pieces);

// A place where a piece starts or ends; where two pieces meet, both.
struct TBoundary {
  int64_t Position = 0;
  int Ending = -1;    // the piece that ends here, or -1
  int Starting = -1;  // the piece that starts here, or -1
  bool operator==(const TBoundary&) const = default;
};

// In order of position.
std::vector<TBoundary> BoundariesOf(const std::vector<TMarkedPiece>& Pieces);

// The boundary nearest to Position, if there is one.
std::optional<size_t> NearestBoundary(const std::vector<TBoundary>& Boundaries, int64_t Position);

// Where boundary B may go: between its neighbours, keeping every piece at
// least a sample long, and within [0, SampleCount]. A piece's end may meet
// the next piece's start across a gap, and the two then share a boundary.
std::pair<int64_t, int64_t> BoundaryRoom(const std::vector<TBoundary>& Boundaries, size_t B, int64_t SampleCount);

// Moves boundary B to Position, held within its room; returns where it went.
int64_t MoveBoundary(std::vector<TMarkedPiece>& Pieces, size_t B, int64_t Position, int64_t SampleCount);

// The piece that plays sample Position, if one does.
std::optional<size_t> PieceAt(const std::vector<TMarkedPiece>& Pieces, int64_t Position);

// Splits the piece that plays Position into two that meet there; the new
// second piece has no title, and the first one's gain. Returns its index, or nothing where no piece
// plays Position or Position is a piece's first sample.
std::optional<size_t> SplitPieceAt(std::vector<TMarkedPiece>& Pieces, int64_t Position);

// Joins the pieces First to Last into one, with First's title and gain, that also
// plays whatever lay between them.
void MergePieces(std::vector<TMarkedPiece>& Pieces, size_t First, size_t Last);

// Removes boundary B where two pieces meet, joining them; false where only
// one piece has an edge there.
bool RemoveBoundary(std::vector<TMarkedPiece>& Pieces, size_t B);

// Takes the pieces First to Last out of the plan: their stretch is not
// written.
void DeletePieces(std::vector<TMarkedPiece>& Pieces, size_t First, size_t Last);

// Moves the boundaries to the middles of silences within Window of them,
// as the cutter's snapping does (SnapToSilences): how many of those inside
// the audio moved, of how many.
struct TSnapCount {
  size_t Moved = 0, Points = 0;
};
TSnapCount SnapBoundaries(std::vector<TMarkedPiece>& Pieces, const std::vector<TSilence>& Silences, int64_t Window,
                          const TSourceClock& Clock);
