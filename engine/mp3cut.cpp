// TMp3Source: one analysed file, any number of cuts, alone or in batches.
#include "mp3cut.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>

#include "atomicfile.h"
#include "cutlayouts.h"
#include "filegain.h"
#include "filename.h"
#include "filestream.h"
#include "frameindex.h"
#include "pendingpieces.h"
#include "piecewriter.h"
#include "retag.h"
#include "streamanalysis.h"
#include "streamfacts.h"
#include "streamlayout.h"

namespace trimbrook {

namespace {

// Whether anything holds the name: a file, a folder, or a link, even one
// that leads nowhere. A cut that must keep what is there takes none of them.
bool NameTaken(const std::string& Name)
{
  std::error_code Error;
  return std::filesystem::exists(std::filesystem::symlink_status(NativePath(Name), Error));
}

void RefuseSourceAsTarget(const std::string& SourceName, const std::string& TargetName)
{
  std::error_code Error;
  if (std::filesystem::equivalent(NativePath(SourceName), NativePath(TargetName), Error))
    throw EMP3Error(EMP3Error::TKind::TargetIsSource, TargetName,
                    "Cannot create file \"" + TargetName + "\". It is the file being cut");
}

TPieceTags TagsOf(const TPieceOptions& Options)
{
  return {Options.IncludeTags, Options.Id3v2Tag ? &*Options.Id3v2Tag : nullptr};
}

// The source has no frame First to copy.
EMP3Error NoFrameNumbered(int64_t First, const TStreamLayout& Layout, const std::string& FileName)
{
  const std::string Frame = "frame " + std::to_string(First);
  const std::string Count = std::to_string(Layout.FrameCount) + " frames";
  if (First < Layout.FrameCount)
    return EMP3Error(EMP3Error::TKind::FramesRunOut, FileName,
                     "No audio frame found from " + Frame + " on: the audio is damaged before its end (" + Count + ")",
                     First);
  return EMP3Error(EMP3Error::TKind::StartPastEnd, FileName,
                   "The piece's first " + Frame + " lies at or past the end of the audio (" + Count + ")", First);
}

// Hands what a gain did to the caller who asked.
void Tell(const std::optional<TFrameGain>& Gain, TGainReport* Report)
{
  if (Report)
    *Report = Gain ? Gain->Report() : TGainReport{};
}

}  // namespace

int32_t StepsNearest(double Decibels)
{
  const double Steps = std::round(Decibels / DecibelsPerStep);
  // Beyond 255 steps every granule is clamped either way.
  return static_cast<int32_t>(std::clamp(Steps, -255.0, 255.0));
}

// The open source, its analysis and the frame positions found so far, and
// the steps of a cut, which single cuts and batches share.
struct TMp3Source::TImpl {
  // Writes a piece's audio in one of the layouts (cutlayouts.h).
  using TLayoutWriter = std::function<void(TCutSource&, TPieceWriter&)>;

  explicit TImpl(const std::string& Name);
  TImpl(TFileHandle File, const std::string& ShownName);

  // The layout that Request asks for, at the positions it gives; throws
  // EMP3Error for an empty piece or one that starts past the end.
  TLayoutWriter LayoutOf(const TCutRequest& Request) const;
  // Refuses a target that is the source itself, or whose name is taken
  // when the options say KeepExisting.
  void CheckTarget(const TPieceOptions& Options, const std::string& TargetName) const;
  // The gain of the piece Request asks for, if it has one.
  std::optional<TFrameGain> GainOf(const TCutRequest& Request) const;
  // Writes the piece into Target; returns its size.
  int64_t WriteInto(const TPieceOptions& Options, TFileStream& Target, const TLayoutWriter& Layout,
                    TFrameGain* Gain = nullptr);
  // A whole cut around its layout: the target checked, the piece written
  // into a file without the target's name, the source checked, and the
  // file put in place.
  int64_t WritePiece(const TPieceOptions& Options, const std::string& TargetName, const TLayoutWriter& Layout,
                     TFrameGain* Gain = nullptr);
  // The frame positions a cut walks by: kept for a VBR stream only, since
  // a CBR stream's follow from their numbers.
  TFrameIndex* KeptFrames();
  // Throws when the source changed since it was analysed: its bytes, or
  // the file its name leads to.
  void CheckUnchanged() const;

  std::string FileName;
  bool Named = true;  // FileName leads to the file; else it only shows it
  TFileStream Stream;
  TFrameIndex Frames;
  TStreamLayout Layout;
};

TMp3Source::TImpl::TImpl(const std::string& Name)
    : FileName(Name), Stream(Name, TFileStream::TMode::Read), Layout(AnalyseStream(Stream, &Frames))
{
}

TMp3Source::TImpl::TImpl(TFileHandle File, const std::string& ShownName)
    : FileName(ShownName), Named(false), Stream(TFileStream::ForReading(File, ShownName)),
      Layout(AnalyseStream(Stream, &Frames))
{
}

void TMp3Source::TImpl::CheckUnchanged() const
{
  Stream.CheckUnchanged(Named ? FileName : std::string());
}

// The analysis keeps the frame positions it had to count; any other VBR
// stream learns them as cuts walk to their frames.
TFrameIndex* TMp3Source::TImpl::KeptFrames()
{
  return Layout.IsVBR ? &Frames : nullptr;
}

TMp3Source::TImpl::TLayoutWriter TMp3Source::TImpl::LayoutOf(const TCutRequest& Request) const
{
  if (Request.End <= Request.Start)
    throw EMP3Error(EMP3Error::TKind::EmptyPiece, FileName, "The piece is empty: its end must lie after its start");
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, Layout.SampleCount());
  if (Start >= End)
    throw NoFramesFrom(Start, Layout, FileName);
  if (Request.Layout == TCutLayout::SampleExact)
    return [=](TCutSource& Source, TPieceWriter& Piece) { WriteSampleExactPiece(Source, Start, End, Piece); };
  return [=](TCutSource& Source, TPieceWriter& Piece) {
    const TStreamLayout& Stream = Source.Layout;
    const int64_t Length = Stream.SamplesPerFrame();
    // The frames that hold the samples [Start, End).
    if (!WriteWholeFramesPiece(Source, (Start + Stream.Lead()) / Length, (End + Stream.Lead() - 1) / Length, Piece))
      throw NoFramesFrom(Start, Stream, Source.Stream.Name());
  };
}

void TMp3Source::TImpl::CheckTarget(const TPieceOptions& Options, const std::string& TargetName) const
{
  if (Named)
    RefuseSourceAsTarget(FileName, TargetName);
  if (Options.Mode == TTargetMode::KeepExisting && NameTaken(TargetName))
    throw ETargetExists(TargetName);
}

std::optional<TFrameGain> TMp3Source::TImpl::GainOf(const TCutRequest& Request) const
{
  if (!Request.Gain.Changes())
    return std::nullopt;
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, Layout.SampleCount());
  const TGainChange& Gain = Request.Gain;
  return TFrameGain(TGainPlan(Gain.Steps, Start, End, Layout.Lead(), Gain.FadeIn, Gain.FadeOut));
}

int64_t TMp3Source::TImpl::WriteInto(const TPieceOptions& Options, TFileStream& Target, const TLayoutWriter& Writer,
                                     TFrameGain* Gain)
{
  TCutSource Source{Stream, Layout, KeptFrames()};
  TPieceWriter Piece(Source, TagsOf(Options), Target, Gain);
  Writer(Source, Piece);
  return Piece.Size();
}

int64_t TMp3Source::TImpl::WritePiece(const TPieceOptions& Options, const std::string& TargetName,
                                      const TLayoutWriter& Writer, TFrameGain* Gain)
{
  CheckTarget(Options, TargetName);
  TAtomicFile File(TargetName);
  const int64_t Size = WriteInto(Options, File.Stream(), Writer, Gain);
  CheckUnchanged();
  if (!File.Commit(Options.Mode == TTargetMode::ReplaceExisting))
    throw ETargetExists(TargetName);
  return Size;
}

TMp3Source::TMp3Source(const std::string& FileName) : FImpl(std::make_unique<TImpl>(FileName)) {}

TMp3Source::TMp3Source(TFileHandle File, const std::string& ShownName) : FImpl(std::make_unique<TImpl>(File, ShownName))
{
}

TMp3Source::~TMp3Source() = default;

const std::string& TMp3Source::FileName() const
{
  return FImpl->FileName;
}
bool TMp3Source::IsVBR() const
{
  return FImpl->Layout.IsVBR;
}
int32_t TMp3Source::SampleRate() const
{
  return FImpl->Layout.SampleRate();
}
int32_t TMp3Source::Channels() const
{
  return FImpl->Layout.AudioHeader.Channels();
}
int32_t TMp3Source::SamplesPerFrame() const
{
  return FImpl->Layout.SamplesPerFrame();
}
int64_t TMp3Source::SampleCount() const
{
  return FImpl->Layout.SampleCount();
}
int64_t TMp3Source::SourceSize() const
{
  return FImpl->Layout.SourceSize;
}
int64_t TMp3Source::TagsEnd() const
{
  return FImpl->Layout.TagsEnd;
}
int64_t TMp3Source::AudioStart() const
{
  return FImpl->Layout.AudioStart;
}
int32_t TMp3Source::Id3v1Size() const
{
  return FImpl->Layout.Id3v1Size;
}

std::vector<uint8_t> TMp3Source::Id3v2Tags()
{
  std::vector<uint8_t> Tags(static_cast<size_t>(FImpl->Layout.TagsEnd));
  FImpl->Stream.Seek(0);
  FImpl->Stream.ReadExact(Tags.data(), Tags.size());
  return Tags;
}

TStreamFacts TMp3Source::Facts()
{
  return StreamFacts(FImpl->Stream, FImpl->Layout);
}

double TMp3Source::Duration() const
{
  return static_cast<double>(SampleCount()) / SampleRate();
}

int64_t TMp3Source::SampleAt(double Seconds) const
{
  return Seconds > 0 ? std::llround(Seconds * SampleRate()) : 0;
}

int32_t TMp3Source::FrameLengthAt(int64_t Offset)
{
  uint8_t Bytes[FrameHeaderSize];
  FImpl->Stream.Seek(Offset);
  FImpl->Stream.ReadExact(Bytes, sizeof Bytes);
  const auto Header = DecodeFrameHeader(Bytes);
  if (!Header)
    throw EMP3Error(EMP3Error::TKind::NoFrameHeader, FileName(),
                    "No valid MPEG audio frame header at offset " + std::to_string(Offset), Offset);
  return Header->FrameLength;
}

int64_t TMp3Source::Cut(const TCutRequest& Request, const std::string& TargetName, TGainReport* Report)
{
  auto Gain = FImpl->GainOf(Request);
  const int64_t Size = FImpl->WritePiece(Request, TargetName, FImpl->LayoutOf(Request), Gain ? &*Gain : nullptr);
  Tell(Gain, Report);
  return Size;
}

int64_t TMp3Source::CutInto(const TCutRequest& Request, TFileHandle Target, const std::string& ShownName,
                            TGainReport* Report)
{
  const auto Layout = FImpl->LayoutOf(Request);
  TFileStream Stream(Target, ShownName);
  try {
    if (!Stream.IsRegularFile())
      throw CreateFailure(ShownName, "Not a regular file");
    auto Gain = FImpl->GainOf(Request);
    const int64_t Size = FImpl->WriteInto(Request, Stream, Layout, Gain ? &*Gain : nullptr);
    FImpl->CheckUnchanged();
    Tell(Gain, Report);
    Stream.Release();
    return Size;
  } catch (...) {
    Stream.Release();  // the caller's, also now
    throw;
  }
}

int64_t TMp3Source::CutFrames(const TFrameRange& Frames, const TPieceOptions& Options, const std::string& TargetName)
{
  if (Frames.First < 0 || Frames.Last < Frames.First)
    throw EMP3Error(EMP3Error::TKind::EmptyPiece, FileName(),
                    "The piece is empty: its first frame must be 0 or more, its last not before it");
  return FImpl->WritePiece(Options, TargetName, [&](TCutSource& Source, TPieceWriter& Piece) {
    if (!WriteWholeFramesPiece(Source, Frames.First, Frames.Last, Piece))
      throw NoFrameNumbered(Frames.First, Source.Layout, FileName());
  });
}

int64_t TMp3Source::FfmpegLeadIn(const TCutRequest& Request) const
{
  const int64_t Start = std::max<int64_t>(0, Request.Start);
  const int64_t End = std::min(Request.End, SampleCount());
  if (Request.Layout != TCutLayout::SampleExact || Start >= End)
    return 0;
  return SampleExactFfmpegLeadIn(Start, End, FImpl->Layout);
}

TMp3Source::TByteSpan TMp3Source::FramesHolding(int64_t Start, int64_t End)
{
  const TStreamLayout& Layout = FImpl->Layout;
  const int64_t Length = Layout.SamplesPerFrame();
  Start = std::clamp<int64_t>(Start, 0, SampleCount());
  const int64_t First = (Start + Layout.Lead()) / Length;
  const int64_t Last = End >= SampleCount() ? INT64_MAX : (std::max(End, Start + 1) - 1 + Layout.Lead()) / Length;
  const TFrameBytes Bytes = FrameBytes(FImpl->Stream, Layout, FImpl->KeptFrames(), First, Last);
  return {Bytes.Begin, Bytes.End};
}

int64_t TMp3Source::CopyWithTag(const std::vector<uint8_t>& Id3v2Tag, const std::string& TargetName, TTargetMode Mode)
{
  TPieceOptions Options;
  Options.Mode = Mode;
  FImpl->CheckTarget(Options, TargetName);
  TAtomicFile File(TargetName);
  const int64_t Size = WriteWithTag(FImpl->Stream, FImpl->Layout, Id3v2Tag, File.Stream());
  FImpl->CheckUnchanged();
  if (!File.Commit(Mode == TTargetMode::ReplaceExisting))
    throw ETargetExists(TargetName);
  return Size;
}

int64_t TMp3Source::ReplaceTag(const std::vector<uint8_t>& Id3v2Tag)
{
  if (!FImpl->Named)
    throw CreateFailure(FImpl->FileName, "A source without a name has no place to be replaced in");
  TAtomicFile File(FImpl->FileName);
  const int64_t Size = WriteWithTag(FImpl->Stream, FImpl->Layout, Id3v2Tag, File.Stream());
  FImpl->CheckUnchanged();
#ifdef _WIN32
  FImpl->Stream.Close();
#endif
  File.Commit(true);
  return Size;
}

struct TWholeFile::TImpl {
  explicit TImpl(const std::string& TargetName) : File(TargetName) {}
  TAtomicFile File;
};

TWholeFile::TWholeFile(const std::string& TargetName, const std::vector<uint8_t>& Bytes)
    : FImpl(std::make_unique<TImpl>(TargetName))
{
  FImpl->File.Stream().WriteExact(Bytes.data(), Bytes.size());
}

TWholeFile::~TWholeFile() = default;

bool TWholeFile::Commit(TTargetMode Mode)
{
  return FImpl->File.Commit(Mode == TTargetMode::ReplaceExisting);
}

TGainReport TMp3Source::GainFile(const TFileGain& Request, const std::string& TargetName)
{
  TImpl& Source = *FImpl;
  std::error_code Error;
  const bool InPlace =
      Source.Named && std::filesystem::equivalent(NativePath(Source.FileName), NativePath(TargetName), Error);
  if (!InPlace && Request.Mode == TTargetMode::KeepExisting && NameTaken(TargetName))
    throw ETargetExists(TargetName);
  TCutSource Cut{Source.Stream, Source.Layout, Source.KeptFrames()};
  const auto Write = [&](TAtomicFile& File, const std::vector<uint8_t>* Tag) {
    TFrameGain Gain{TGainPlan(Request.Steps)};
    TBlockWriter Writer(File.Stream());
    WriteGainedFile(Cut, Tag, Gain, Writer);
    return Gain.Report();
  };
  auto File = std::make_unique<TAtomicFile>(TargetName);
  const TGainReport Report = Write(*File, Request.Id3v2Tag ? &*Request.Id3v2Tag : nullptr);
  if (Request.Id3v2TagAfter) {
    const std::vector<uint8_t> Tag = Request.Id3v2TagAfter(Report);
    if (Request.Id3v2Tag && Tag.size() == Request.Id3v2Tag->size()) {
      File->Stream().Seek(0);
      File->Stream().WriteExact(Tag.data(), Tag.size());
    } else {
      File = std::make_unique<TAtomicFile>(TargetName);
      Write(*File, &Tag);
    }
  }
  // Frames read while someone wrote the file may be half old, half new;
  // in place, the new file would then replace the source with a mix.
  Source.CheckUnchanged();
  if (!File->Commit(InPlace || Request.Mode == TTargetMode::ReplaceExisting))
    throw ETargetExists(TargetName);
  return Report;
}

TGainRange TMp3Source::GainRange()
{
  TCutSource Source{FImpl->Stream, FImpl->Layout, FImpl->KeptFrames()};
  return ReadGainRange(Source);
}

struct TMp3Source::TCutBatch::TImpl {
  TImpl(TMp3Source::TImpl& From, const std::string& Path) : Source(From), Folder(Path, Path) {}

  TMp3Source::TImpl& Source;
  TFolderHandle Folder;
  TPendingPieces Pieces;
  size_t OpenPieces = 0;
  std::string NotUndone;
};

TMp3Source::TCutBatch::TCutBatch(TMp3Source& Source, const std::string& Folder)
    : FImpl(std::make_unique<TImpl>(*Source.FImpl, Folder))
{
}

TMp3Source::TCutBatch::~TCutBatch() = default;

int64_t TMp3Source::TCutBatch::Count() const
{
  return static_cast<int64_t>(FImpl->Pieces.size());
}

const std::string& TMp3Source::TCutBatch::NotUndone() const
{
  return FImpl->NotUndone;
}

int64_t TMp3Source::TCutBatch::Add(const TCutRequest& Request, const std::string& Name, TGainReport* Report)
{
  TMp3Source::TImpl& Source = FImpl->Source;
  const auto Layout = Source.LayoutOf(Request);
  Source.CheckTarget(Request, FImpl->Folder.PathOf(Name));
  auto Piece = std::make_unique<TPendingPiece>(Name, FImpl->Folder, Request.Mode == TTargetMode::ReplaceExisting);
  auto Gain = Source.GainOf(Request);
  Piece->Size = Source.WriteInto(Request, Piece->File.Stream(), Layout, Gain ? &*Gain : nullptr);
  Tell(Gain, Report);
  // The disk takes the piece while the next ones are written, so Commit
  // waits for little more than the last.
  Piece->File.StartWriteback();
  if (FImpl->OpenPieces < TempFilesKeptOpen())
    ++FImpl->OpenPieces;
  else
    Piece->File.Park();
  FImpl->Pieces.push_back(std::move(Piece));
  return FImpl->Pieces.back()->Size;
}

void TMp3Source::TCutBatch::Commit()
{
  auto& Pieces = FImpl->Pieces;
  if (Pieces.empty())
    return;
  FImpl->NotUndone.clear();
  FImpl->Source.CheckUnchanged();
  // Every piece is on its way to the disk (Add): the first sync waits for
  // the disk, and the file system commits the pieces' sizes and places
  // together, so the other syncs find little left to do.
  for (const auto& Piece : Pieces)
    Piece->File.Sync();
  TFolderNaming Naming(FImpl->Folder);
  try {
    NameAll(Pieces, FImpl->Folder, Naming);
  } catch (const std::exception&) {
    FImpl->NotUndone = Naming.Undo();
    throw;
  }
  Pieces.clear();
  FImpl->OpenPieces = 0;
}

}  // namespace trimbrook
