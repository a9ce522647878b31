/*
 * Lays out the planned pieces as an aligned text table and returns it without printing. PlanTable
 * passes over the pieces once for the name column's width and again for the rows.
 */
#include "dryrun.h"

#include <algorithm>

#include "printable.h"
#include "timeparse.h"

namespace {

// Width on a terminal: UTF-8 continuation bytes take no column.
size_t Columns(const std::string& Text)
{
  // Counts code points: "é" is the bytes C3 A9, and A9 is skipped, which gives 1.
  return static_cast<size_t>(
      std::count_if(Text.begin(), Text.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

std::string Padded(const std::string& Text, size_t Width)
{
  // The comparison keeps the unsigned subtraction from wrapping; longer text stays whole.
  return Text + std::string(Width > Columns(Text) ? Width - Columns(Text) : 0, ' ');
}

}  // namespace

std::string PlanTable(const std::vector<TPlannedPiece>& Pieces, int32_t SampleRate)
{
  // 4 is the width of "File"; the 9 below is that of " (exists)" and has to change with it.
  size_t NameWidth = 4;
  for (const auto& Piece : Pieces)
    NameWidth = std::max(NameWidth, Columns(Printable(Piece.FileName)) + (Piece.NameTaken ? 9 : 0));
  // 11 fits H:MM:SS.mmm. The last piece's end stands for the longest time, which relies on pieces
  // in time order.
  const size_t TimeWidth =
      std::max<size_t>(11, FormatSamples(Pieces.empty() ? 0 : Pieces.back().End, SampleRate).size());
  const size_t NumberWidth = std::max<size_t>(1, std::to_string(Pieces.size()).size());
  std::string Table = Padded("#", NumberWidth) + "  " + Padded("Start", TimeWidth) + "  " + Padded("End", TimeWidth) +
                      "  " + Padded("Length", TimeWidth) + "  " + Padded("File", NameWidth) + "  Title\n";
  for (const auto& Piece : Pieces) {
    const std::string Name = Printable(Piece.FileName) + (Piece.NameTaken ? " (exists)" : "");
    std::string Line = Padded(std::to_string(Piece.Number), NumberWidth) + "  " +
                       Padded(FormatSamples(Piece.Start, SampleRate), TimeWidth) + "  " +
                       Padded(FormatSamples(Piece.End, SampleRate), TimeWidth) + "  " +
                       Padded(FormatSamples(Piece.End - Piece.Start, SampleRate), TimeWidth) + "  " +
                       Padded(Name, NameWidth) + "  " + Printable(Piece.Title);
    // A piece without a title would otherwise end in padding.
    while (!Line.empty() && Line.back() == ' ')
      Line.pop_back();
    Table += Line + "\n";
  }
  return Table;
}
