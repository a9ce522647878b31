/*
 * Checks and builds UTF-8 by bit arithmetic on unsigned bytes. The sequence check decodes one code
 * point and compares it with the range its length allows. The whole-text check hops ahead by each
 * length returned, so it has to stop at a 0.
 */
#include "utf8.h"

#include <cstdint>

size_t Utf8SequenceLength(std::string_view Text, size_t At)
{
  const auto Byte = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
  // At must lie inside the text; only the bytes behind the lead are bounds-checked.
  const unsigned char Lead = Byte(At);
  if (Lead < 0x80)
    return 1;
  size_t Length;
  uint32_t Code;
  // C0 and C1 are left out: they could only begin overlong forms.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
    Code = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    Code = Lead & 0x0F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    Code = Lead & 0x07;
  } else {
    return 0;
  }
  if (At + Length > Text.size())
    return 0;
  for (size_t k = 1; k < Length; ++k) {
    if ((Byte(At + k) & 0xC0) != 0x80)
      return 0;
    Code = Code << 6 | (Byte(At + k) & 0x3F);
  }
  // E2 82 AC decodes to 0x20AC and passes; E0 80 80 decodes to 0 and is refused as overlong.
  if ((Length == 3 && (Code < 0x800 || (Code >= 0xD800 && Code <= 0xDFFF))) ||
      (Length == 4 && (Code < 0x10000 || Code > 0x10FFFF)))
    return 0;
  return Length;
}

bool IsUtf8(std::string_view Text)
{
  for (size_t i = 0; i < Text.size();) {
    const size_t Length = Utf8SequenceLength(Text, i);
    if (Length == 0)
      return false;
    i += Length;
  }
  return true;
}

void AppendUtf8(std::string& Text, char32_t CodePoint)
{
  const auto Add = [&](uint32_t Byte) { Text += static_cast<char>(Byte); };
  const auto Code = static_cast<uint32_t>(CodePoint);
  if (Code < 0x80) {
    Add(Code);
  } else if (Code < 0x800) {
    // U+00E9 becomes C3 A9.
    Add(0xC0 | Code >> 6);
    Add(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Add(0xE0 | Code >> 12);
    Add(0x80 | (Code >> 6 & 0x3F));
    Add(0x80 | (Code & 0x3F));
  } else {
    Add(0xF0 | Code >> 18);
    Add(0x80 | (Code >> 12 & 0x3F));
    Add(0x80 | (Code >> 6 & 0x3F));
    Add(0x80 | (Code & 0x3F));
  }
}

bool IsC1Control(std::string_view Text, size_t At)
{
  return At + 1 < Text.size() && static_cast<unsigned char>(Text[At]) == 0xC2 &&
         static_cast<unsigned char>(Text[At + 1]) >= 0x80 && static_cast<unsigned char>(Text[At + 1]) <= 0x9F;
}
