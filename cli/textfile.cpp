#include "textfile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// Cue sheets and track lists are small; a bigger file is not one of them.
constexpr std::streamoff MaxTextSize = 16 * 1024 * 1024;

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& Text)
{
  const auto* Bytes = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t Size = Text.size();
  for (size_t i = 0; i < Size;) {
    const unsigned char Lead = Bytes[i];
    size_t Length;
    uint32_t Code;
    if (Lead < 0x80) {
      ++i;
      continue;
    }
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
      return false;
    }
    if (i + Length > Size)
      return false;
    for (size_t k = 1; k < Length; ++k) {
      if ((Bytes[i + k] & 0xC0) != 0x80)
        return false;
      Code = Code << 6 | (Bytes[i + k] & 0x3F);
    }
    if ((Length == 3 && (Code < 0x800 || (Code >= 0xD800 && Code <= 0xDFFF))) ||
        (Length == 4 && (Code < 0x10000 || Code > 0x10FFFF)))
      return false;
    i += Length;
  }
  return true;
}

std::string Latin1ToUtf8(const std::string& Text)
{
  std::string Utf8;
  Utf8.reserve(Text.size() * 2);
  for (const char C : Text) {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte < 0x80) {
      Utf8 += C;
    } else {
      Utf8 += static_cast<char>(0xC0 | Byte >> 6);
      Utf8 += static_cast<char>(0x80 | (Byte & 0x3F));
    }
  }
  return Utf8;
}

} // namespace

std::string TextToUtf8(std::string Bytes)
{
  if (Bytes.starts_with(Utf8Bom))
    Bytes.erase(0, Utf8Bom.size());
  return IsUtf8(Bytes) ? Bytes : Latin1ToUtf8(Bytes);
}

std::string ReadSmallFile(const std::string& FileName)
{
  std::ifstream File(FileName, std::ios::binary);
  if (!File)
    throw std::runtime_error("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  File.seekg(0, std::ios::end);
  if (File.tellg() > MaxTextSize)
    throw std::runtime_error("\"" + FileName + "\" is too big for a text of this kind");
  File.seekg(0);
  std::ostringstream Text;
  Text << File.rdbuf();
  if (File.bad())
    throw std::runtime_error("Cannot read file \"" + FileName + "\"");
  return Text.str();
}

std::vector<std::string> SplitLines(const std::string& Text)
{
  std::vector<std::string> Lines;
  size_t Begin = 0;
  while (Begin < Text.size()) {
    size_t End = Text.find('\n', Begin);
    if (End == std::string::npos)
      End = Text.size();
    std::string Line = Text.substr(Begin, End - Begin);
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    Lines.push_back(std::move(Line));
    Begin = End + 1;
  }
  return Lines;
}
