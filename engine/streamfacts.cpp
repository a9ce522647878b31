#include "streamfacts.h"

#include <algorithm>
#include <cstdint>

namespace trimbrook {

namespace {

// The encoder's name and version at the start of the LAME extension.
constexpr size_t EncoderLength = 9;

THeaderFrameKind HeaderFrameOf(const TStreamLayout& Layout)
{
  if (Layout.Xing)
    return Layout.Xing->IsInfo ? THeaderFrameKind::Info : THeaderFrameKind::Xing;
  return Layout.Vbri ? THeaderFrameKind::Vbri : THeaderFrameKind::None;
}

// The encoder's text, up to the first byte that is no printable ASCII:
// encoders pad it with zeros or spaces, and a damaged one must not reach a
// terminal or a JSON document as it is.
std::string EncoderOf(TFileStream& Stream, const TStreamLayout& Layout)
{
  const TLameExtension& Lame = *Layout.Xing->Lame;
  const int64_t Start = Layout.AudioStart + static_cast<int64_t>(Lame.Offset);
  const int64_t End =
      std::min(Start + static_cast<int64_t>(EncoderLength), Layout.AudioStart + Layout.FirstHeader.FrameLength);
  if (End <= Start)
    return {};
  char Text[EncoderLength];
  Stream.Seek(Start);
  Stream.ReadExact(Text, static_cast<size_t>(End - Start));
  std::string Encoder(Text, static_cast<size_t>(End - Start));
  Encoder.erase(std::find_if(Encoder.begin(), Encoder.end(), [](char C) { return C < 0x20 || C > 0x7E; }),
                Encoder.end());
  while (!Encoder.empty() && Encoder.back() == ' ')
    Encoder.pop_back();
  return Encoder;
}

// "ID3", then the major version.
int32_t Id3v2VersionOf(TFileStream& Stream, const TStreamLayout& Layout)
{
  if (Layout.TagsEnd == 0)
    return 0;
  uint8_t Head[4];
  Stream.Seek(0);
  Stream.ReadExact(Head, sizeof Head);
  return Head[3];
}

}  // namespace

TStreamFacts StreamFacts(TFileStream& Stream, const TStreamLayout& Layout)
{
  TStreamFacts Facts;
  Facts.AudioEnd = Layout.AudioEnd;
  Facts.FrameCount = Layout.FrameCount;
  Facts.HeaderFrame = HeaderFrameOf(Layout);
  if (Layout.HasLame()) {
    Facts.EncoderDelay = Layout.Xing->Lame->EncoderDelay;
    Facts.EncoderPadding = Layout.Xing->Lame->EncoderPadding;
    Facts.Encoder = EncoderOf(Stream, Layout);
  }
  Facts.Id3v2Version = Id3v2VersionOf(Stream, Layout);
  return Facts;
}

}  // namespace trimbrook
