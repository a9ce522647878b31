// Tries the engine out through its public face, the same way on every
// system, so that one system's results can be compared with another's:
//
//   enginesmoke INPUT_FOLDER OUTPUT_FOLDER
//
// INPUT_FOLDER holds what make-inputs.sh made. Every source's analysis goes
// to stdout, every piece into OUTPUT_FOLDER, which must not exist yet; two
// systems that agree print the same lines and write the same bytes.
// Behaviour that the bytes do not show (a name kept or replaced, errors, no
// file left behind) is checked here; each failure is named on stderr, and
// the exit status is 1 when there was any.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filename.h"
#include "mp3cut.h"

using namespace trimbrook;

namespace {

// Not ASCII, and not in any one ANSI code page either.
const std::string NonAsciiName = "Grüße, 東京.mp3";

#ifdef _WIN32
const std::string NullDevice = "NUL";
#else
const std::string NullDevice = "/dev/null";
#endif

// A stretch of a source, in seconds; a negative time counts back from the
// end of the audio.
struct TPiece {
  const char* Source;
  double Start, End;
  TCutLayout Layout;
  bool Tags;
  std::string Target;
};

const TPiece Pieces[] = {
    {"cbr.mp3", 10.0, 12.5, TCutLayout::SampleExact, false, "cbr-exact.mp3"},
    {"cbr.mp3", 10.0, 12.5, TCutLayout::FramesOnly, false, "cbr-frames.mp3"},
    {"vbr.mp3", 3.2, 17.9, TCutLayout::SampleExact, false, "vbr-exact.mp3"},
    {"vbr.mp3", 3.2, 17.9, TCutLayout::FramesOnly, false, "vbr-frames.mp3"},
    {"tags.mp3", 2.0, 7.0, TCutLayout::SampleExact, true, "tags.mp3"},
    {NonAsciiName.c_str(), 1.0, 4.0, TCutLayout::SampleExact, true, "piece of " + NonAsciiName},
    // Behind a hole of 4.5 GiB: offsets that need 64 bits.
    {"big.mp3", -8.0, -3.0, TCutLayout::SampleExact, true, "big-exact.mp3"},
    {"big.mp3", -8.0, -3.0, TCutLayout::FramesOnly, true, "big-frames.mp3"},
};

int Failures = 0;

void Fail(const std::string& What)
{
  std::fprintf(stderr, "FAIL: %s\n", What.c_str());
  ++Failures;
}

std::string Join(const std::string& Folder, const std::string& Name)
{
  return Folder + "/" + Name;
}

std::string ReadAll(const std::string& Name)
{
  std::ifstream File(NativePath(Name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(File), {});
}

std::vector<std::string> Listing(const std::string& Folder)
{
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(NativePath(Folder)))
    Names.push_back(Utf8Name(Entry.path().filename()));
  return Names;
}

// Runs Action, which must throw E; an error of another kind, or none, fails.
template <class E>
void ExpectThrows(const std::string& What, const std::function<void()>& Action)
{
  try {
    Action();
    Fail(What + ": no error");
  } catch (const E&) {
  } catch (const std::exception& Error) {
    Fail(What + ": the wrong error: " + Error.what());
  }
}

class TSmoke {
public:
  TSmoke(std::string In, std::string Out) : FIn(std::move(In)), FOut(std::move(Out)) {}

  void Run()
  {
    std::filesystem::create_directory(NativePath(FOut));
    for (const TPiece& Piece : Pieces)
      CutPiece(Piece);
    KeepExisting();
    ReplaceExisting();
    RefuseSource();
    Batch();
    BatchOntoTakenName();
    BatchUndone();
    BatchIntoSubfolder();
    Retag();
    RefuseBadSources();
    NoFileLeftBehind(FOut);
    NoFileLeftBehind(BatchFolder());
  }

private:
  // Opened once, and printed when first opened.
  TMp3Source& Source(const std::string& Name)
  {
    auto& Source = FSources[Name];
    if (!Source) {
      Source = std::make_unique<TMp3Source>(Join(FIn, Name));
      std::printf("%s: %s, %d Hz, %d channel(s), %lld samples, %lld bytes, audio from byte %lld, ID3v1 %d\n",
                  Name.c_str(), Source->IsVBR() ? "VBR" : "CBR", Source->SampleRate(), Source->Channels(),
                  static_cast<long long>(Source->SampleCount()), static_cast<long long>(Source->SourceSize()),
                  static_cast<long long>(Source->AudioStart()), Source->Id3v1Size());
    }
    return *Source;
  }

  static int64_t SampleOf(const TMp3Source& Source, double Seconds)
  {
    return Seconds < 0 ? Source.SampleCount() - Source.SampleAt(-Seconds) : Source.SampleAt(Seconds);
  }

  void CutPiece(const TPiece& Piece)
  {
    try {
      TMp3Source& From = Source(Piece.Source);
      TCutRequest Request;
      Request.Start = SampleOf(From, Piece.Start);
      Request.End = SampleOf(From, Piece.End);
      Request.Layout = Piece.Layout;
      Request.IncludeTags = Piece.Tags;
      const int64_t Size = From.Cut(Request, Join(FOut, Piece.Target));
      std::printf("%s: %lld bytes\n", Piece.Target.c_str(), static_cast<long long>(Size));
    } catch (const std::exception& Error) {
      Fail(Piece.Target + ": " + Error.what());
    }
  }

  // A taken name stays as it was.
  void KeepExisting()
  {
    const std::string Target = Join(FOut, "cbr-exact.mp3");
    const std::string Before = ReadAll(Target);
    TCutRequest Request;
    Request.End = Source("cbr.mp3").SampleAt(1.0);
    ExpectThrows<ETargetExists>("keeping an existing file", [&] { Source("cbr.mp3").Cut(Request, Target); });
    if (ReadAll(Target) != Before)
      Fail("keeping an existing file: it changed");
  }

  // The new piece takes the name and the old one is gone; a folder is
  // never replaced.
  void ReplaceExisting()
  {
    const std::string Target = Join(FOut, "replaced.mp3");
    TCutRequest Request;
    Request.End = Source("cbr.mp3").SampleAt(1.0);
    Source("cbr.mp3").Cut(Request, Target);
    const std::string Before = ReadAll(Target);
    Request.Start = Source("cbr.mp3").SampleAt(20.0);
    Request.End = Source("cbr.mp3").SampleAt(21.5);
    Request.Mode = TTargetMode::ReplaceExisting;
    try {
      Source("cbr.mp3").Cut(Request, Target);
    } catch (const std::exception& Error) {
      Fail(std::string("replacing an existing file: ") + Error.what());
    }
    if (ReadAll(Target) == Before)
      Fail("replacing an existing file: it is as it was");
    const std::string Folder = Join(FOut, "folder.mp3");
    std::filesystem::create_directory(NativePath(Folder));
    ExpectThrows<EFileStreamError>("replacing a folder", [&] { Source("cbr.mp3").Cut(Request, Folder); });
  }

  // The source under another spelling of its name is still the source.
  void RefuseSource()
  {
    const std::string Before = ReadAll(Join(FIn, "vbr.mp3"));
    TCutRequest Request;
    Request.End = Source("vbr.mp3").SampleAt(1.0);
    Request.Mode = TTargetMode::ReplaceExisting;
    const std::string SameFile = Join(Join(FIn, "../" + std::filesystem::path(FIn).filename().string()), "vbr.mp3");
    ExpectThrows<EMP3Error>("cutting onto the source", [&] { Source("vbr.mp3").Cut(Request, SameFile); });
    if (ReadAll(Join(FIn, "vbr.mp3")) != Before)
      Fail("cutting onto the source: it changed");
  }

  // Pieces named together.
  void Batch()
  {
    std::filesystem::create_directory(NativePath(BatchFolder()));
    TMp3Source& From = Source("vbr.mp3");
    const char* const Names[] = {"01.mp3", "02.mp3", "03 Schluß.mp3"};
    try {
      TCutBatch Pieces(From, BatchFolder());
      for (int Piece = 0; Piece < 3; ++Piece) {
        TCutRequest Request;
        Request.Start = From.SampleAt(5.0 * Piece);
        Request.End = From.SampleAt(5.0 * (Piece + 1));
        Request.IncludeTags = true;
        Pieces.Add(Request, Names[Piece]);
      }
      Pieces.Commit();
    } catch (const std::exception& Error) {
      Fail(std::string("a batch: ") + Error.what());
    }
  }

  // A name taken between a piece's cut and the naming stops the batch
  // before any name is given.
  void BatchOntoTakenName()
  {
    TMp3Source& From = Source("vbr.mp3");
    TCutBatch Pieces(From, BatchFolder());
    TCutRequest Request;
    Request.End = From.SampleAt(1.0);
    Pieces.Add(Request, "04.mp3");
    Pieces.Add(Request, "05.mp3");
    const std::string Taken = Join(BatchFolder(), "05.mp3");
    Request.End = From.SampleAt(2.0);
    From.Cut(Request, Taken);
    const std::string Before = ReadAll(Taken);
    ExpectThrows<ETargetExists>("a batch onto a name taken meanwhile", [&] { Pieces.Commit(); });
    if (ReadAll(Taken) != Before || std::filesystem::exists(NativePath(Join(BatchFolder(), "04.mp3"))))
      Fail("a batch onto a name taken meanwhile: the folder changed");
  }

  // A batch that fails halfway through the naming puts back the file it
  // had replaced already; a folder in a piece's place is never replaced.
  void BatchUndone()
  {
    TMp3Source& From = Source("vbr.mp3");
    std::filesystem::create_directory(NativePath(Join(BatchFolder(), "06.mp3")));
    const std::string Replaced = Join(BatchFolder(), "01.mp3");
    const std::string Before = ReadAll(Replaced);
    TCutBatch Pieces(From, BatchFolder());
    TCutRequest Request;
    Request.End = From.SampleAt(1.0);
    Request.Mode = TTargetMode::ReplaceExisting;
    Pieces.Add(Request, "01.mp3");
    Pieces.Add(Request, "06.mp3");
    ExpectThrows<EFileStreamError>("a batch onto a folder", [&] { Pieces.Commit(); });
    if (ReadAll(Replaced) != Before || !Pieces.NotUndone().empty())
      Fail("a batch onto a folder: the file it replaced is not back (" + Pieces.NotUndone() + ")");
  }

  // A piece's name may lie in a subfolder of the batch's folder.
  void BatchIntoSubfolder()
  {
    std::filesystem::create_directories(NativePath(Join(BatchFolder(), "Artist/Album")));
    TMp3Source& From = Source("cbr.mp3");
    try {
      TCutBatch Pieces(From, BatchFolder());
      TCutRequest Request;
      Request.End = From.SampleAt(2.0);
      Pieces.Add(Request, "Artist/Album/07.mp3");
      Pieces.Commit();
    } catch (const std::exception& Error) {
      Fail(std::string("a batch into a subfolder: ") + Error.what());
    }
    NoFileLeftBehind(Join(BatchFolder(), "Artist/Album"));
  }

  // Another tag in front, the rest byte for byte: as a copy, and in the
  // source's place (which on Windows the source must let go of first).
  void Retag()
  {
    const std::vector<uint8_t> Tag{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    const std::string InPlace = Join(FOut, "retagged in place.mp3");
    std::filesystem::copy_file(NativePath(Join(FIn, "tags.mp3")), NativePath(InPlace));
    try {
      TMp3Source From(InPlace);
      From.CopyWithTag(Tag, Join(FOut, "retagged.mp3"), TTargetMode::KeepExisting);
      From.ReplaceTag(Tag);
    } catch (const std::exception& Error) {
      Fail(std::string("retagging: ") + Error.what());
    }
    if (ReadAll(InPlace) != ReadAll(Join(FOut, "retagged.mp3")))
      Fail("retagging: the file retagged in place is not the retagged copy");
  }

  std::string BatchFolder() const { return Join(FOut, "batch"); }

  void RefuseBadSources()
  {
    ExpectThrows<EFileStreamError>("a missing file", [&] { TMp3Source(Join(FIn, "missing.mp3")); });
    ExpectThrows<EFileStreamError>("a folder", [&] { TMp3Source{FIn}; });
    ExpectThrows<EFileStreamError>("a device", [&] { TMp3Source{NullDevice}; });
    ExpectThrows<EMP3Error>("a file without audio", [&] { TMp3Source(Join(FIn, "text.mp3")); });
  }

  // The engine's temporary files (".tb" and 8 hex digits) are gone.
  void NoFileLeftBehind(const std::string& Folder)
  {
    for (const std::string& Name : Listing(Folder))
      if (Name.starts_with(".tb"))
        Fail(Join(Folder, Name) + " was left behind");
  }

  std::string FIn, FOut;
  std::map<std::string, std::unique_ptr<TMp3Source>> FSources;
};

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "Usage: enginesmoke INPUT_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    TSmoke(argv[1], argv[2]).Run();
  } catch (const std::exception& Error) {
    Fail(Error.what());
  }
  return Failures == 0 ? 0 : 1;
}
