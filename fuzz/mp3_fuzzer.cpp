// libFuzzer target for the MP3 engine: analysis, segment writing and gain
// of one arbitrary file.
//
// An exception is a fine answer to a hostile file. What must never happen is
// a crash, a hang, a leak (memory or file handles), undefined behaviour, a
// changed source, a failed cut that leaves a file behind, a finished cut that
// does not open again, a cut that writes over its own source, one that
// replaces a file it was told to keep, a gain that changes the file's length,
// or a gain and its opposite that clamp nothing yet do not give back the
// file. Sanitizers report the first five; the checks
// below abort on the rest, so libFuzzer keeps the input as a crash.

#include "mp3header.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using trimbrook::TCutRequest;

namespace {

// Longest time a derived cut may ask for: far beyond any input the fuzzer
// makes, yet well inside the 32-bit seconds the engine takes.
constexpr int32_t MaxDerivedSeconds = 1 << 24;

[[noreturn]] void Fail(const char* What, const std::string& Detail = {})
{
  std::fprintf(stderr, "mp3_fuzzer: %s %s\n", What, Detail.c_str());
  std::abort();
}

// Each fuzzing process works in a private folder, in memory where the system
// offers it, so parallel jobs never meet and the disk is not worn.
fs::path TempBase()
{
  if (const char* Dir = std::getenv("TMPDIR"); Dir && *Dir)
    return Dir;
  if (fs::is_directory("/dev/shm"))
    return "/dev/shm";
  return fs::temp_directory_path();
}

struct Workspace {
  fs::path Root, Source, OutFolder, Target;

  Workspace()
  {
    std::string Pattern = (TempBase() / "trimbrook-fuzz-XXXXXX").string();
    if (!mkdtemp(Pattern.data()))
      Fail("cannot create a work folder in", TempBase().string());
    Root = Pattern;
    Source = Root / "source.mp3";
    OutFolder = Root / "out";
    Target = OutFolder / "cut.mp3";
    fs::create_directory(OutFolder);
  }
  ~Workspace()
  {
    std::error_code Ignored;
    fs::remove_all(Root, Ignored);
  }
};

Workspace& Work()
{
  static Workspace W;
  return W;
}

void WriteFile(const fs::path& Path, const uint8_t* Data, size_t Size)
{
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  if (!Out)
    Fail("cannot write the input to", Path.string());
}

std::vector<uint8_t> ReadFile(const fs::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FolderEntries(const fs::path& Folder)
{
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

std::string Joined(const std::vector<std::string>& Names)
{
  std::string Text;
  for (const auto& Name : Names)
    Text += Name + " ";
  return Text;
}

// The lowest free descriptor number: it rises when an input leaves a file open.
int LowestFreeDescriptor()
{
  int Fd = open("/dev/null", O_RDONLY);
  if (Fd >= 0)
    close(Fd);
  return Fd;
}

int32_t ToSeconds(double Seconds)
{
  if (!std::isfinite(Seconds) || Seconds <= 0)
    return 0;
  return Seconds >= MaxDerivedSeconds ? MaxDerivedSeconds : static_cast<int32_t>(Seconds);
}

void ExerciseGetters(TMP3& Mp3)
{
  volatile double Sink = Mp3.Duration() + Mp3.SecondsPerFrame();
  Sink = Sink + static_cast<double>(Mp3.AudioStart() + Mp3.Id3v1Size() + Mp3.SourceSize() + Mp3.IsVBR());
  Sink = Sink + static_cast<double>(Mp3.FileName().size());
}

// What info reports of the file lies within it, and its encoder's text is
// fit for a terminal and a JSON document.
void ExerciseFacts(TMP3& Mp3)
{
  try {
    const trimbrook::TStreamFacts Facts = Mp3.Source().Facts();
    if (Facts.AudioEnd < 0 || Facts.AudioEnd > Mp3.SourceSize() || Facts.FrameCount < 0)
      Fail("facts outside the file");
    if (Facts.Encoder.size() > 9)
      Fail("encoder text too long", Facts.Encoder);
    for (const char C : Facts.Encoder)
      if (C < 0x20 || C > 0x7E)
        Fail("encoder text not printable", Facts.Encoder);
  } catch (const std::exception&) {
  }
}

void ExerciseFrameLengths(TMP3& Mp3, int64_t Size, FuzzedDataProvider& Choice)
{
  const std::array<int64_t, 8> Offsets = {Mp3.AudioStart(),
                                          Mp3.AudioStart() + 1,
                                          0,
                                          Size / 2,
                                          Size - 4,
                                          Size,
                                          -1,
                                          Choice.ConsumeIntegralInRange<int64_t>(-8, Size + 8)};
  for (int64_t Offset : Offsets) {
    try {
      Mp3.FrameLengthAt(Offset);
    } catch (const std::exception&) {
    }
  }
}

struct TCut {
  int32_t Start, End;
  bool IncludeTags;
  TCutLayout Layout;

  std::string Text() const
  {
    return std::to_string(Start) + ".." + std::to_string(End) + (IncludeTags ? " with tags" : "") +
           (Layout == TCutLayout::FramesOnly ? " frames only" : "");
  }
};

// One cut into an empty output folder. Afterwards the folder holds exactly
// the finished target when the cut reported success, and nothing otherwise.
void CheckedWrite(const std::string& What, const std::function<bool()>& Write)
{
  const Workspace& W = Work();
  bool Written = false;
  try {
    Written = Write();
  } catch (const std::exception&) {
  }
  const auto Left = FolderEntries(W.OutFolder);
  if (Written && (Left.size() != 1 || Left[0] != W.Target.filename()))
    Fail("a successful cut left the wrong files:", What + ": " + Joined(Left));
  if (!Written && !Left.empty())
    Fail("a failed or empty cut left files behind:", What + ": " + Joined(Left));
  if (Written) {
    // Whatever the source, what we wrote opens again.
    try {
      TMP3 Again(W.Target.string());
      ExerciseGetters(Again);
    } catch (const std::exception& Error) {
      Fail("a finished cut cannot be opened again:", What + ": " + Error.what());
    }
    fs::remove(W.Target);
  }
}

void CheckedCut(TMP3& Mp3, const TCut& Cut)
{
  CheckedWrite(Cut.Text(), [&] {
    return Mp3.SaveSegment(Work().Target.string(), Cut.Start, Cut.End, Cut.IncludeTags, TTargetMode::ReplaceExisting,
                           Cut.Layout);
  });
}

// A piece at sample positions that the input picks, through the interface
// that cuts one analysed file many times.
void CheckedSampleCut(TMP3& Mp3, FuzzedDataProvider& Choice)
{
  const int64_t Count = Mp3.Source().SampleCount();
  TCutRequest Request;
  Request.Start = Choice.ConsumeIntegralInRange<int64_t>(-1, Count + 1);
  Request.End = Choice.ConsumeBool() ? TCutRequest::ToEnd : Choice.ConsumeIntegralInRange<int64_t>(-1, Count + 1);
  Request.IncludeTags = Choice.ConsumeBool();
  Request.Layout = Choice.ConsumeBool() ? TCutLayout::SampleExact : TCutLayout::FramesOnly;
  CheckedWrite("samples " + std::to_string(Request.Start) + ".." + std::to_string(Request.End), [&] {
    Mp3.Source().Cut(Request, Work().Target.string());
    return true;
  });
}

// A cut that must not replace an existing file leaves it exactly as it was.
void CheckedKeepExisting(TMP3& Mp3, const TCut& Cut)
{
  const Workspace& W = Work();
  static constexpr uint8_t Existing[] = {'k', 'e', 'e', 'p'};
  WriteFile(W.Target, Existing, sizeof Existing);
  bool Written = false;
  try {
    Written =
        Mp3.SaveSegment(W.Target.string(), Cut.Start, Cut.End, Cut.IncludeTags, TTargetMode::KeepExisting, Cut.Layout);
  } catch (const std::exception&) {
  }
  const auto Left = FolderEntries(W.OutFolder);
  if (Written)
    Fail("a cut replaced an existing file it had to keep:", Cut.Text());
  if (Left.size() != 1 || ReadFile(W.Target) != std::vector<uint8_t>(std::begin(Existing), std::end(Existing)))
    Fail("a cut refused for an existing target changed the folder:", Cut.Text() + ": " + Joined(Left));
  fs::remove(W.Target);
}

// The whole file, a stretch that runs past its end, and one the input picks,
// in both layouts, with and without the tags.
void ExerciseCuts(TMP3& Mp3, FuzzedDataProvider& Choice)
{
  const int32_t Whole = ToSeconds(Mp3.Duration());
  CheckedCut(Mp3, {0, Whole, false, TCutLayout::SampleExact});
  CheckedCut(Mp3, {Whole / 2, Whole + 1, true, TCutLayout::FramesOnly});
  const TCut Picked = {Choice.ConsumeIntegralInRange<int32_t>(-1, Whole + 1),
                       Choice.ConsumeIntegralInRange<int32_t>(-1, Whole + 1), Choice.ConsumeBool(),
                       Choice.ConsumeBool() ? TCutLayout::SampleExact : TCutLayout::FramesOnly};
  CheckedCut(Mp3, Picked);
  CheckedKeepExisting(Mp3, Picked);
  CheckedSampleCut(Mp3, Choice);
}

// A gain of the input's choosing, in place on a copy of the source: the copy
// keeps its length, opens again, and the opposite gain gives it back where
// neither clamped a granule. Then a piece with a gain and fades.
void ExerciseGain(TMP3& Mp3, FuzzedDataProvider& Choice)
{
  const Workspace& W = Work();
  const int32_t Steps = Choice.ConsumeIntegralInRange<int32_t>(-300, 300);
  volatile int64_t Sink = Mp3.Source().GainRange().Granules;
  (void)Sink;
  const auto Source = ReadFile(W.Source);
  WriteFile(W.Target, Source.data(), Source.size());
  trimbrook::TFileGain Gain;
  Gain.Steps = Steps;
  std::optional<trimbrook::TGainReport> There, Back;
  try {
    TMP3 Copy(W.Target.string());
    There = Copy.Source().GainFile(Gain, W.Target.string());
  } catch (const std::exception&) {
  }
  const auto Gained = ReadFile(W.Target);
  if (!There && Gained != Source)
    Fail("a failed gain changed the file", std::to_string(Steps));
  if (Gained.size() != Source.size())
    Fail("a gain changed the file's length", std::to_string(Steps));
  if (There) {
    Gain.Steps = -Steps;
    try {
      TMP3 Copy(W.Target.string());
      Back = Copy.Source().GainFile(Gain, W.Target.string());
    } catch (const std::exception& Error) {
      Fail("a gained file cannot be gained again:", Error.what());
    }
    if (There->ClampedGranules == 0 && Back->ClampedGranules == 0 && ReadFile(W.Target) != Source)
      Fail("a gain and its opposite did not give the file back", std::to_string(Steps));
  }
  const auto Left = FolderEntries(W.OutFolder);
  if (Left.size() != 1)
    Fail("a gain left files behind:", Joined(Left));
  fs::remove(W.Target);

  const int64_t Count = Mp3.Source().SampleCount();
  TCutRequest Request;
  Request.Start = Choice.ConsumeIntegralInRange<int64_t>(0, Count);
  Request.Gain.Steps = Choice.ConsumeIntegralInRange<int32_t>(-300, 300);
  Request.Gain.FadeIn = Choice.ConsumeIntegralInRange<int64_t>(0, Count);
  Request.Gain.FadeOut = Choice.ConsumeIntegralInRange<int64_t>(0, Count);
  Request.Layout = Choice.ConsumeBool() ? TCutLayout::SampleExact : TCutLayout::FramesOnly;
  CheckedWrite("gained piece from " + std::to_string(Request.Start), [&] {
    trimbrook::TGainReport Report;
    Mp3.Source().Cut(Request, W.Target.string(), &Report);
    return true;
  });
}

// Writing a segment over the file it is cut from would destroy the source.
void ExerciseSelfTarget(TMP3& Mp3)
{
  bool Written = false;
  try {
    Written = Mp3.SaveSegment(Work().Source.string(), 0, 1, false);
  } catch (const std::exception&) {
  }
  if (Written)
    Fail("a cut was written over its own source");
  const auto Left = FolderEntries(Work().Root);
  if (Left.size() != 2)
    Fail("a refused cut left files beside the source:", Joined(Left));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  const Workspace& W = Work();
  const int FreeDescriptor = LowestFreeDescriptor();

  WriteFile(W.Source, Data, Size);
  FuzzedDataProvider Choice(Data, Size);
  try {
    TMP3 Mp3(W.Source.string());
    ExerciseGetters(Mp3);
    ExerciseFacts(Mp3);
    ExerciseFrameLengths(Mp3, static_cast<int64_t>(Size), Choice);
    ExerciseCuts(Mp3, Choice);
    ExerciseGain(Mp3, Choice);
    ExerciseSelfTarget(Mp3);
  } catch (const std::exception&) {
    // Refusing the file is a fine answer; the checks below still hold.
  }

  if (ReadFile(W.Source) != std::vector<uint8_t>(Data, Data + Size))
    Fail("the source file was changed");
  if (LowestFreeDescriptor() != FreeDescriptor)
    Fail("a file was left open");
  return 0;
}
