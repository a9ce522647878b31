// libFuzzer target for the cutter's text parsers: cue sheets (with libcue),
// track lists, times and name templates, all from bytes in memory.
//
// Every input is read as a cue sheet and as a track list (the shapes people
// paste, trackline.h), each planned against an hour of audio and named,
// also into folders; its first line is also taken as a time and as a name
// template.
//
// Refusing a text is a fine answer, as long as the refusal names its line
// (or says the text holds no track). What must never happen: a crash, a
// hang, a leak, undefined behaviour (the sanitizers report those); an error
// without its line, libcue's complaint about a sheet the line check let
// through among them; a piece outside the audio, empty, or overlapping
// another; a file name that is empty, hidden, too long, or holds a folder
// separator, NUL or control character; a control character in what goes to
// the terminal; a descriptor left open or stderr not given back.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cuesheet.h"
#include "dryrun.h"
#include "inputerror.h"
#include "names.h"
#include "printable.h"
#include "splitplan.h"
#include "timeparse.h"
#include "tracklist.h"

namespace {

constexpr const char* TextName = "input";
constexpr int32_t Rates[] = {44100, 48000, 32000, 22050, 8000};
constexpr int64_t AudioSeconds = 3600;
// The longest time the cutter takes, and a little for the fraction.
constexpr double MaxTimeSeconds = 100000.0 * 3600 + 1;
constexpr size_t MaxNameBytes = 255;

[[noreturn]] void Fail(const char* What, const std::string& Detail = {})
{
  std::fprintf(stderr, "text_fuzzer: %s %s\n", What, Detail.c_str());
  std::abort();
}

// The lowest free descriptor number: it rises when an input leaves a file open.
int LowestFreeDescriptor()
{
  int Fd = open("/dev/null", O_RDONLY);
  if (Fd >= 0)
    close(Fd);
  return Fd;
}

// What stderr is: libcue's output is redirected around each parse, and
// must come back to where it was.
ino_t StderrInode()
{
  struct stat Status {};
  fstat(STDERR_FILENO, &Status);
  return Status.st_ino;
}

bool IsControl(const std::string& Text, size_t At)
{
  const auto Byte = static_cast<unsigned char>(Text[At]);
  return Byte < 0x20 || Byte == 0x7F ||
         (Byte == 0xC2 && At + 1 < Text.size() && static_cast<unsigned char>(Text[At + 1]) >= 0x80 &&
          static_cast<unsigned char>(Text[At + 1]) <= 0x9F);
}

// Text for the terminal: nothing a terminal obeys but the line ends.
void CheckShown(const std::string& Shown, const char* What)
{
  for (size_t i = 0; i < Shown.size(); ++i)
    if (Shown[i] != '\n' && IsControl(Shown, i))
      Fail(What, "holds a control character: " + Printable(Shown));
}

// Runs a parse; a refusal must name its line, or say there is no track.
template <typename TResult>
bool Parsed(const std::function<TResult()>& Parse, TResult& Result, size_t Size)
{
  try {
    Result = Parse();
    return true;
  } catch (const EInputError& Error) {
    const std::string Named = std::string(TextName) + ", line " + std::to_string(Error.Line()) + ": ";
    if (Error.Line() < 1 || static_cast<size_t>(Error.Line()) > Size + 1 || std::string(Error.what()).find(Named) != 0)
      Fail("an error names no line of the text:", Error.what());
    CheckShown(Printable(Error.what()), "an error");
  } catch (const ENoTrack&) {
  } catch (const std::exception& Error) {
    Fail("an error without its line:", Error.what());
  }
  return false;
}

TSourceClock ClockFor(size_t Size)
{
  const int32_t Rate = Rates[Size % std::size(Rates)];
  return {Rate, Rate * AudioSeconds + static_cast<int64_t>(Size),
          [Rate](double Seconds) { return std::llround(std::max(0.0, Seconds) * Rate); }};
}

void CheckPieces(const TSplitPlan& Plan, const TSourceClock& Clock)
{
  if (Plan.Pieces.empty())
    Fail("a plan without pieces");
  int64_t Before = 0;
  for (const auto& Piece : Plan.Pieces) {
    if (Piece.Start < Before || Piece.End <= Piece.Start || Piece.End > Clock.SampleCount)
      Fail("a piece outside the audio, empty or overlapping:",
           std::to_string(Piece.Start) + ".." + std::to_string(Piece.End) + " after " + std::to_string(Before) +
               " of " + std::to_string(Clock.SampleCount));
    Before = Piece.End;
  }
}

// Each part of the name: the template's / make folders, nothing else does.
void CheckName(const std::string& Name, const std::string& Template)
{
  const std::string Detail = "\"" + Printable(Name) + "\" from \"" + Printable(Template) + "\"";
  if (!Name.ends_with(".mp3") || Name.size() == 4 || Name.ends_with("/.mp3"))
    Fail("an empty name:", Detail);
  if (std::count(Name.begin(), Name.end(), '/') != std::count(Template.begin(), Template.end(), '/'))
    Fail("a name with other folders than its template's:", Detail);
  size_t Begin = 0;
  for (size_t End; Begin <= Name.size(); Begin = End + 1) {
    End = std::min(Name.find('/', Begin), Name.size());
    const std::string Part = Name.substr(Begin, End - Begin);
    if (Part.empty() || Part.front() == '.')
      Fail("an empty, hidden or climbing part of a name:", Detail);
    if (Part.size() > MaxNameBytes)
      Fail("a name too long for a file system:", Detail);
    for (size_t i = 0; i < Part.size(); ++i)
      if (IsControl(Part, i))
        Fail("a name with a control character:", Detail);
  }
}

// Names of every piece by each template, and the dry run's table of them.
void CheckNamesAndTable(const TSplitPlan& Plan, const TSourceClock& Clock, const std::vector<std::string>& Templates)
{
  const int64_t Count = static_cast<int64_t>(Plan.Pieces.size());
  std::vector<TPlannedPiece> Planned;
  for (int64_t n = 1; n <= Count; ++n) {
    const TPiece& Piece = Plan.Pieces[static_cast<size_t>(n - 1)];
    const TNameFields Fields{PieceNumber(n, Count), Piece.Title, Piece.Performer, Plan.Album.Title, "source"};
    for (const auto& Template : Templates)
      CheckName(PieceFileName(Template, Fields), Template);
    Planned.push_back({n, Piece.Start, Piece.End, PieceFileName(Templates.front(), Fields), Piece.Title, n % 2 == 0});
  }
  CheckShown(PlanTable(Planned, Clock.SampleRate), "the dry run's table");
}

void CheckTime(const std::string& Text)
{
  const auto Time = TryParseCutTime(Text);
  if (!Time)
    return;
  if (!Time->ToEnd && (!std::isfinite(Time->Seconds) || Time->Seconds < 0 || Time->Seconds > MaxTimeSeconds))
    Fail("a time out of range:", Printable(Text));
  if (ParseCutTime(Text) != *Time)
    Fail("the two time parsers disagree:", Printable(Text));
}

std::vector<std::string> TemplatesFor(const std::string& FirstLine)
{
  std::vector<std::string> Templates = {DefaultNameTemplate, "{title}", "{artist} - {album} - {title}", ".{n}",
                                        "{artist}/{album}/{n} {title}"};
  try {
    CheckNameTemplate(FirstLine);
    Templates.push_back(FirstLine);
  } catch (const ENameTemplate&) {
  }
  return Templates;
}

void ExerciseCueSheet(const std::string& Text, const TSourceClock& Clock, const std::vector<std::string>& Templates)
{
  TCueSheet Sheet;
  if (!Parsed<TCueSheet>([&] { return ParseCueSheet(Text, TextName); }, Sheet, Text.size()))
    return;
  if (Sheet.Tracks.empty())
    Fail("a sheet read without tracks");
  TSplitPlan Plan;
  if (!Parsed<TSplitPlan>([&] { return PlanFromCueSheet(Sheet, TextName, Clock); }, Plan, Text.size()))
    return;
  CheckPieces(Plan, Clock);
  CheckNamesAndTable(Plan, Clock, Templates);
}

void ExerciseTrackList(const std::string& Text, const TSourceClock& Clock, const std::vector<std::string>& Templates)
{
  TTrackList List;
  if (!Parsed<TTrackList>([&] { return ParseTrackList(Text, TextName); }, List, Text.size()))
    return;
  for (const auto& Skipped : List.Skipped)
    if (Skipped.Line < 1 || static_cast<size_t>(Skipped.Line) > Text.size() + 1)
      Fail("a skipped line that is no line of the text");
  TSplitPlan Plan;
  if (!Parsed<TSplitPlan>([&] { return PlanFromTrackList(List.Tracks, TextName, Clock); }, Plan, Text.size()))
    return;
  CheckPieces(Plan, Clock);
  CheckNamesAndTable(Plan, Clock, Templates);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  static const ino_t Stderr = StderrInode();
  const int FreeDescriptor = LowestFreeDescriptor();

  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  const std::string FirstLine = Text.substr(0, Text.find_first_of("\r\n"));
  const TSourceClock Clock = ClockFor(Size);
  const auto Templates = TemplatesFor(FirstLine);
  CheckTime(FirstLine);
  CheckShown(Printable(Text), "the escaped text");
  ExerciseCueSheet(Text, Clock, Templates);
  ExerciseTrackList(Text, Clock, Templates);

  if (StderrInode() != Stderr)
    Fail("stderr was not given back after libcue");
  if (LowestFreeDescriptor() != FreeDescriptor)
    Fail("a file was left open");
  return 0;
}
