// TMp3Source: one analysed file, any number of cuts.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "atomicfile.h"
#include "frameindex.h"
#include "mp3cut.h"
#include "piecewriter.h"
#include "streamlayout.h"

namespace {

std::filesystem::path PathOf(const std::string& Utf8Name)
{
  return std::filesystem::path(std::u8string(Utf8Name.begin(), Utf8Name.end()));
}

// Whether anything holds the name: a file, a folder, or a link, even one
// that leads nowhere. A cut that must keep what is there takes none of them.
bool NameTaken(const std::string& Name)
{
  std::error_code Error;
  return std::filesystem::exists(std::filesystem::symlink_status(PathOf(Name), Error));
}

std::string TargetExistsMessage(const std::string& TargetName)
{
  return "File \"" + TargetName + "\" already exists";
}

void RefuseSourceAsTarget(const std::string& SourceName, const std::string& TargetName)
{
  std::error_code Error;
  if (std::filesystem::equivalent(PathOf(SourceName), PathOf(TargetName), Error))
    throw EMP3Error("Cannot create file \"" + TargetName + "\". It is the file being cut");
}

// The source's frames that hold its samples [Start, End).
TFrameRange FramesHolding(int64_t Start, int64_t End, const TStreamLayout& Layout)
{
  const int64_t Length = Layout.SamplesPerFrame();
  return {(Start + Layout.Lead()) / Length, (End + Layout.Lead() - 1) / Length};
}

} // namespace

TMp3Source::TMp3Source(const std::string& FileName)
    : FFileName(FileName), FSource(FileName, TFileStream::TMode::Read), FFrames(std::make_unique<TFrameIndex>())
{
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
  return Seconds > 0 ? std::llround(Seconds * SampleRate()) : 0;
}

// The analysis keeps the frame positions it had to count; any other VBR
// stream learns them as cuts walk to their frames.
TFrameIndex* TMp3Source::Frames()
{
  return FLayout->IsVBR ? FFrames.get() : nullptr;
}

// A piece written complete, still without the target's name.
struct TPendingPiece {
  std::string TargetName;
  bool Replace = false;
  TAtomicFile File;
  int64_t Size = 0;

  TPendingPiece(const std::string& Target, bool ReplaceExisting)
      : TargetName(Target), Replace(ReplaceExisting), File(Target)
  {
  }
  // Gives the piece its name; a name taken meanwhile is never replaced
  // unless the request said so.
  void Name()
  {
    if (!File.CommitUnsynced(Replace))
      throw ETargetExists(TargetExistsMessage(TargetName));
  }
};

TMp3Source::TLayoutWriter TMp3Source::LayoutOf(const TCutRequest& Request) const
{
  if (Request.End <= Request.Start)
    throw EMP3Error("The piece is empty: its end must lie after its start");
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, SampleCount());
  if (Start >= End)
    throw EMP3Error(BeyondEndMessage(Start, *FLayout));
  const TStreamLayout& Stream = *FLayout;
  if (Request.Layout == TCutLayout::SampleExact)
    return [=](TCutSource& Source, TPieceWriter& Piece) { WriteSampleExactPiece(Source, Start, End, Piece); };
  return [=, &Stream](TCutSource& Source, TPieceWriter& Piece) {
    WriteWholeFramesPiece(Source, FramesHolding(Start, End, Stream), Start, Piece);
  };
}

int64_t TMp3Source::Cut(const TCutRequest& Request, const std::string& TargetName)
{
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

std::unique_ptr<TPendingPiece> TMp3Source::WriteUnnamed(const TCutRequest& Request, const std::string& TargetName,
                                                        const TLayoutWriter& Layout)
{
  RefuseSourceAsTarget(FFileName, TargetName);
  const bool Replace = Request.Mode == TTargetMode::ReplaceExisting;
  if (!Replace && NameTaken(TargetName))
    throw ETargetExists(TargetExistsMessage(TargetName));

  auto Pending = std::make_unique<TPendingPiece>(TargetName, Replace);
  TCutSource Source{FSource, *FLayout, Frames()};
  TPieceWriter Piece(Source, Request, Pending->File.Stream());
  Layout(Source, Piece);
  Pending->Size = Piece.Size();
  return Pending;
}

int64_t TMp3Source::WritePiece(const TCutRequest& Request, const std::string& TargetName, const TLayoutWriter& Layout)
{
  const auto Pending = WriteUnnamed(Request, TargetName, Layout);
  FSource.CheckUnchanged(FFileName);
  Pending->Name();
  Pending->File.SyncFolder();
  return Pending->Size;
}

TCutBatch::TCutBatch(TMp3Source& Source) : FSource(Source) {}

TCutBatch::~TCutBatch() = default;

int64_t TCutBatch::Add(const TCutRequest& Request, const std::string& TargetName)
{
  FPieces.push_back(FSource.WriteUnnamed(Request, TargetName, FSource.LayoutOf(Request)));
  return FPieces.back()->Size;
}

void TCutBatch::Commit()
{
  if (FPieces.empty())
    return;
  FSource.FSource.CheckUnchanged(FSource.FFileName);
  // One wait for the disk: each piece's own sync then finds its bytes there.
  FPieces.front()->File.Stream().SyncFileSystem();
  std::vector<std::string> Named;  // under names that were free
  try {
    for (const auto& Piece : FPieces) {
      const bool WasFree = !NameTaken(Piece->TargetName);
      Piece->Name();
      if (WasFree)
        Named.push_back(Piece->TargetName);
    }
  } catch (...) {
    for (const auto& Name : Named) {
      std::error_code Error;
      std::filesystem::remove(PathOf(Name), Error);
    }
    throw;
  }
  for (const auto& Piece : FPieces)
    Piece->File.SyncFolder();
  FPieces.clear();
}
