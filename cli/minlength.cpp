/*
 * Repeatedly takes the first piece that is too short and merges it into a neighbour, searching
 * from the start again after each merge because the merged piece may still be too short.
 */
#include "minlength.h"

#include <algorithm>

#include "timeparse.h"

std::vector<std::string> JoinShortPieces(TSplitPlan& Plan, int64_t MinSamples, int32_t SampleRate)
{
  auto& Pieces = Plan.Pieces;
  std::vector<size_t> Numbers(Pieces.size());  // as the plan numbered them first
  for (size_t i = 0; i < Numbers.size(); ++i)
    Numbers[i] = i + 1;
  std::vector<std::string> Report;
  const auto Short = [&](const TPiece& Piece) { return Piece.End - Piece.Start < MinSamples; };
  for (auto Found = std::find_if(Pieces.begin(), Pieces.end(), Short); Found != Pieces.end() && Pieces.size() > 1;
       Found = std::find_if(Pieces.begin(), Pieces.end(), Short)) {
    const size_t At = static_cast<size_t>(Found - Pieces.begin());
    // With lengths 2, 3 and 10 and a minimum of 4, piece 1 joins piece 2, giving 5 and 10.
    const size_t Into = At == 0 ? 1 : At - 1;
    Report.push_back("Piece " + std::to_string(Numbers[At]) + " (" +
                     FormatSamples(Found->End - Found->Start, SampleRate) + " long) joins piece " +
                     std::to_string(Numbers[Into]) + ": it is shorter than --min-length " +
                     FormatSamples(MinSamples, SampleRate));
    Pieces[Into].Start = std::min(Pieces[Into].Start, Found->Start);
    Pieces[Into].End = std::max(Pieces[Into].End, Found->End);
    Pieces.erase(Found);
    // Numbers shrinks in step with Pieces, so later lines still name pieces by their first
    // numbers.
    Numbers.erase(Numbers.begin() + static_cast<std::ptrdiff_t>(At));
  }
  return Report;
}
