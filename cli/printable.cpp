/*
 * Walks the text one UTF-8 sequence at a time, copying what can be shown and escaping the rest,
 * line breaks and tabs included.
 */
#include "printable.h"

#include <cstdio>

#include "utf8.h"

namespace {

std::string Escape(const char* Format, unsigned Value)
{
  char Text[8];
  std::snprintf(Text, sizeof Text, Format, Value);
  return Text;
}

}  // namespace

std::string Printable(std::string_view Text)
{
  std::string Shown;
  Shown.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const auto Byte = static_cast<unsigned char>(Text[i]);
    const size_t Length = Utf8SequenceLength(Text, i);
    if (Length == 0 || Byte < 0x20 || Byte == 0x7F) {
      Shown += Escape("\\x%02x", Byte);
      ++i;
    } else if (IsC1Control(Text, i)) {
      // U+009B is the bytes C2 9B: the second byte equals the code point.
      Shown += Escape("\\u%04x", static_cast<unsigned char>(Text[i + 1]));
      i += 2;
    } else {
      Shown.append(Text.substr(i, Length));
      i += Length;
    }
  }
  return Shown;
}
