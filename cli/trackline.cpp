/*
 * Reads one line of a pasted track list and finds the time in it, in front of the title or behind
 * it. The line is cut into words that remember their place; TLineReader tries the last word as a
 * time, then the first one behind any bullet and track number. Both readings may succeed, and the
 * result then carries both. When neither does, a word that was plainly meant as a time is handed
 * back as the bad one.
 */
#include "trackline.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view NoBreakSpace = "\u00a0";

// The offsets let a title be cut from the line itself, with the spacing between its words kept.
struct TWord {
  size_t Begin = 0, End = 0;  // in the line
  std::string_view Text;
};

// Gives the length in bytes of the blank at At, or 0 where there is none; a no-break space takes
// two bytes. At must lie inside the line.
size_t BlankAt(std::string_view Line, size_t At)
{
  if (Line[At] == ' ' || Line[At] == '\t')
    return 1;
  return Line.substr(At).starts_with(NoBreakSpace) ? NoBreakSpace.size() : 0;
}

std::vector<TWord> WordsOf(std::string_view Line)
{
  std::vector<TWord> Words;
  size_t At = 0;
  while (At < Line.size()) {
    if (const size_t Blank = BlankAt(Line, At)) {
      At += Blank;
      continue;
    }
    const size_t Begin = At;
    // Going byte by byte is enough: the no-break space begins with a UTF-8 lead byte, so it cannot
    // match in the middle of another character.
    while (At < Line.size() && BlankAt(Line, At) == 0)
      ++At;
    Words.push_back({Begin, At, Line.substr(Begin, At - Begin)});
  }
  return Words;
}

template <size_t N>
bool IsOneOf(std::string_view Word, const std::string_view (&Words)[N])
{
  return std::find(std::begin(Words), std::end(Words), Word) != std::end(Words);
}

constexpr std::string_view Dashes[] = {"-", "\u2013", "\u2014"};  // -, en dash, em dash
constexpr std::string_view Separators[] = {"-", "\u2013", "\u2014", "|", ":", "~", "\u2022", "\u00b7", "\u00bb", ">"};
constexpr std::string_view Bullets[] = {"-",      "*",      "\u2022", "\u00b7", "\u25b6",
                                        "\u25ba", "\u25b8", "\u2192", "\u00bb", ">"};

bool IsDash(std::string_view Word)
{
  return IsOneOf(Word, Dashes);
}

bool IsDigit(char C)
{
  return C >= '0' && C <= '9';
}

// 5.  05  1)  #3  12:  -- the number of a track, not a time.
bool IsTrackNumber(std::string_view Word)
{
  if (Word.starts_with('#'))
    Word.remove_prefix(1);
  if (!Word.empty() && (Word.back() == '.' || Word.back() == ')' || Word.back() == ':'))
    Word.remove_suffix(1);
  // Up to four digits pass, so a year like "1999" passes too; callers need more evidence before
  // they skip the word.
  return !Word.empty() && Word.size() <= 4 && std::all_of(Word.begin(), Word.end(), IsDigit);
}

// The same with a mark behind it: a word that can only be a number.
bool IsMarkedTrackNumber(std::string_view Word)
{
  return IsTrackNumber(Word) && (Word.starts_with('#') || Word.back() == '.' || Word.back() == ')');
}

// The word without brackets around it ([6:39], (6:39), 【6:39】) and
// without the punctuation a pasted time may carry behind it (6:39: 6:39,).
std::string_view Unbracketed(std::string_view Word)
{
  const std::pair<std::string_view, std::string_view> Brackets[] = {
      {"[", "]"}, {"(", ")"}, {"{", "}"}, {"<", ">"}, {"\u3010", "\u3011"}};
  for (const auto& [Open, Close] : Brackets)
    if (Word.size() > Open.size() + Close.size() && Word.starts_with(Open) && Word.ends_with(Close))
      return Word.substr(Open.size(), Word.size() - Open.size() - Close.size());
  // Stripped only while a colon is left in the word: "6:39." becomes "6:39", but "12." and "Song,"
  // stay whole.
  while (!Word.empty() && std::string_view(":,;.-").find(Word.back()) != std::string_view::npos &&
         Word.find(':') != std::string_view::npos)
    Word.remove_suffix(1);
  return Word;
}

// The colon is required so that plain numbers and "end", which TryParseCutTime accepts, are not
// taken for times in the middle of a title.
std::optional<TCutTime> ColonTime(std::string_view Text)
{
  if (Text.find(':') == std::string_view::npos)
    return std::nullopt;
  const auto Time = TryParseCutTime(Text);
  if (!Time || Time->ToEnd)
    return std::nullopt;
  return Time;
}

std::optional<TCutTime> BareSeconds(std::string_view Text)
{
  if (Text.find(':') != std::string_view::npos || Text.empty() || !IsDigit(Text.front()))
    return std::nullopt;
  const auto Time = TryParseCutTime(Text);
  if (!Time || Time->ToEnd)
    return std::nullopt;
  return Time;
}

// A digit, a colon and a digit: meant as a time, whether or not it is one.
bool LooksLikeTime(std::string_view Word)
{
  for (size_t i = 1; i + 1 < Word.size(); ++i)
    if (Word[i] == ':' && IsDigit(Word[i - 1]) && IsDigit(Word[i + 1]))
      return true;
  return false;
}

// 0:00-3:30, 0:00–3:30: a range in one word.
std::optional<std::pair<TCutTime, TCutTime>> GluedRange(std::string_view Word)
{
  Word = Unbracketed(Word);
  for (const auto Dash : Dashes) {
    const size_t At = Word.find(Dash);
    if (At == std::string_view::npos || At == 0)
      continue;
    // Both halves need a colon: "0:00-3:30" is a range from 0 to 210 seconds, while "1999-2004" is
    // none.
    const auto Start = ColonTime(Word.substr(0, At));
    const auto End = ColonTime(Word.substr(At + Dash.size()));
    if (Start && End)
      return std::make_pair(*Start, *End);
  }
  return std::nullopt;
}

std::string Trimmed(std::string_view Text)
{
  size_t Begin = 0, End = Text.size();
  while (Begin < End && (BlankAt(Text, Begin) != 0))
    Begin += BlankAt(Text, Begin);
  // Seen from the end, a no-break space shows only as a pair of bytes, so two are compared and two
  // removed; the size check keeps that from reaching before Begin.
  while (End > Begin && (Text[End - 1] == ' ' || Text[End - 1] == '\t' ||
                         (End - Begin >= 2 && Text.substr(End - 2, 2) == NoBreakSpace)))
    End -= Text[End - 1] == ' ' || Text[End - 1] == '\t' ? 1 : 2;
  return std::string(Text.substr(Begin, End - Begin));
}

// Holds views into the line it is given, so the line must outlive it. ReadFront and ReadBack leave
// their findings in the fields, which Read then weighs against each other; it is meant for one
// Read.
class TLineReader {
public:
  explicit TLineReader(std::string_view Line) : FLine(Line), FWords(WordsOf(Line)) {}

  TTrackLine Read()
  {
    // A blank line returns this as it is. The steps below index the first and the last word and so
    // need at least one.
    TTrackLine Result;
    if (FWords.empty())
      return Result;
    // The back goes first because ReadFront must know of a time there: in "12 Song 3:45" the 12 is
    // then not taken for seconds.
    Result.Back = ReadBack();
    Result.Front = ReadFront(Result.Back.has_value());
    // Happens with "3:45" alone or "1. 3:45", where the last word is also the one the front
    // reading used.
    if (Result.Front && Result.Back && FFrontWord == FWords.size() - 1)
      Result.Back.reset();  // the one time serves both ways: it stands in front
    // A bad time matters only when no good one was found; the one in front wins over the one
    // behind.
    if (!Result.Front && !Result.Back) {
      Result.BadTimeInFront = !FBadFront.empty();
      Result.BadTime = std::string(Result.BadTimeInFront ? FBadFront : FBadBack);
    }
    return Result;
  }

private:
  std::string TitleFrom(size_t First, size_t Last) const  // words [First, Last)
  {
    if (First >= Last)
      return {};
    return Trimmed(FLine.substr(FWords[First].Begin, FWords[Last - 1].End - FWords[First].Begin));
  }

  // Where the time stands in front: behind a bullet, behind a number.
  size_t FrontTimeWord()
  {
    size_t At = 0;
    if (FWords.size() > 1 && IsOneOf(FWords[0].Text, Bullets))
      At = 1;
    // A number is skipped only when a time follows, with at most one separator between: "3 - 4:10
    // Song" moves on to "4:10", while "12 Monkeys" stays at its first word.
    if (At + 1 < FWords.size() && IsTrackNumber(FWords[At].Text)) {
      size_t Next = At + 1;
      if (Next + 1 < FWords.size() && IsOneOf(FWords[Next].Text, Separators))
        ++Next;
      if (ColonTime(Unbracketed(FWords[Next].Text)) || GluedRange(FWords[Next].Text)) {
        FNumbered = true;
        return Next;
      }
    }
    return At;
  }

  std::optional<TLineTime> ReadFront(bool TimeBehind)
  {
    FFrontWord = FrontTimeWord();
    size_t At = FFrontWord;
    const std::string_view Word = Unbracketed(FWords[At].Text);
    TLineTime Time;
    bool Bare = false;
    // The whole range is tried first, since ColonTime refuses a word that holds two times.
    if (const auto Range = GluedRange(FWords[At].Text)) {
      Time.Start = Range->first;
      Time.End = Range->second;
    } else if (const auto Start = ColonTime(Word)) {
      Time.Start = *Start;
    } else if (const auto Seconds = TimeBehind || FNumbered ? std::nullopt : BareSeconds(Word)) {
      Time.Start = *Seconds;
      Time.BareSeconds = Bare = true;
    } else {
      // "1:75 Song" ends here: the word has the shape of a time, but 75 is not below 60.
      if (LooksLikeTime(FWords[At].Text))
        FBadFront = FWords[At].Text;
      return std::nullopt;
    }
    ++At;
    // "0:00 - 3:30 Intro" takes the dash and the end time together. In "0:00 - Intro" no time
    // follows, so the dash is left for the separator step below.
    if (!Time.End && At + 1 < FWords.size() && IsDash(FWords[At].Text)) {
      const std::string_view EndWord = Unbracketed(FWords[At + 1].Text);
      std::optional<TCutTime> End = ColonTime(EndWord);
      // A plain number counts as an end only behind a plain start: "10 - 20 Song" ends at 20
      // seconds, but "0:10 - 20 Song" has the title "20 Song".
      if (!End && (EndWord == "end" || Bare))
        End = TryParseCutTime(EndWord);
      if (End) {
        Time.End = *End;
        At += 2;
      }
    }
    if (At + 1 < FWords.size() && IsOneOf(FWords[At].Text, Separators))
      ++At;
    Time.Title = TitleFrom(At, FWords.size());
    return Time;
  }

  std::optional<TLineTime> ReadBack()
  {
    const size_t Last = FWords.size() - 1;
    const auto Start = ColonTime(Unbracketed(FWords[Last].Text));
    if (!Start) {
      if (LooksLikeTime(FWords[Last].Text))
        FBadBack = FWords[Last].Text;
      return std::nullopt;
    }
    size_t First = 0;
    if (First < Last && IsOneOf(FWords[First].Text, Bullets))
      ++First;
    // Only a marked number is dropped, as a plain one may belong to the title: "3. Intro 4:10"
    // gives "Intro", but "99 Problems 3:54" keeps its 99.
    if (First < Last && IsMarkedTrackNumber(FWords[First].Text))
      ++First;
    size_t End = Last;
    // A separator that stands alone before the time is no part of the title; one glued to the last
    // word is taken off further down.
    if (End > First && IsOneOf(FWords[End - 1].Text, Separators))
      --End;
    TLineTime Time;
    Time.Start = *Start;
    Time.Title = TitleFrom(First, End);
    // Intro: 0:00
    while (!Time.Title.empty() && (Time.Title.back() == ':' || Time.Title.back() == '-'))
      Time.Title = Trimmed(Time.Title.substr(0, Time.Title.size() - 1));
    return Time;
  }

  std::string_view FLine;
  std::vector<TWord> FWords;
  size_t FFrontWord = 0;
  bool FNumbered = false;
  std::string_view FBadFront, FBadBack;
};

}  // namespace

TTrackLine ReadTrackLine(const std::string& Line)
{
  return TLineReader(Line).Read();
}
