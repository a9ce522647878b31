/*
 * Builds unusual and damaged MP3 files in memory by joining, cutting or patching bytes of
 * encoder-made fixtures. BuildHandMadeFixture picks a builder by file name; the builder reads its
 * sources afresh and returns a new byte vector, so builders share no state and can run in any
 * order. Those that alter particular frames find them with WalkFrames and then write at fixed
 * offsets, so they depend on the stream layout of the fixture they name. The APE and Lyrics3
 * functions are also open to tests that append tags to streams of their own.
 */
#include "handmade.h"

#include <algorithm>
#include <cstdio>

#include "frameheader.h"
#include "tagspan.h"
#include "testtools.h"
#include "vbriheader.h"

using namespace trimbrook;

namespace {

// Overwrites Width bytes that must already exist, highest byte first: 75 at width 2 becomes 00 4B.
void PutBigEndian(TBytes& Bytes, size_t At, uint32_t Value, int Width)
{
  for (int i = 0; i < Width; ++i)
    Bytes[At + static_cast<size_t>(i)] = static_cast<uint8_t>(Value >> (8 * (Width - 1 - i)));
}

TBytes VbriFile()
{
  const TBytes Audio = ReadAll(Fixture("vbr_noheader_44k.mp3"));
  const auto Frames = WalkFrames(Audio, 0, static_cast<int64_t>(Audio.size()));
  // A silent 128 kbit/s frame, 417 bytes, with the VBRI fields and an
  // empty table of contents.
  TBytes Header(417, 0);
  const uint8_t Bytes[4] = {0xFF, 0xFB, 0x90, 0x64};
  std::copy_n(Bytes, 4, Header.begin());
  std::copy_n("VBRI", 4, Header.begin() + VbriMarkerOffset);
  PutBigEndian(Header, VbriMarkerOffset + 4, 1, 2);   // version
  PutBigEndian(Header, VbriMarkerOffset + 8, 75, 2);  // quality
  // The byte count includes this header frame, while the frame count after it covers only the
  // audio frames behind it.
  PutBigEndian(Header, VbriMarkerOffset + 10, static_cast<uint32_t>(Header.size() + Audio.size()), 4);
  PutBigEndian(Header, VbriMarkerOffset + 14, static_cast<uint32_t>(Frames.Offsets.size()), 4);
  PutBigEndian(Header, VbriMarkerOffset + 20, 1, 2);  // table scale
  PutBigEndian(Header, VbriMarkerOffset + 22, 2, 2);  // bytes per entry
  Header.insert(Header.end(), Audio.begin(), Audio.end());
  return Header;
}

TBytes TruncatedFile()
{
  TBytes Bytes = ReadAll(Fixture("vbr_stereo_44k.mp3"));
  // Multiplying before dividing keeps the cut at 40 %; the length is not rounded to a frame
  // boundary.
  Bytes.resize(Bytes.size() * 2 / 5);
  return Bytes;
}

TBytes ShortLameFrameFile()
{
  const TBytes Source = ReadAll(Fixture("cbr_info_44k.mp3"));
  const auto Header = *DecodeFrameHeader(Source.data());
  // 56 kbit/s at 44.1 kHz without padding: 182 bytes. The LAME extension
  // begins at 156, so its delay and padding (177-179) lie inside the frame
  // and its music length and CRCs do not.
  const auto Short = WithBitrateIndex(Source.data(), 4);
  // The first 182 bytes of the source's Info frame stay, so the marker and the start of the LAME
  // extension survive; only the frame header is replaced, to state the shorter length.
  TBytes Bytes(Source.begin(), Source.begin() + 182);
  std::copy(Short.begin(), Short.end(), Bytes.begin());
  Bytes[1] = Source[1];  // keep the source's protection bit
  // Resumes behind the source's full-length first frame, so the next audio frame starts exactly
  // where the shortened one ends.
  Bytes.insert(Bytes.end(), Source.begin() + Header.FrameLength, Source.end());
  return Bytes;
}

TBytes JunkAfterTagFile()
{
  const TBytes Source = ReadAll(Fixture("tags_both.mp3"));
  TFileStream Stream(Fixture("tags_both.mp3"), TFileStream::TMode::Read);
  const auto TagsEnd = static_cast<size_t>(LeadingTagsEnd(Stream, static_cast<int64_t>(Source.size())));
  TBytes Junk(700);
  // Values run from 0 to 250, so no byte is 0xFF and no frame sync can begin inside the junk.
  for (size_t i = 0; i < Junk.size(); ++i)
    Junk[i] = static_cast<uint8_t>(i % 251);
  TBytes Bytes(Source.begin(), Source.begin() + static_cast<std::ptrdiff_t>(TagsEnd));
  Bytes.insert(Bytes.end(), Junk.begin(), Junk.end());
  Bytes.insert(Bytes.end(), Source.begin() + static_cast<std::ptrdiff_t>(TagsEnd), Source.end());
  return Bytes;
}

TBytes ZeroTailFile()
{
  TBytes Bytes = ReadAll(Fixture("cbr_info_44k.mp3"));
  // Growing the vector fills it with zeros: a quarter of the old length is a fifth of the new one.
  Bytes.resize(Bytes.size() * 5 / 4);
  return Bytes;
}

TBytes ApeFramesFile()
{
  TBytes Bytes = ReadAll(Fixture("cbr_plain_44k.mp3"));
  // The tag holds its own copy of the frames, so the span into Bytes is no longer needed when the
  // insertion below reallocates.
  const TBytes Tag = ApeTag(std::span(Bytes).first(47 * 1024), false);
  Bytes.insert(Bytes.end(), Tag.begin(), Tag.end());
  return Bytes;
}

TBytes Lyrics3File()
{
  TBytes Bytes = ReadAll(Fixture("vbr_stereo_44k.mp3"));
  const TBytes Lyrics = Lyrics3v2Block("[00:01.00]la la");
  const TBytes Tagged = ReadAll(Fixture("id3v1.mp3"));
  // The lyrics go first because an ID3v1 tag has to be the last thing in a file.
  Bytes.insert(Bytes.end(), Lyrics.begin(), Lyrics.end());
  Bytes.insert(Bytes.end(), Tagged.end() - Id3v1TagSize, Tagged.end());
  return Bytes;
}

// Writes a granule's global_gain straight into an MPEG-1 stereo frame without
// a CRC: its side information holds main_data_begin (9 bits), private bits (3)
// and scfsi (8), then 59 bits per granule and channel, global_gain from the
// 22nd on.
void SetStereoGain(TBytes& Bytes, size_t Frame, int Field, uint8_t Gain)
{
  // Field runs from 0 to 3: both channels of the first granule, then both of the second. Field 0
  // starts at bit 41, which is bit 1 of side information byte 5, so the gain straddles two bytes
  // and is written bit by bit, leaving its neighbours unchanged.
  const size_t First = 20 + 59 * static_cast<size_t>(Field) + 21;
  for (size_t Bit = 0; Bit < 8; ++Bit) {
    const size_t At = Frame + 4 + (First + Bit) / 8;
    const uint8_t Mask = static_cast<uint8_t>(0x80 >> ((First + Bit) % 8));
    Bytes[At] = static_cast<uint8_t>((Gain & (0x80 >> Bit)) ? Bytes[At] | Mask : Bytes[At] & ~Mask);
  }
}

TBytes GainExtremesFile()
{
  TBytes Bytes = ReadAll(Fixture("cbr_plain_44k.mp3"));
  const auto Frames = WalkFrames(Bytes, 0, static_cast<int64_t>(Bytes.size()));
  const uint8_t Gains[2][4] = {{0, 255, 1, 254}, {2, 253, 0, 0}};
  for (size_t Frame = 0; Frame < 2; ++Frame)
    for (int Field = 0; Field < 4; ++Field)
      SetStereoGain(Bytes, static_cast<size_t>(Frames.Offsets[10 + Frame]), Field, Gains[Frame][Field]);
  return Bytes;
}

// Every joint-stereo frame with intensity stereo switched on too (bit 4 of
// the mode extension), which no encoder at hand writes.
TBytes IntensityFile()
{
  TBytes Bytes = ReadAll(Fixture("cbr_info_44k.mp3"));
  const auto Frames = WalkFrames(Bytes, 0, static_cast<int64_t>(Bytes.size()));
  // Starts at 1 to leave the Info header frame as it is.
  for (size_t i = 1; i < Frames.Offsets.size(); ++i) {
    uint8_t& Mode = Bytes[static_cast<size_t>(Frames.Offsets[i]) + 3];
    // The mode extension has a meaning only in joint stereo. A byte 0x64 becomes 0x74, its
    // mid/side bit kept.
    if ((Mode >> 6) == static_cast<int>(TChannelMode::JointStereo))
      Mode |= 0x10;
  }
  return Bytes;
}

// Frame 5 behind the header frame with a bit of its side information
// flipped, so that its CRC fails.
TBytes BadCrcFile()
{
  TBytes Bytes = ReadAll(Fixture("cbr_crc_44k.mp3"));
  const auto Frames = WalkFrames(Bytes, 0, static_cast<int64_t>(Bytes.size()));
  // Offsets[0] is the header frame, so index 6 is audio frame 5 counted from zero. Skipping 4
  // header and 2 CRC bytes reaches the side information; the stored CRC stays and no longer
  // matches.
  Bytes[static_cast<size_t>(Frames.Offsets[6]) + 6 + 3] ^= 0x04;
  return Bytes;
}

// Appends, unlike PutBigEndian, lowest byte first: 2000 becomes D0 07 00 00.
void PutLittleEndian32(TBytes& Bytes, uint32_t Value)
{
  for (int i = 0; i < 4; ++i)
    Bytes.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

}  // namespace

// Always 32 bytes: marker, four fields and eight zero bytes. The fields are not checked against
// each other, so tests can state sizes and counts that do not fit.
std::vector<uint8_t> ApeTagFrame(uint32_t Version, uint32_t Size, uint32_t Count, uint32_t Flags)
{
  TBytes Frame = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};
  for (const uint32_t Field : {Version, Size, Count, Flags})
    PutLittleEndian32(Frame, Field);
  Frame.resize(Frame.size() + 8);
  return Frame;
}

std::vector<uint8_t> ApeTag(std::span<const uint8_t> Value, bool WithHeader, uint32_t Version)
{
  constexpr char Key[] = "Cover Art (Front)";
  TBytes Item;
  PutLittleEndian32(Item, static_cast<uint32_t>(Value.size()));
  PutLittleEndian32(Item, 0);
  Item.insert(Item.end(), Key, Key + sizeof Key);  // with its zero byte
  Item.insert(Item.end(), Value.begin(), Value.end());
  // Size counts the item and the footer but not the header. A 300-byte value gives 4 + 4 + 18 +
  // 300 = 326 item bytes and a Size of 358; with a header the tag takes 390 bytes.
  const auto Size = static_cast<uint32_t>(Item.size() + 32);
  const uint32_t Flags = WithHeader ? ApeHasHeader : 0;
  TBytes Tag = WithHeader ? ApeTagFrame(Version, Size, 1, Flags | ApeIsHeader) : TBytes();
  Tag.insert(Tag.end(), Item.begin(), Item.end());
  const TBytes Footer = ApeTagFrame(Version, Size, 1, Flags);
  Tag.insert(Tag.end(), Footer.begin(), Footer.end());
  return Tag;
}

std::vector<uint8_t> Lyrics3v2Block(const std::string& Lyrics)
{
  char Field[16];
  std::snprintf(Field, sizeof Field, "LYR%05zu", Lyrics.size());
  const std::string Block = std::string("LYRICSBEGIN") + "IND0000210" + Field + Lyrics;
  char Size[8];
  // The size counts from LYRICSBEGIN up to, but not including, these six digits. For "la" it is 11
  // + 10 + 8 + 2 = 31, written 000031. Lyrics must stay below 100000 bytes to fit the five-digit
  // field length.
  std::snprintf(Size, sizeof Size, "%06zu", Block.size());
  const std::string Whole = Block + Size + "LYRICS200";
  return TBytes(Whole.begin(), Whole.end());
}

std::optional<std::vector<uint8_t>> BuildHandMadeFixture(const std::string& Name)
{
  if (Name == "made_vbri_44k.mp3")
    return VbriFile();
  if (Name == "made_truncated_vbr.mp3")
    return TruncatedFile();
  if (Name == "made_short_lame_frame.mp3")
    return ShortLameFrameFile();
  if (Name == "made_junk_after_tag.mp3")
    return JunkAfterTagFile();
  if (Name == "made_zero_tail.mp3")
    return ZeroTailFile();
  if (Name == "made_apev2_frames.mp3")
    return ApeFramesFile();
  if (Name == "made_lyrics3.mp3")
    return Lyrics3File();
  if (Name == "made_gain_extremes.mp3")
    return GainExtremesFile();
  if (Name == "made_intensity_44k.mp3")
    return IntensityFile();
  if (Name == "made_bad_crc_44k.mp3")
    return BadCrcFile();
  return std::nullopt;
}
