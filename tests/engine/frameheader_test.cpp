// The frame-header decoder against the format's tables, and the Xing/LAME
// header reader and writer against files made by lame and ffmpeg.
#include <gtest/gtest.h>

#include "frameheader.h"
#include "lamecrc.h"
#include "testtools.h"
#include "xingheader.h"

using namespace trimbrook;

namespace {

// A header's four bytes and what they must decode to: the bitrate in bits per second, the side
// information and frame length in bytes.
struct THeaderCase {
  const char* Name;
  uint8_t Bytes[4];
  int32_t Bitrate, SampleRate, SamplesPerFrame, SideInfoSize, FrameLength;
};

// The frame length is SamplesPerFrame / 8 x bitrate / sample rate, rounded down, plus one byte if
// padded: 144 x 128000 / 44100 is 417.9, so 417, or 418 with padding. With 576 samples the factor
// is 72: 72 x 160000 / 8000 + 1 = 1441. The CRC row expects the same sizes as the row without one.
const THeaderCase HeaderCases[] = {
    {"mpeg1 128k 44.1k", {0xFF, 0xFB, 0x90, 0x64}, 128000, 44100, 1152, 32, 417},
    {"mpeg1 128k 44.1k padded", {0xFF, 0xFB, 0x92, 0x64}, 128000, 44100, 1152, 32, 418},
    {"mpeg1 128k 48k", {0xFF, 0xFB, 0x94, 0x64}, 128000, 48000, 1152, 32, 384},
    {"mpeg1 128k 32k", {0xFF, 0xFB, 0x98, 0x64}, 128000, 32000, 1152, 32, 576},
    {"mpeg1 320k 44.1k", {0xFF, 0xFB, 0xE0, 0x64}, 320000, 44100, 1152, 32, 1044},
    {"mpeg1 32k 48k mono", {0xFF, 0xFB, 0x14, 0xC4}, 32000, 48000, 1152, 17, 96},
    {"mpeg1 with crc", {0xFF, 0xFA, 0x90, 0x64}, 128000, 44100, 1152, 32, 417},
    {"mpeg2 80k 22.05k", {0xFF, 0xF3, 0x90, 0x64}, 80000, 22050, 576, 17, 261},
    {"mpeg2 160k 16k mono", {0xFF, 0xF3, 0xE8, 0xC4}, 160000, 16000, 576, 9, 720},
    {"mpeg2.5 32k 11.025k", {0xFF, 0xE3, 0x40, 0xC4}, 32000, 11025, 576, 9, 208},
    {"mpeg2.5 160k 8k padded", {0xFF, 0xE3, 0xEA, 0x64}, 160000, 8000, 576, 17, 1441},
};

TEST(FrameHeader, DecodesTheLayerIIITables)
{
  for (const auto& Case : HeaderCases) {
    SCOPED_TRACE(Case.Name);
    const auto Header = DecodeFrameHeader(Case.Bytes);
    // Stops the test here, since the checks below dereference the header.
    ASSERT_TRUE(Header);
    EXPECT_EQ(Header->Bitrate, Case.Bitrate);
    EXPECT_EQ(Header->SampleRate, Case.SampleRate);
    EXPECT_EQ(Header->SamplesPerFrame, Case.SamplesPerFrame);
    EXPECT_EQ(Header->SideInfoSize, Case.SideInfoSize);
    EXPECT_EQ(Header->FrameLength, Case.FrameLength);
    EXPECT_LE(Header->FrameLength, MaxFrameLength);
  }
}

TEST(FrameHeader, RefusesWhatIsNoLayerIIIFrame)
{
  // Apart from the row with the sync alone, each differs from the valid FF FB 90 64 in a single
  // byte, so a header that is wrongly accepted points to one field.
  const uint8_t Invalid[][4] = {
      {0xFF, 0xFB, 0x00, 0x64},  // bitrate index 0: free format, no length
      {0xFF, 0xFB, 0xF0, 0x64},  // bitrate index 15
      {0xFF, 0xFB, 0x9C, 0x64},  // sampling-rate index 3
      {0xFF, 0xEB, 0x90, 0x64},  // reserved version
      {0xFF, 0xFD, 0x90, 0x64},  // layer II
      {0xFF, 0xFF, 0x90, 0x64},  // layer I
      {0xFF, 0xE0, 0x00, 0xFF},  // sync, nothing else
      {0xFE, 0xFB, 0x90, 0x64},  // no sync
  };
  for (const auto& Bytes : Invalid)
    EXPECT_FALSE(DecodeFrameHeader(Bytes)) << std::hex << int(Bytes[1]) << " " << int(Bytes[2]);
}

// The header frames of real files: the marker where the side information
// ends, the counts, and LAME tag and music CRCs that our CRC reproduces.
struct TXingCase {
  const char* Fixture;
  int64_t FrameStart;  // behind the ID3v2 tag
  bool IsInfo;
  // Counted from the start of the frame: 4 header bytes plus the side information, so 4 + 32 = 36,
  // 4 + 17 = 21 and 4 + 9 = 13.
  size_t MarkerOffset;
  bool HasLame;
};

const TXingCase XingCases[] = {
    {"vbr_stereo_44k.mp3", 0, false, 36, true}, {"vbr_mono_44k.mp3", 0, false, 21, true},
    {"cbr_info_44k.mp3", 0, true, 36, true},    {"mpeg2_22k_vbr.mp3", 0, false, 21, true},
    {"mpeg2_16k_mono.mp3", 0, false, 13, true}, {"vbr_48k.mp3", 45, false, 36, true},
    {"cbr_48k.mp3", 45, true, 36, true},
};

TEST(XingHeader, ReadsTheHeaderFramesOfRealEncoders)
{
  for (const auto& Case : XingCases) {
    SCOPED_TRACE(Case.Fixture);
    const auto Bytes = ReadAll(Fixture(Case.Fixture));
    // The span runs on to the end of the file instead of ending with the header frame, because the
    // music CRC below is taken over everything behind that frame.
    const std::span<const uint8_t> Frame(Bytes.data() + Case.FrameStart, Bytes.size() - Case.FrameStart);
    const auto Header = DecodeFrameHeader(Frame.data());
    ASSERT_TRUE(Header);
    const auto Xing = ReadXingHeader(Frame, *Header);
    ASSERT_TRUE(Xing);
    EXPECT_EQ(Xing->IsInfo, Case.IsInfo);
    EXPECT_EQ(Xing->MarkerOffset, Case.MarkerOffset);
    ASSERT_TRUE(Xing->FrameCount && Xing->ByteCount && Xing->Toc);
    // The byte count covers the header frame and the audio, not the tags.
    EXPECT_EQ(*Xing->ByteCount, Bytes.size() - static_cast<size_t>(Case.FrameStart));
    const auto Frames = WalkFrames(Bytes, Case.FrameStart, static_cast<int64_t>(Bytes.size()));
    // The walk starts at the header frame and finds it too, while the stored count leaves it out,
    // hence the one less.
    EXPECT_EQ(*Xing->FrameCount, Frames.Offsets.size() - 1);
    // Every row has a LAME extension, so once this passes the dereferences of Lame below are
    // valid.
    ASSERT_EQ(Xing->Lame.has_value(), Case.HasLame);
    const size_t CrcField = Xing->Lame->Offset + LameField::TagCrc;
    const uint16_t Stored = static_cast<uint16_t>(Frame[CrcField] << 8 | Frame[CrcField + 1]);
    // The tag CRC covers the frame from its first byte up to the CRC field itself, which is stored
    // with the high byte first.
    EXPECT_EQ(LameTagCrc(Frame.first(CrcField)), Stored);
    const size_t MusicCrcField = Xing->Lame->Offset + LameField::MusicCrc;
    const uint16_t StoredMusicCrc = static_cast<uint16_t>(Frame[MusicCrcField] << 8 | Frame[MusicCrcField + 1]);
    // The music CRC starts at the first frame behind the header frame, whereas the music length
    // checked next includes the header frame.
    EXPECT_EQ(LameTagCrc(Frame.subspan(static_cast<size_t>(Header->FrameLength))), StoredMusicCrc);
    EXPECT_EQ(Xing->Lame->MusicLength, *Xing->ByteCount);
    EXPECT_GT(Xing->Lame->EncoderDelay, 0);
  }
}

TEST(XingHeader, PatchKeepsDelayAndPaddingOnlyWhenAsked)
{
  auto Bytes = ReadAll(Fixture("vbr_stereo_44k.mp3"));
  const auto Header = DecodeFrameHeader(Bytes.data());
  std::span<uint8_t> Frame(Bytes.data(), static_cast<size_t>(Header->FrameLength));
  const auto Xing = ReadXingHeader(Frame, *Header);
  ASSERT_TRUE(Xing && Xing->Lame);
  // Both rounds patch the same bytes, but Xing still holds what was read before the first. That
  // round writes a delay of 0, yet the second expects the original delay back, so a kept value has
  // to come from Xing and not from the frame as it stands.
  for (const bool Keep : {false, true}) {
    TXingUpdate Update;
    Update.FrameCount = 1234;
    Update.ByteCount = 567890;
    for (size_t i = 0; i < XingTocSize; ++i)
      Update.Toc[i] = static_cast<uint8_t>(i * 2);
    Update.KeepEncoderDelay = Keep;
    // The two flags are always opposite, so mixing up delay and padding would fail in either
    // round.
    Update.KeepEncoderPadding = !Keep;
    PatchXingHeader(Frame, *Xing, Update);
    const auto Patched = ReadXingHeader(Frame, *Header);
    ASSERT_TRUE(Patched && Patched->Lame);
    EXPECT_EQ(*Patched->FrameCount, 1234u);
    EXPECT_EQ(*Patched->ByteCount, 567890u);
    EXPECT_EQ(*Patched->Toc, Update.Toc);
    EXPECT_EQ(Patched->Lame->MusicLength, 567890u);
    EXPECT_EQ(Patched->Lame->EncoderDelay, Keep ? Xing->Lame->EncoderDelay : 0);
    EXPECT_EQ(Patched->Lame->EncoderPadding, Keep ? 0 : Xing->Lame->EncoderPadding);
    const size_t CrcField = Patched->Lame->Offset + LameField::TagCrc;
    // The patched fields lie in front of the CRC, so it must be computed anew after they are
    // written.
    EXPECT_EQ(LameTagCrc(Frame.first(CrcField)), static_cast<uint16_t>(Frame[CrcField] << 8 | Frame[CrcField + 1]));
  }
}

// A header frame too short for its LAME extension: the fields inside count,
// the others do not exist, and patching writes only inside the frame.
TEST(XingHeader, LameFieldsCountWhereTheyLieInsideTheFrame)
{
  const auto Source = ReadAll(Fixture("cbr_info_44k.mp3"));
  auto Bytes = ReadAll(Fixture("made_short_lame_frame.mp3"));
  const auto Header = DecodeFrameHeader(Bytes.data());
  ASSERT_EQ(Header->FrameLength, 182);
  // The buffer goes on behind byte 182, but the span does not, so the reader and the patcher are
  // told where the frame ends.
  std::span<uint8_t> Frame(Bytes.data(), 182);
  const auto Xing = ReadXingHeader(Frame, *Header);
  // The ordinary file supplies the delay and padding that the short frame must still yield.
  const auto Full = ReadXingHeader(Source, *DecodeFrameHeader(Source.data()));
  ASSERT_TRUE(Xing && Xing->Lame && Full && Full->Lame);
  EXPECT_EQ(Xing->Lame->EncoderDelay, Full->Lame->EncoderDelay);
  EXPECT_EQ(Xing->Lame->EncoderPadding, Full->Lame->EncoderPadding);
  EXPECT_FALSE(Xing->Lame->MusicLength);
  EXPECT_FALSE(Xing->Lame->Whole);

  // Copied before patching, which works in place, so that the 18 bytes behind the frame can be
  // compared afterwards.
  const std::vector<uint8_t> Behind(Bytes.begin() + 182, Bytes.begin() + 200);
  TXingUpdate Update;
  Update.EncoderDelay = 1000;
  PatchXingHeader(Frame, *Xing, Update);
  // A new delay is written even though the extension is not whole, because its field lies inside
  // the frame.
  EXPECT_EQ(ReadXingHeader(Frame, *Header)->Lame->EncoderDelay, 1000);
  EXPECT_TRUE(std::equal(Behind.begin(), Behind.end(), Bytes.begin() + 182)) << "wrote past the frame";
}

TEST(XingHeader, TableOfContentsStaysExactAndBoundedForLongSegments)
{
  // Frames of 100 bytes: frame j begins at 100 j. The table entry for i %
  // is the position of frame i x N / 100 in 1/256 of the byte count.
  for (const int64_t Count : {1, 7, 100, 4096, 100000}) {
    TTocBuilder Toc;
    for (int64_t j = 0; j < Count; ++j)
      Toc.AddFrame(100 * j);
    // The byte count is 417 more than the frames added, so even the last frame's entry stays below
    // 256.
    const int64_t Bytes = 100 * Count + 417;
    const auto Built = Toc.Build(Bytes);
    for (size_t i = 0; i < XingTocSize; ++i) {
      // Each division rounds down. For 7 frames, entry 50 is frame 50 x 7 / 100 = 3 at byte 300,
      // and 256 x 300 / 1117 gives 68. With a single frame every entry is 0.
      const int64_t Exact = 256 * (100 * (static_cast<int64_t>(i) * Count / 100)) / Bytes;
      // Up to 4096 frames the table must be exact; at 100000 an entry may be off by one.
      EXPECT_NEAR(Built[i], Exact, Count <= 4096 ? 0 : 1) << "count " << Count << " entry " << i;
    }
  }
}

}  // namespace
