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

bool FileExists(const std::string& Name)
{
  std::error_code Error;
  return std::filesystem::exists(PathOf(Name), Error);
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

int64_t TMp3Source::Cut(const TCutRequest& Request, const std::string& TargetName)
{
  if (Request.End <= Request.Start)
    throw EMP3Error("The piece is empty: its end must lie after its start");
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, SampleCount());
  if (Start >= End)
    throw EMP3Error(BeyondEndMessage(Start, *FLayout));
  return WritePiece(Request, TargetName, [&](TCutSource& Source, TPieceWriter& Piece) {
    if (Request.Layout == TCutLayout::SampleExact)
      WriteSampleExactPiece(Source, Start, End, Piece);
    else
      WriteWholeFramesPiece(Source, FramesHolding(Start, End, *FLayout), Start, Piece);
  });
}

int64_t TMp3Source::WritePiece(const TCutRequest& Request, const std::string& TargetName, const TLayoutWriter& Layout)
{
  RefuseSourceAsTarget(FFileName, TargetName);
  const bool Replace = Request.Mode == TTargetMode::ReplaceExisting;
  if (!Replace && FileExists(TargetName))
    throw ETargetExists(TargetExistsMessage(TargetName));

  TAtomicFile Target(TargetName);
  TCutSource Source{FSource, *FLayout, Frames()};
  TPieceWriter Piece(Source, Request, Target.Stream());
  Layout(Source, Piece);
  FSource.CheckUnchanged(FFileName);
  const int64_t Size = Piece.Size();
  if (!Target.Commit(Replace))
    throw ETargetExists(TargetExistsMessage(TargetName));
  return Size;
}
