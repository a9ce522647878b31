// TMp3Source: one analysed file, any number of cuts.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "atomicfile.h"
#include "filename.h"
#include "folderhandle.h"
#include "foldernaming.h"
#include "frameindex.h"
#include "mp3cut.h"
#include "piecewriter.h"
#include "signalcleanup.h"
#include "streamlayout.h"
#include "tempfile.h"

namespace {

// Whether anything holds the name: a file, a folder, or a link, even one
// that leads nowhere. A cut that must keep what is there takes none of them.
bool NameTaken(const std::string& Name)
{
  // The error_code overload does not throw when the lookup fails. A name free here can still be
  // taken during the writing, so WritePiece tells Commit again whether it may replace.
  std::error_code Error;
  return std::filesystem::exists(std::filesystem::symlink_status(NativePath(Name), Error));
}

std::string TargetExistsMessage(const std::string& TargetName)
{
  return "File \"" + TargetName + "\" already exists";
}

void RefuseSourceAsTarget(const std::string& SourceName, const std::string& TargetName)
{
  // equivalent compares the files themselves, so another spelling of the path or a link to the
  // source is caught too. For a target that does not exist yet it gives false, and the cut goes
  // on.
  std::error_code Error;
  if (std::filesystem::equivalent(NativePath(SourceName), NativePath(TargetName), Error))
    throw EMP3Error("Cannot create file \"" + TargetName + "\". It is the file being cut");
}

const char* SignalName(int Signal)
{
  switch (Signal) {
  case SIGINT:
    return "SIGINT";
  case SIGTERM:
    return "SIGTERM";
#ifdef SIGHUP
  case SIGHUP:
    return "SIGHUP";
#endif
#ifdef SIGXFSZ
  case SIGXFSZ:
    return "SIGXFSZ";
#endif
  default:
    return "a signal";
  }
}

// The source's frames that hold its samples [Start, End).
TFrameRange FramesHolding(int64_t Start, int64_t End, const TStreamLayout& Layout)
{
  // Lead() moves a played sample to its place counted from the start of the first frame. End is
  // exclusive, hence the - 1: with 1152 samples per frame and a lead of 1105, samples [0, 47) give
  // frames {0, 0}, since 1151 / 1152 is 0; without it frame 1 would be taken as well.
  const int64_t Length = Layout.SamplesPerFrame();
  return {(Start + Layout.Lead()) / Length, (End + Layout.Lead() - 1) / Length};
}

} // namespace

TMp3Source::TMp3Source(const std::string& FileName)
    : FFileName(FileName), FSource(FileName, TFileStream::TMode::Read), FFrames(std::make_unique<TFrameIndex>())
{
  // The analysis reads FSource and is handed FFrames, so both have to exist before it runs.
  FLayout = std::make_unique<TStreamLayout>(AnalyseStream(FSource, FFrames.get()));
}

TMp3Source::~TMp3Source() = default;

bool TMp3Source::IsVBR() const { return FLayout->IsVBR; }
int32_t TMp3Source::SampleRate() const { return FLayout->SampleRate(); }
int32_t TMp3Source::Channels() const { return FLayout->AudioHeader.Channels(); }
int32_t TMp3Source::SamplesPerFrame() const { return FLayout->SamplesPerFrame(); }
int64_t TMp3Source::SampleCount() const { return FLayout->SampleCount(); }
int64_t TMp3Source::SourceSize() const { return FLayout->SourceSize; }
int64_t TMp3Source::AudioStart() const { return FLayout->AudioStart; }
int32_t TMp3Source::Id3v1Size() const { return FLayout->Id3v1Size; }

double TMp3Source::Duration() const
{
  return static_cast<double>(SampleCount()) / SampleRate();
}

int64_t TMp3Source::SampleAt(double Seconds) const
{
  // Rounds to the nearest sample, so 1.5 s at 44100 Hz is sample 66150. Negative times and NaN
  // fail the comparison and become 0.
  return Seconds > 0 ? std::llround(Seconds * SampleRate()) : 0;
}

// The analysis keeps the frame positions it had to count; any other VBR
// stream learns them as cuts walk to their frames.
TFrameIndex* TMp3Source::Frames()
{
  return FLayout->IsVBR ? FFrames.get() : nullptr;
}

TMp3Source::TLayoutWriter TMp3Source::LayoutOf(const TCutRequest& Request) const
{
  // The request is tested as given before it is clamped to the audio, so an end before its start
  // and a start past the audio get different messages. With 1000 samples, [900, 2000) becomes
  // [900, 1000), while [1000, 2000) is refused at the second test.
  if (Request.End <= Request.Start)
    throw EMP3Error("The piece is empty: its end must lie after its start");
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, SampleCount());
  if (Start >= End)
    throw EMP3Error(BeyondEndMessage(Start, *FLayout));
  const TStreamLayout& Stream = *FLayout;
  if (Request.Layout == TCutLayout::SampleExact)
    return [=](TCutSource& Source, TPieceWriter& Piece) { WriteSampleExactPiece(Source, Start, End, Piece); };
  // Start and End are copied into the function, but Stream refers to *FLayout, so the function
  // must not outlive this object.
  return [=, &Stream](TCutSource& Source, TPieceWriter& Piece) {
    WriteWholeFramesPiece(Source, FramesHolding(Start, End, Stream), Start, Piece);
  };
}

int64_t TMp3Source::Cut(const TCutRequest& Request, const std::string& TargetName)
{
  // LayoutOf runs before WritePiece is entered, so a bad range is refused before the target is
  // looked at.
  return WritePiece(Request, TargetName, LayoutOf(Request));
}

int64_t TMp3Source::FfmpegLeadIn(const TCutRequest& Request) const
{
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, SampleCount());
  if (Request.Layout != TCutLayout::SampleExact || Start >= End)
    return 0;
  return SampleExactFfmpegLeadIn(Start, End, *FLayout);
}

void TMp3Source::CheckTarget(const TCutRequest& Request, const std::string& TargetName) const
{
  RefuseSourceAsTarget(FFileName, TargetName);
  if (Request.Mode == TTargetMode::KeepExisting && NameTaken(TargetName))
    throw ETargetExists(TargetExistsMessage(TargetName));
}

int64_t TMp3Source::WriteInto(const TCutRequest& Request, TFileStream& Target, const TLayoutWriter& Layout)
{
  TCutSource Source{FSource, *FLayout, Frames()};
  TPieceWriter Piece(Source, Request, Target);
  Layout(Source, Piece);
  return Piece.Size();
}

int64_t TMp3Source::WritePiece(const TCutRequest& Request, const std::string& TargetName, const TLayoutWriter& Layout)
{
  CheckTarget(Request, TargetName);
  TAtomicFile File(TargetName);
  const int64_t Size = WriteInto(Request, File.Stream(), Layout);
  // Checked after the last read and before the commit, so that a source found changed leaves the
  // piece without its name.
  FSource.CheckUnchanged(FFileName);
  if (!File.Commit(Request.Mode == TTargetMode::ReplaceExisting))
    throw ETargetExists(TargetExistsMessage(TargetName));
  return Size;
}

EInterrupted::EInterrupted(int Signal)
    : std::runtime_error(std::string("Interrupted by ") + SignalName(Signal) + " while the pieces were being named"),
      FSignal(Signal)
{
}

// A piece written complete, still without its name.
struct TPendingPiece {
  // ShownName must stay declared before File: members are initialised in the order of their
  // declaration, and File is built from it.
  std::string Name, ShownName;
  bool Replace = false;
  TTempFile File;
  int64_t Size = 0;

  TPendingPiece(const std::string& FileName, const TFolderHandle& Folder, bool ReplaceExisting)
      : Name(FileName), ShownName(Folder.PathOf(FileName)), Replace(ReplaceExisting), File(Folder, ShownName)
  {
  }
};

namespace {

void StopIfInterrupted()
{
  if (const int Signal = TakePendingCleanupSignal())
    throw EInterrupted(Signal);
}

// Names every piece, or throws with the names given so far still to be
// taken back. Without ReplaceExisting a taken name stops the batch before
// any name is given.
void NameAll(const std::vector<std::unique_ptr<TPendingPiece>>& Pieces, const TFolderHandle& Folder,
             TFolderNaming& Naming)
{
  for (const auto& Piece : Pieces)
    if (!Piece->Replace && Folder.Entry(Piece->Name))
      throw ETargetExists(TargetExistsMessage(Piece->ShownName));
  // A name can be taken between the first loop and this one, so Place's answer is checked too.
  for (const auto& Piece : Pieces) {
    StopIfInterrupted();
    if (!Naming.Place(Piece->File, Piece->Name, Piece->ShownName, Piece->Replace))
      throw ETargetExists(TargetExistsMessage(Piece->ShownName));
  }
  // A file that fails as it closes may not hold what was written.
  for (const auto& Piece : Pieces)
    Piece->File.Close();
  Naming.Sync();
  // The last look for a signal, while Commit can still take the names back.
  StopIfInterrupted();
  Naming.Finish();
}

} // namespace

TCutBatch::TCutBatch(TMp3Source& Source, const std::string& Folder)
    : FSource(Source), FFolder(std::make_unique<TFolderHandle>(Folder, Folder))
{
}

TCutBatch::~TCutBatch() = default;

int64_t TCutBatch::Add(const TCutRequest& Request, const std::string& Name)
{
  // A bad range or target throws before the temporary file is made, and a failed write throws
  // before the piece joins FPieces, so the list of earlier pieces stays as it was.
  const auto Layout = FSource.LayoutOf(Request);
  FSource.CheckTarget(Request, FFolder->PathOf(Name));
  auto Piece = std::make_unique<TPendingPiece>(Name, *FFolder, Request.Mode == TTargetMode::ReplaceExisting);
  Piece->Size = FSource.WriteInto(Request, Piece->File.Stream(), Layout);
  // Limits the files a batch holds open: with a limit of 2, the first two pieces stay open and the
  // later ones are parked.
  if (FOpenPieces < TempFilesKeptOpen())
    ++FOpenPieces;
  else
    Piece->File.Park();
  FPieces.push_back(std::move(Piece));
  return FPieces.back()->Size;
}

void TCutBatch::Commit()
{
  if (FPieces.empty())
    return;
  FNotUndone.clear();
  FSource.FSource.CheckUnchanged(FSource.FFileName);
  // One wait for the disk: each piece's own sync then finds its bytes there.
  FFolder->SyncFileSystem();
  for (const auto& Piece : FPieces)
    Piece->File.Sync();
  TFolderNaming Naming(*FFolder);
  try {
    NameAll(FPieces, *FFolder, Naming);
  } catch (const std::exception&) {
    // Keeps what Undo hands back before the exception goes on to the caller. FPieces stays filled
    // on this path.
    FNotUndone = Naming.Undo();
    throw;
  }
  FPieces.clear();
  // Lets the pieces added after this commit use the full number of open files again.
  FOpenPieces = 0;
}
