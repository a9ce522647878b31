#include "tracklist.h"

#include <stdexcept>

#include "inputerror.h"
#include "textfile.h"

namespace {

constexpr const char* Blanks = " \t";

std::string Trimmed(const std::string& Text)
{
  const size_t Begin = Text.find_first_not_of(Blanks);
  if (Begin == std::string::npos)
    return {};
  return Text.substr(Begin, Text.find_last_not_of(Blanks) + 1 - Begin);
}

// The first word of Text, and the rest without the blanks in front.
std::pair<std::string, std::string> FirstWord(const std::string& Text)
{
  const size_t End = Text.find_first_of(Blanks);
  if (End == std::string::npos)
    return {Text, {}};
  return {Text.substr(0, End), Trimmed(Text.substr(End))};
}

bool IsDash(const std::string& Word)
{
  return Word == "-" || Word == "\u2013" || Word == "\u2014";  // -, en dash, em dash
}

TListedTrack ParseLine(const std::string& Line, int32_t Number, const std::string& ListName)
{
  TListedTrack Track;
  Track.Line = Number;
  auto [StartText, Rest] = FirstWord(Line);
  const auto Start = TryParseCutTime(StartText);
  if (!Start || Start->ToEnd)
    throw EInputError(ListName, Number, "'" + StartText + "' is not a start time (H:MM:SS.mmm, M:SS or seconds)");
  Track.Start = *Start;
  auto [Word, AfterWord] = FirstWord(Rest);
  if (IsDash(Word)) {
    auto [EndText, Title] = FirstWord(AfterWord);
    if (const auto End = TryParseCutTime(EndText)) {
      Track.End = *End;
      Rest = Title;
    } else {
      Rest = AfterWord;
    }
  }
  Track.Title = Rest;
  return Track;
}

}  // namespace

std::vector<TListedTrack> ParseTrackList(const std::string& Text, const std::string& ListName)
{
  std::vector<TListedTrack> Tracks;
  const auto Lines = TextLines(Text, ListName);
  for (size_t i = 0; i < Lines.size(); ++i) {
    const std::string Line = Trimmed(Lines[i]);
    if (Line.empty() || Line.front() == '#')
      continue;
    Tracks.push_back(ParseLine(Line, static_cast<int32_t>(i + 1), ListName));
  }
  if (Tracks.empty())
    throw ENoTrack("\"" + ListName + "\" lists no track");
  return Tracks;
}

std::vector<TListedTrack> ReadTrackList(const std::string& FileName)
{
  return ParseTrackList(ReadSmallFile(FileName), FileName);
}
