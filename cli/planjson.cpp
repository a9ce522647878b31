/*
 * Builds one JSON object per planned piece and joins them into text with a line break after each,
 * so no pieces give an empty string. ordered_json keeps the keys in the order written here.
 */
#include "planjson.h"

#include <nlohmann/json.hpp>

#include "filename.h"
#include "infojson.h"

using nlohmann::ordered_json;
using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

// Dividing as double keeps the fraction: 66150 samples at 44100 Hz give 1.5.
double Seconds(int64_t Samples, int32_t SampleRate)
{
  return static_cast<double>(Samples) / SampleRate;
}

}  // namespace

std::string PlanJsonLines(const std::vector<TPlannedPiece>& Pieces, int32_t SampleRate, const std::string& Folder)
{
  std::string Lines;
  for (const auto& Piece : Pieces) {
    const ordered_json Object = {
        {"number", Piece.Number},
        {"start_sample", Piece.Start},
        {"end_sample", Piece.End},
        {"start", Seconds(Piece.Start, SampleRate)},
        {"end", Seconds(Piece.End, SampleRate)},
        {"duration", Seconds(Piece.End - Piece.Start, SampleRate)},
        {"file", Piece.FileName},
        {"path", Utf8Name(NativePath(Folder) / NativePath(Piece.FileName))},
        {"title", Piece.Title},
        {"exists", Piece.NameTaken},
    };
    Lines += JsonLine(Object) + "\n";
  }
  return Lines;
}
