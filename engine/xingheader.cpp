/*
 * Reads, rewrites and builds the header frame at the front of an MP3 stream, and samples frame
 * positions for its seek table. Reading and patching both work out the field places from the flags
 * word through FieldOffsetsOf, so they agree as long as the flags in the frame stay the same. A
 * built frame has zero counts and can go through ReadXingHeader to get the TXingHeader that
 * PatchXingHeader needs. TTocBuilder takes the frames first, and its Build then gives the table
 * for TXingUpdate.
 */
#include "xingheader.h"

#include <algorithm>
#include <cstring>

#include "bigendian.h"
#include "lamecrc.h"

namespace trimbrook {

namespace {

constexpr size_t MarkerSize = 4;
constexpr uint32_t FramesFlag = 0x1;
constexpr uint32_t BytesFlag = 0x2;
constexpr uint32_t TocFlag = 0x4;
constexpr uint32_t QualityFlag = 0x8;

// Encoders that write the extension, by its first four bytes.
constexpr const char* LameEncoders[] = {"LAME", "Lavc", "Lavf"};

bool IsLameEncoder(const uint8_t* Bytes)
{
  return std::any_of(std::begin(LameEncoders), std::end(LameEncoders),
                     [Bytes](const char* Name) { return std::memcmp(Bytes, Name, 4) == 0; });
}

// The marker stands where the side information ends; lame and ffmpeg put
// it there without regard to a CRC.
size_t MarkerOffsetOf(const TFrameHeader& Header)
{
  return FrameHeaderSize + static_cast<size_t>(Header.SideInfoSize);
}

struct TFieldOffsets {
  std::optional<size_t> Frames, Bytes, Toc;
  size_t End = 0;  // behind the Xing fields: where a LAME extension begins
};

// Each field present pushes the later ones back. With the marker at 36 and flags 0x3, Frames is
// 44, Bytes 48, Toc stays empty and End is 52.
TFieldOffsets FieldOffsetsOf(size_t MarkerOffset, uint32_t Flags)
{
  TFieldOffsets Offsets;
  size_t Position = MarkerOffset + MarkerSize + 4;
  if (Flags & FramesFlag) {
    Offsets.Frames = Position;
    Position += 4;
  }
  if (Flags & BytesFlag) {
    Offsets.Bytes = Position;
    Position += 4;
  }
  if (Flags & TocFlag) {
    Offsets.Toc = Position;
    Position += XingTocSize;
  }
  // The quality value is neither read nor rewritten here, but it still moves End.
  if (Flags & QualityFlag)
    Position += 4;
  Offsets.End = Position;
  return Offsets;
}

}  // namespace

namespace {

// False for an absent field too, so a caller may dereference Field after a true result.
bool Inside(std::optional<size_t> Field, size_t Width, size_t Length)
{
  return Field && *Field + Width <= Length;
}

std::optional<TLameExtension> ReadLameExtension(const uint8_t* Bytes, size_t Lame, size_t Length)
{
  // The length test must come first: it also covers the four name bytes that IsLameEncoder
  // compares.
  if (Lame + LameField::DelayPadding + 3 > Length || !IsLameEncoder(Bytes + Lame))
    return std::nullopt;
  const uint8_t* DelayPadding = Bytes + Lame + LameField::DelayPadding;
  TLameExtension Extension;
  Extension.Offset = Lame;
  // The middle byte is shared: 24 04 5C in hex gives delay 0x240 = 576 and padding 0x45C = 1116.
  Extension.EncoderDelay = (DelayPadding[0] << 4) | (DelayPadding[1] >> 4);
  Extension.EncoderPadding = ((DelayPadding[1] & 0x0F) << 8) | DelayPadding[2];
  if (Lame + LameField::MusicLength + 4 <= Length)
    Extension.MusicLength = ReadBigEndian32(Bytes + Lame + LameField::MusicLength);
  Extension.Whole = Lame + LameField::Size <= Length;
  return Extension;
}

}  // namespace

std::optional<TXingHeader> ReadXingHeader(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  const size_t Length = std::min(Frame.size(), static_cast<size_t>(Header.FrameLength));
  const size_t Marker = MarkerOffsetOf(Header);
  // The flags word must fit as well, because it is read as soon as the marker matches.
  if (Marker + MarkerSize + 4 > Length)
    return std::nullopt;
  const uint8_t* Bytes = Frame.data();
  const bool IsXing = std::memcmp(Bytes + Marker, "Xing", MarkerSize) == 0;
  const bool IsInfo = std::memcmp(Bytes + Marker, "Info", MarkerSize) == 0;
  if (!IsXing && !IsInfo)
    return std::nullopt;

  TXingHeader Xing;
  Xing.IsInfo = IsInfo;
  Xing.MarkerOffset = Marker;
  const TFieldOffsets Offsets = FieldOffsetsOf(Marker, ReadBigEndian32(Bytes + Marker + MarkerSize));
  if (Inside(Offsets.Frames, 4, Length))
    Xing.FrameCount = ReadBigEndian32(Bytes + *Offsets.Frames);
  if (Inside(Offsets.Bytes, 4, Length))
    Xing.ByteCount = ReadBigEndian32(Bytes + *Offsets.Bytes);
  if (Inside(Offsets.Toc, XingTocSize, Length)) {
    Xing.Toc.emplace();
    std::copy_n(Bytes + *Offsets.Toc, XingTocSize, Xing.Toc->begin());
  }
  Xing.Lame = ReadLameExtension(Bytes, Offsets.End, Length);
  return Xing;
}

// Xing must come from ReadXingHeader on this same frame: its offsets are used as they stand, and
// the delay bytes are written without a length test of their own. Frame should end with the header
// frame, since its size alone bounds the other writes.
void PatchXingHeader(std::span<uint8_t> Frame, const TXingHeader& Xing, const TXingUpdate& Update)
{
  uint8_t* Bytes = Frame.data();
  const size_t Length = Frame.size();
  const TFieldOffsets Offsets =
      FieldOffsetsOf(Xing.MarkerOffset, ReadBigEndian32(Bytes + Xing.MarkerOffset + MarkerSize));
  if (Inside(Offsets.Frames, 4, Length))
    WriteBigEndian32(Bytes + *Offsets.Frames, Update.FrameCount);
  if (Inside(Offsets.Bytes, 4, Length))
    WriteBigEndian32(Bytes + *Offsets.Bytes, Update.ByteCount);
  if (Inside(Offsets.Toc, XingTocSize, Length))
    std::copy(Update.Toc.begin(), Update.Toc.end(), Bytes + *Offsets.Toc);
  if (!Xing.Lame)
    return;

  const size_t Lame = Xing.Lame->Offset;
  // Gapless players trim the delay from the first frame and the padding from
  // the last; a segment that does not keep those frames must not lose audio.
  const int32_t Delay = std::clamp(Update.EncoderDelay.value_or(Update.KeepEncoderDelay ? Xing.Lame->EncoderDelay : 0),
                                   0, MaxLameSamples);
  // A value set in Update wins over the Keep flag. The clamp keeps the top part within four bits
  // (4095 >> 8 is 15), so padding cannot spill into the delay's half of the shared byte.
  const int32_t Padding = std::clamp(
      Update.EncoderPadding.value_or(Update.KeepEncoderPadding ? Xing.Lame->EncoderPadding : 0), 0, MaxLameSamples);
  uint8_t* DelayPadding = Bytes + Lame + LameField::DelayPadding;
  DelayPadding[0] = static_cast<uint8_t>(Delay >> 4);
  DelayPadding[1] = static_cast<uint8_t>(((Delay & 0x0F) << 4) | (Padding >> 8));
  DelayPadding[2] = static_cast<uint8_t>(Padding);
  if (Lame + LameField::MusicLength + 4 <= Length)
    WriteBigEndian32(Bytes + Lame + LameField::MusicLength, Update.ByteCount);
  if (Lame + LameField::MusicCrc + 2 <= Length)
    WriteBigEndian16(Bytes + Lame + LameField::MusicCrc, Update.MusicCrc);
  // The tag CRC covers the music CRC, so it comes last.
  if (Xing.Lame->Whole)
    WriteBigEndian16(Bytes + Lame + LameField::TagCrc, LameTagCrc({Bytes, Lame + LameField::TagCrc}));
}

std::vector<uint8_t> BuildXingHeaderFrame(const uint8_t* Reference, bool IsInfo)
{
  constexpr uint32_t AllFields = FramesFlag | BytesFlag | TocFlag | QualityFlag;
  // 156 bytes, from the marker to the end of the extension.
  const size_t Needed = MarkerSize + 4 + 4 + 4 + XingTocSize + 4 + LameField::Size;
  // When no frame header fits, the result is an empty vector, which a caller must test for before
  // patching.
  const auto HeaderBytes = SmallestFrameHolding(Reference, static_cast<int32_t>(Needed));
  if (!HeaderBytes)
    return {};
  const auto Header = DecodeFrameHeader(HeaderBytes->data());
  std::vector<uint8_t> Frame(static_cast<size_t>(Header->FrameLength), 0);
  std::copy(HeaderBytes->begin(), HeaderBytes->end(), Frame.begin());
  uint8_t* Marker = Frame.data() + MarkerOffsetOf(*Header);
  std::memcpy(Marker, IsInfo ? "Info" : "Xing", MarkerSize);
  // These flags put the extension 120 bytes behind the marker. ReadLameExtension finds it there
  // only by the encoder name written next.
  WriteBigEndian32(Marker + MarkerSize, AllFields);
  // Decoders take delay and padding only from an extension whose encoder
  // name they know; the LAME tag's own name is the one every decoder reads.
  std::memcpy(Marker + FieldOffsetsOf(0, AllFields).End, LameEncoders[0], 4);
  return Frame;
}

// Keeps FPositions[k] as the position of frame k x FStride, which Build relies on. FCount is the
// index of the current frame until the last line raises it.
void TTocBuilder::AddFrame(int64_t Position)
{
  if (FCount % FStride == 0) {
    // At frame 4096 the list is full: frames 0, 2, ... 4094 move to the front, FStride becomes 2,
    // and frame 4096 lands at index 2048.
    if (FPositions.size() == Capacity) {
      // Keep frames 0, 2 x FStride, 4 x FStride, ...
      for (size_t i = 0; i < Capacity / 2; ++i)
        FPositions[i] = FPositions[2 * i];
      FPositions.resize(Capacity / 2);
      FStride *= 2;
    }
    if (FCount % FStride == 0)
      FPositions.push_back(Position);
  }
  ++FCount;
}

TXingToc TTocBuilder::Build(int64_t ByteCount) const
{
  TXingToc Toc{};
  if (FCount == 0 || ByteCount <= 0)
    return Toc;
  for (size_t i = 0; i < XingTocSize; ++i) {
    // Stays below FCount because i is at most 99. The division by FStride then rounds down to a
    // kept frame: with 5100 frames and FStride 2, entry 33 wants frame 1683 and takes index 841,
    // frame 1682.
    const int64_t Frame = static_cast<int64_t>(i) * FCount / static_cast<int64_t>(XingTocSize);
    const int64_t Position = FPositions[static_cast<size_t>(Frame / FStride)];
    // Position 300 of 400 bytes gives 192. A position at or past ByteCount would give 256 or more
    // and wrap in a byte, hence the limit of 255.
    Toc[i] = static_cast<uint8_t>(std::min<int64_t>(255, Position * 256 / ByteCount));
  }
  return Toc;
}

}  // namespace trimbrook
