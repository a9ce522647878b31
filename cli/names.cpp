#include "names.h"

#include <filesystem>
#include <vector>

#include "filename.h"
#include "utf8.h"

using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

// Leaves room for ".mp3" and a temporary name's suffix within the 255 bytes
// most file systems allow.
constexpr size_t MaxBaseNameBytes = 200;

struct TPart {
  bool IsField = false;
  std::string Text;  // the literal text, or the field's name
};

std::vector<TPart> PartsOf(const std::string& Template)
{
  std::vector<TPart> Parts{{false, {}}};
  for (size_t i = 0; i < Template.size(); ++i) {
    if (Template[i] == '{') {
      const size_t Close = Template.find('}', i);
      if (Close == std::string::npos)
        throw ENameTemplate("The name template \"" + Template + "\" has a { without a }");
      Parts.push_back({true, Template.substr(i + 1, Close - i - 1)});
      Parts.push_back({false, {}});
      i = Close;
    } else {
      Parts.back().Text += Template[i];
    }
  }
  return Parts;  // literal, field, literal, ..., field, literal
}

const std::string* FieldValue(const std::string& Name, const TNameFields& Fields)
{
  if (Name == "n")
    return &Fields.Number;
  if (Name == "title")
    return &Fields.Title;
  if (Name == "artist")
    return &Fields.Artist;
  if (Name == "album")
    return &Fields.Album;
  if (Name == "source")
    return &Fields.Source;
  return nullptr;
}

std::string Expanded(const std::vector<TPart>& Parts, const TNameFields& Fields)
{
  if (Parts.size() == 1)
    return Parts.front().Text;  // no field at all
  std::string Name = Parts.front().Text;
  bool First = true;
  for (size_t i = 1; i + 1 < Parts.size(); i += 2) {
    const std::string& Value = *FieldValue(Parts[i].Text, Fields);
    if (Value.empty())
      continue;
    if (!First)
      Name += Parts[i - 1].Text;
    Name += Value;
    First = false;
  }
  return Name + Parts.back().Text;
}

// / and \ separate folders, : * ? " < > | are refused by Windows file
// systems, control characters by good sense (the C1 ones, U+0080 to U+009F,
// are told apart by Tidied).
bool Unfit(unsigned char C)
{
  return C < 0x20 || C == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(C)) != std::string_view::npos;
}

std::string Tidied(const std::string& Name)
{
  std::string Result;
  for (size_t i = 0; i < Name.size(); ++i) {
    if (IsC1Control(Name, i)) {
      Result += '_';
      ++i;
      continue;
    }
    const char C = Name[i];
    const bool Blank = C == ' ' || C == '\t';
    if (Blank && (Result.empty() || Result.back() == ' '))
      continue;
    Result += Blank ? ' ' : Unfit(static_cast<unsigned char>(C)) ? '_' : C;
  }
  if (Result.size() > MaxBaseNameBytes) {
    size_t Cut = MaxBaseNameBytes;
    while (Cut > 0 && (static_cast<unsigned char>(Result[Cut]) & 0xC0) == 0x80)
      --Cut;  // not inside a UTF-8 sequence
    Result.resize(Cut);
  }
  while (!Result.empty() && Result.back() == ' ')
    Result.pop_back();
  if (Result.empty() || Result.front() == '.')
    Result = "_" + Result;  // no hidden files, no "." or ".."
  return Result;
}

}  // namespace

void CheckNameTemplate(const std::string& Template)
{
  const auto Parts = PartsOf(Template);
  for (size_t i = 1; i < Parts.size(); i += 2)
    if (!FieldValue(Parts[i].Text, TNameFields{}))
      throw ENameTemplate("The name template \"" + Template + "\" has an unknown field {" + Parts[i].Text +
                          "} (known: {n} {title} {artist} {album} {source})");
}

std::string PieceFileName(const std::string& Template, const TNameFields& Fields)
{
  // Each folder of the template on its own: a / in a field's value is no
  // folder, and no part can climb out (".." becomes "_..").
  std::string Name;
  size_t Begin = 0;
  for (size_t Slash; (Slash = Template.find('/', Begin)) != std::string::npos; Begin = Slash + 1)
    Name += Tidied(Expanded(PartsOf(Template.substr(Begin, Slash - Begin)), Fields)) + "/";
  return Name + Tidied(Expanded(PartsOf(Template.substr(Begin)), Fields)) + ".mp3";
}

std::string PieceNumber(int64_t Number, int64_t Count)
{
  const std::string Digits = std::to_string(Number);
  const size_t Width = std::to_string(Count).size();
  return std::string(Width > Digits.size() ? Width - Digits.size() : 0, '0') + Digits;
}

std::string SourceBaseName(const std::string& FileName)
{
  return Utf8Name(NativePath(FileName).stem());
}
