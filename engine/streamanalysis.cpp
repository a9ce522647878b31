#include "streamanalysis.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audioend.h"
#include "blockio.h"
#include "frameindex.h"
#include "framesync.h"
#include "streamlayout.h"
#include "tagspan.h"

namespace trimbrook {

namespace {

// The first frame is usually near: a small block keeps the analysis of a
// big file to a few kilobytes read.
constexpr size_t SearchBlockSize = 64 * 1024;
// Where a file without a Xing or VBRI header is checked for frames of
// different bitrates: so many places spread over it, so many frames at each.
constexpr int BitrateCheckPlaces = 16;
constexpr int BitrateCheckFrames = 8;
// How far the check looks for a frame at each place: junk or a hole there
// is passed over, not read to its end.
constexpr int64_t BitrateCheckReach = 64 * 1024;
// How far a header frame's byte count may lie from the bytes really there
// and still be believed: a frame or two.
constexpr int64_t ByteCountSlack = 2 * MaxFrameLength;

// The first confirmed frame behind the leading tags.
std::optional<TFrameSpan> FindFirstFrame(TFileStream& Stream, const TStreamLayout& Layout)
{
  TBlockReader Reader(Stream, Layout.AudioEnd, SearchBlockSize);
  return FindFrame(Reader, Layout.TagsEnd, nullptr);
}

// The valid header at Offset, of the same stream as Reference where given.
std::optional<TFrameHeader> AudioHeaderAt(TFileStream& Stream, const TStreamLayout& Layout, int64_t Offset,
                                          const TFrameHeader* Reference)
{
  if (Offset + FrameHeaderSize > Layout.AudioEnd)
    return std::nullopt;
  uint8_t Bytes[FrameHeaderSize];
  Stream.Seek(Offset);
  Stream.ReadExact(Bytes, sizeof Bytes);
  const auto Header = DecodeFrameHeader(Bytes);
  if (!Header || (Reference && !Header->SameStream(*Reference)))
    return std::nullopt;
  return Header;
}

void ReadHeaderFrame(TFileStream& Stream, TStreamLayout& Layout)
{
  const int64_t Available = std::min<int64_t>(Layout.FirstHeader.FrameLength, Layout.AudioEnd - Layout.AudioStart);
  std::vector<uint8_t> Frame(static_cast<size_t>(Available));
  Stream.Seek(Layout.AudioStart);
  Stream.ReadExact(Frame.data(), Frame.size());
  Layout.Xing = ReadXingHeader(Frame, Layout.FirstHeader);
  if (!Layout.Xing)
    Layout.Vbri = ReadVbriHeader(Frame, Layout.FirstHeader);
  Layout.FirstAudioFrame = Layout.AudioStart + (Layout.HasHeaderFrame() ? Layout.FirstHeader.FrameLength : 0);

  // A cut's first audio frame may be a reservoir frame of another bitrate
  // than the rest; the frame behind it tells the stream's.
  Layout.AudioHeader = Layout.FirstHeader;
  Layout.SecondAudioFrame = Layout.FirstAudioFrame + Layout.FirstHeader.FrameLength;
  if (const auto First = AudioHeaderAt(Stream, Layout, Layout.FirstAudioFrame, &Layout.FirstHeader)) {
    Layout.AudioHeader = *First;
    Layout.SecondAudioFrame = Layout.FirstAudioFrame + First->FrameLength;
    if (const auto Second = AudioHeaderAt(Stream, Layout, Layout.SecondAudioFrame, &Layout.FirstHeader))
      Layout.AudioHeader = *Second;
  }
}

// Whether frames at places spread over the file have another bitrate than
// the stream's second audio frame. At each place the search resynchronises
// and the first frame found is passed over, since a false sync in audio
// data may stand in front of the real chain.
bool BitratesDiffer(TFileStream& Stream, const TStreamLayout& Layout)
{
  TBlockReader Reader(Stream, Layout.AudioEnd, SearchBlockSize);
  const int64_t Span = Layout.AudioEnd - Layout.SecondAudioFrame;
  for (int Place = 0; Place < BitrateCheckPlaces && Span > 0; ++Place) {
    const int64_t From = Layout.SecondAudioFrame + Span * Place / BitrateCheckPlaces;
    const auto Found = FindFrame(Reader, From, &Layout.FirstHeader, From + BitrateCheckReach);
    if (!Found)
      continue;
    TFrameWalker Walker(Reader, Found->End(), Layout.FirstHeader);
    for (int i = 0; i < BitrateCheckFrames; ++i) {
      const auto Frame = Walker.Next();
      if (!Frame)
        break;
      if (Frame->Header.Bitrate != Layout.AudioHeader.Bitrate)
        return true;
    }
  }
  return false;
}

struct THeaderCounts {
  std::optional<uint32_t> Frames, Bytes;
};

THeaderCounts HeaderCountsOf(const TStreamLayout& Layout)
{
  if (Layout.Xing)
    return {Layout.Xing->FrameCount, Layout.Xing->ByteCount};
  if (Layout.Vbri)
    return {Layout.Vbri->FrameCount, Layout.Vbri->ByteCount};
  return {};
}

// The header frame's frame count, where the bytes really there agree with
// its byte count: a file cut short, or one whose counts were never filled
// in, has its frames counted instead.
std::optional<int64_t> TrustedFrameCount(const TStreamLayout& Layout)
{
  const THeaderCounts Counts = HeaderCountsOf(Layout);
  if (!Counts.Frames || !Counts.Bytes || *Counts.Frames == 0)
    return std::nullopt;
  const int64_t Bytes = Layout.AudioEnd - Layout.AudioStart;
  if (std::llabs(static_cast<int64_t>(*Counts.Bytes) - Bytes) > ByteCountSlack)
    return std::nullopt;
  if (*Counts.Frames > (Layout.AudioEnd - Layout.FirstAudioFrame) / MinFrameLength(Layout.FirstHeader))
    return std::nullopt;
  return *Counts.Frames;
}

// A CBR stream plays its audio bytes at its bitrate: the frame count is the
// bytes over the exact mean frame length (padding included).
int64_t CbrFrameCount(const TStreamLayout& Layout)
{
  const double MeanLength =
      static_cast<double>(Layout.AudioHeader.Bitrate) / 8.0 * Layout.FirstHeader.SecondsPerFrame();
  return std::llround(static_cast<double>(Layout.AudioEnd - Layout.FirstAudioFrame) / MeanLength);
}

// A stream is complete when it has the frames its header frame claims.
void SetComplete(TStreamLayout& Layout)
{
  if (const auto Claimed = HeaderCountsOf(Layout).Frames)
    Layout.Complete = Layout.FrameCount == static_cast<int64_t>(*Claimed);
}

void CountFrames(TFileStream& Stream, TStreamLayout& Layout, TFrameIndex* Frames)
{
  TBlockReader Reader(Stream, Layout.AudioEnd);
  TFrameIndex Index = IndexFrames(Reader, Layout);
  Layout.FrameCount = Index.Count();
  SetComplete(Layout);
  if (Frames)
    *Frames = std::move(Index);
}

// The bytes behind the last frame (a reserved but unwritten tail, junk) are
// no audio: the count stops where the frames do, and cuts read no further.
void CountCbrFrames(TFileStream& Stream, TStreamLayout& Layout)
{
  Layout.AudioEnd = LastFrameEnd(Stream, Layout);
  Layout.FrameCount = CbrFrameCount(Layout);
  SetComplete(Layout);
}

// Where the audio ends for an ID3v1 tag of Id3v1Size bytes: in front of it
// and of the tags in front of it.
void SetAudioEnd(TFileStream& Stream, TStreamLayout& Layout, int32_t Id3v1Size)
{
  Layout.Id3v1Size = Id3v1Size;
  Layout.AudioEnd = TrailingTagsStart(Stream, Layout.TagsEnd, Layout.SourceSize - Id3v1Size);
}

// An ID3v1 tag is the last thing in a file: "TAG" 128 bytes before the end
// of one that ends with another tag is part of that tag.
int32_t Id3v1SizeOf(TFileStream& Stream, const TStreamLayout& Layout)
{
  if (!EndsWithId3v1Tag(Stream, Layout.SourceSize) ||
      TrailingTagsStart(Stream, Layout.TagsEnd, Layout.SourceSize) < Layout.SourceSize)
    return 0;
  return Id3v1TagSize;
}

// Why a file holds no frame, the likeliest reason first: a download or copy
// cut short ends inside its first tag or frame.
std::string NoAudioReason(TFileStream& Stream, const TStreamLayout& Layout)
{
  const std::string Name = Quoted(Stream.Name());
  if (Layout.SourceSize == 0)
    return Name + " is empty";
  const int64_t TagsClaim = LeadingTagsClaim(Stream, Layout.SourceSize);
  if (TagsClaim > Layout.SourceSize)
    return Name + " is cut short: it ends at byte " + std::to_string(Layout.SourceSize) +
           ", inside its ID3v2 tag (of " + std::to_string(TagsClaim) + " bytes)";
  if (const auto Header = AudioHeaderAt(Stream, Layout, Layout.TagsEnd, nullptr);
      Header && Layout.TagsEnd + Header->FrameLength > Layout.AudioEnd)
    return Name + " is cut short: its audio ends at byte " + std::to_string(Layout.AudioEnd) +
           ", inside its first frame";
  return Name + " holds no MPEG audio";
}

}  // namespace

TStreamLayout AnalyseStream(TFileStream& Stream, TFrameIndex* Frames)
{
  TStreamLayout Layout;
  Layout.SourceSize = Stream.Size();
  Layout.TagsEnd = LeadingTagsEnd(Stream, Layout.SourceSize);
  SetAudioEnd(Stream, Layout, Id3v1SizeOf(Stream, Layout));
  auto First = FindFirstFrame(Stream, Layout);
  if (!First && Layout.Id3v1Size > 0) {
    // Audio bytes can spell "TAG" 128 bytes before the end (a cut may end
    // just so). A tag that leaves no frame in front of it is none.
    SetAudioEnd(Stream, Layout, 0);
    First = FindFirstFrame(Stream, Layout);
  }
  if (!First)
    throw EMP3Error(EMP3Error::TKind::NoAudio, Stream.Name(), ReadErrorText(NoAudioReason(Stream, Layout)));
  Layout.FirstHeader = First->Header;
  Layout.AudioStart = First->Offset;
  ReadHeaderFrame(Stream, Layout);

  const bool HasVbrHeader = (Layout.Xing && !Layout.Xing->IsInfo) || Layout.Vbri;
  Layout.IsVBR = HasVbrHeader || BitratesDiffer(Stream, Layout);
  if (const auto Count = TrustedFrameCount(Layout))
    Layout.FrameCount = *Count;
  else if (Layout.IsVBR)
    CountFrames(Stream, Layout, Frames);
  else
    CountCbrFrames(Stream, Layout);
  return Layout;
}

}  // namespace trimbrook
