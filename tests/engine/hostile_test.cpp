// Hand-made byte files: the analysis edge cases and hostile input. Each is
// either analysed to the right result or refused with a clear error, and a
// cut of it is either a clean file or a clear error: never a crash, a hang,
// or a runaway allocation.
#include <gtest/gtest.h>

#include <optional>

#include "handmade.h"
#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

// Frames with silent (all-zero) side information and main data.
const uint8_t Stereo128k44[4] = {0xFF, 0xFB, 0x90, 0x64};      // 417 bytes
const uint8_t Mono128k44[4] = {0xFF, 0xFB, 0x90, 0xC4};        // 417 bytes
const uint8_t Stereo160k44[4] = {0xFF, 0xFB, 0xA0, 0x64};      // 522 bytes
const uint8_t Stereo128k32[4] = {0xFF, 0xFB, 0x98, 0x64};      // 576 bytes
const uint8_t Mpeg2Stereo80k22[4] = {0xFF, 0xF3, 0x90, 0x64};  // 261 bytes
const uint8_t Mpeg2Mono24k16[4] = {0xFF, 0xF3, 0x38, 0xC4};    // 108 bytes
constexpr double Mpeg1Frame44 = 1152.0 / 44100;

TBytes Frames(int Count, const uint8_t (&Header)[4], size_t Length)
{
  TBytes Bytes;
  for (int i = 0; i < Count; ++i) {
    Bytes.insert(Bytes.end(), Header, Header + 4);
    Bytes.resize(Bytes.size() + Length - 4);
  }
  return Bytes;
}

TBytes Truncated(TBytes Bytes, size_t Length)
{
  Bytes.resize(Length);
  return Bytes;
}

TBytes Overwritten(TBytes Bytes, size_t Offset, const std::string& Chars)
{
  std::copy(Chars.begin(), Chars.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(Offset));
  return Bytes;
}

// A 417-byte header frame with Marker (at MarkerOffset) and a frame count.
TBytes HeaderFrame(const uint8_t (&Header)[4], size_t MarkerOffset, const char* Marker, uint32_t Count)
{
  TBytes Frame = Frames(1, Header, 417);
  std::copy_n(Marker, 4, Frame.begin() + static_cast<std::ptrdiff_t>(MarkerOffset));
  Frame[MarkerOffset + 7] = 0x01;  // flags: frame count only
  for (int i = 0; i < 4; ++i)
    Frame[MarkerOffset + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(Count >> (24 - 8 * i));
  return Frame;
}

TBytes Id3v2(uint8_t S0, uint8_t S1, uint8_t S2, uint8_t S3)
{
  return TBytes{'I', 'D', '3', 4, 0, 0, S0, S1, S2, S3};
}

TBytes JunkWithoutSync(size_t Length)
{
  TBytes Bytes(Length);
  for (size_t i = 0; i < Length; ++i)
    Bytes[i] = static_cast<uint8_t>(i % 255);
  return Bytes;
}

struct TCase {
  const char* Name;
  TBytes Bytes;
  std::optional<int64_t> AudioStart;  // none: the analysis must fail, saying Refusal
  bool IsVBR = false;
  int32_t Id3v1Size = 0;
  double SecondsPerFrame = Mpeg1Frame44;
  double Duration = 0;
  // The last 128 bytes start with "TAG" in every cut too, so decoders take
  // them for a tag and find a header frame's byte count off by that much.
  bool CutsEndLikeATag = false;
  std::string Refusal = {};  // what the message says of the file, behind its name
};

TCase Refused(const char* Name, TBytes Bytes, const std::string& Refusal)
{
  TCase Case{Name, std::move(Bytes), std::nullopt};
  Case.Refusal = Refusal;
  return Case;
}

std::vector<TCase> Cases()
{
  TBytes LoneHeaderInJunk = TBytes(200);
  std::copy_n(Stereo128k44, 4, LoneHeaderInJunk.begin() + 10);
  // Picture-like bytes: full of frame headers of the stream, some of them
  // where the next would have to begin.
  const TBytes FalseFrames = Frames(3, Stereo128k44, 417) + TBytes{0xFF} + Frames(2, Stereo128k44, 417);
  const TBytes PlainApeTag = ApeTag(TBytes(300), false);
  const TBytes TagInApeTag = Overwritten(PlainApeTag, PlainApeTag.size() - 128, "TAG");
  const uint32_t EightFrames = 8 * 417;
  return {
      Refused("empty file", {}, "is empty"),
      Refused("shorter than a header", {0xFF, 0xFB}, "holds no MPEG audio"),
      Refused("junk without a sync", JunkWithoutSync(5000), "holds no MPEG audio"),
      Refused("a run of 0xFF", TBytes(100000, 0xFF), "holds no MPEG audio"),
      Refused("bitrate index 0 and 15 only",
              Frames(4, {0xFF, 0xFB, 0x00, 0x64}, 417) + Frames(4, {0xFF, 0xFB, 0xF0, 0x64}, 417),
              "holds no MPEG audio"),
      Refused("ID3v2 size pointing far past the end", Id3v2(0x7F, 0x7F, 0x7F, 0x7F) + Frames(8, Stereo128k44, 417),
              "is cut short: it ends at byte 3346, inside its ID3v2 tag (of 268435465 bytes)"),
      {"frame at offset 0", Frames(8, Stereo128k44, 417), 0, false, 0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"ID3v2 size 00 00 02 01", Id3v2(0, 0, 2, 1) + TBytes(257) + Frames(8, Stereo128k44, 417), 267, false, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"ID3v2 size 00 00 02 81: low 7 bits only", Id3v2(0, 0, 2, 0x81) + TBytes(257) + Frames(8, Stereo128k44, 417),
       267, false, 0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"FF E0 passed over, MPEG-2 frames measured as MPEG-2",
       TBytes{0xFF, 0xE0, 0x00} + Frames(8, Mpeg2Stereo80k22, 261), 3, false, 0, 576.0 / 22050, 8 * 576.0 / 22050},
      {"unconfirmed header in junk passed over", LoneHeaderInJunk + Frames(8, Stereo128k44, 417), 200, false, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"ID3v1 tag", Frames(8, Stereo128k44, 417) + Text("TAG", 128), 0, false, 128, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"lower-case tag is no tag, nor a frame", Frames(8, Stereo128k44, 417) + Text("tag", 128), 0, false, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"audio bytes spelling TAG 128 bytes before the end, no frame before them: no tag",
       Overwritten(Frames(2, Mpeg2Mono24k16, 108), 88, "TAG"), 0, false, 0, 576.0 / 16000, 2 * 108 * 8.0 / 24000, true},
      {"32 kHz", Frames(8, Stereo128k32, 576), 0, false, 0, 1152.0 / 32000, 8 * 1152.0 / 32000},
      {"Xing at +21 in a mono frame", HeaderFrame(Mono128k44, 21, "Xing", 7) + Frames(7, Mono128k44, 417), 0, true, 0,
       Mpeg1Frame44, 7 * Mpeg1Frame44},
      {"Xing at +36 in a mono frame is no header", HeaderFrame(Mono128k44, 36, "Xing", 7) + Frames(7, Mono128k44, 417),
       0, false, 0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"Info: a CBR header frame", HeaderFrame(Stereo128k44, 36, "Info", 7) + Frames(7, Stereo128k44, 417), 0, false, 0,
       Mpeg1Frame44, 7 * Mpeg1Frame44},
      {"Xing frame count 1", HeaderFrame(Stereo128k44, 36, "Xing", 1) + Frames(1, Stereo128k44, 417), 0, true, 0,
       Mpeg1Frame44, Mpeg1Frame44},
      {"Xing frame count 0: frames counted", HeaderFrame(Stereo128k44, 36, "Xing", 0) + Frames(5, Stereo128k44, 417), 0,
       true, 0, Mpeg1Frame44, 5 * Mpeg1Frame44},
      {"Xing frame count FFFFFFFF: frames counted",
       HeaderFrame(Stereo128k44, 36, "Xing", 0xFFFFFFFF) + Frames(5, Stereo128k44, 417), 0, true, 0, Mpeg1Frame44,
       5 * Mpeg1Frame44},
      {"truncated last frame", Frames(5, Stereo128k44, 417) + Truncated(Frames(1, Stereo128k44, 417), 200), 0, false, 0,
       Mpeg1Frame44, 5 * Mpeg1Frame44},
      Refused("VBR file cut short inside its header frame", Truncated(HeaderFrame(Stereo128k44, 36, "Xing", 9), 300),
              "is cut short: its audio ends at byte 300, inside its first frame"),
      Refused("ID3v1 tag only", Text("TAG", 128), "holds no MPEG audio"),

      // What follows the frames without being audio.
      {"a reserved tail of zeros", Frames(8, Stereo128k44, 417) + TBytes(5000), 0, false, 0, Mpeg1Frame44,
       8 * Mpeg1Frame44},
      // The last frame, unconfirmed for the zeros behind it, is the only
      // one to start in the second 64 KiB block from the end.
      {"a reserved tail of zeros past a block", Frames(200, Stereo128k44, 417) + TBytes(2 * 65536 - 517), 0, false, 0,
       Mpeg1Frame44, 200 * Mpeg1Frame44},
      {"junk behind the frames", Frames(8, Stereo128k44, 417) + JunkWithoutSync(5000), 0, false, 0, Mpeg1Frame44,
       8 * Mpeg1Frame44},
      {"APEv2 tag with a header", Frames(8, Stereo128k44, 417) + ApeTag(FalseFrames, true), 0, false, 0, Mpeg1Frame44,
       8 * Mpeg1Frame44},
      {"APEv2 tag without a header", Frames(8, Stereo128k44, 417) + ApeTag(FalseFrames, false), 0, false, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APEv1 tag", Frames(8, Stereo128k44, 417) + ApeTag(FalseFrames, false, 1000), 0, false, 0, Mpeg1Frame44,
       8 * Mpeg1Frame44},
      {"APEv2 tag and ID3v1 tag", Frames(8, Stereo128k44, 417) + ApeTag(FalseFrames, true) + Text("TAG", 128), 0, false,
       128, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APEv2 tag spelling TAG 128 bytes before the end: no ID3v1 tag", Frames(8, Stereo128k44, 417) + TagInApeTag, 0,
       false, 0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"Lyrics3v2 and ID3v1 tag", Frames(8, Stereo128k44, 417) + Lyrics3v2Block("[00:01]la") + Text("TAG", 128), 0,
       false, 128, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APEv2 tag, Lyrics3v2 and ID3v1 tag",
       Frames(8, Stereo128k44, 417) + ApeTag(FalseFrames, false) + Lyrics3v2Block("la") + Text("TAG", 128), 0, false,
       128, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"VBR stream and APEv2 tag",
       Frames(4, Stereo128k44, 417) + Frames(4, Stereo160k44, 522) + ApeTag(FalseFrames, true), 0, true, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},

      // APE footers whose fields do not describe a tag that is there: the
      // bytes count as junk behind the frames, and no frame is lost.
      {"APE size pointing into the frames", Frames(8, Stereo128k44, 417) + ApeTagFrame(2000, 4 * 417, 0, 0), 0, false,
       0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APE size of the whole file", Frames(8, Stereo128k44, 417) + ApeTagFrame(2000, EightFrames + 32, 0, 0), 0, false,
       0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APE size past the start", Frames(8, Stereo128k44, 417) + ApeTagFrame(2000, 0xFFFFFFFF, 1, ApeHasHeader), 0,
       false, 0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APE size below its footer", Frames(8, Stereo128k44, 417) + ApeTagFrame(2000, 31, 0, 0), 0, false, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APE item count past its items", Frames(8, Stereo128k44, 417) + ApeTagFrame(2000, 32, 0xFFFFFFFF, 0), 0, false,
       0, Mpeg1Frame44, 8 * Mpeg1Frame44},
      {"APE header flagged but missing",
       Frames(8, Stereo128k44, 417) + Overwritten(ApeTag(Text("x"), true), 0, "NOTAPE"), 0, false, 0, Mpeg1Frame44,
       8 * Mpeg1Frame44},
      {"Lyrics3v2 size pointing into the frames", Frames(8, Stereo128k44, 417) + Text("000999LYRICS200"), 0, false, 0,
       Mpeg1Frame44, 8 * Mpeg1Frame44},
  };
}

TEST(Hostile, AnalysisGivesAResultOrAClearError)
{
  TTempDir Dir;
  for (const auto& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    const std::string Name = Dir / "case.mp3";
    WriteAll(Name, Case.Bytes);
    if (!Case.AudioStart) {
      try {
        TMp3Source Source(Name);
        ADD_FAILURE() << "analysed, AudioStart " << Source.AudioStart();
      } catch (const EMP3Error& Error) {
        EXPECT_EQ(Error.what(), "Stream read error: \"" + Name + "\" " + Case.Refusal);
        EXPECT_EQ(Error.Kind(), EMP3Error::TKind::NoAudio);
      }
      continue;
    }
    TMp3Source Source(Name);
    EXPECT_EQ(Source.AudioStart(), *Case.AudioStart);
    EXPECT_EQ(Source.IsVBR(), Case.IsVBR);
    EXPECT_EQ(Source.Id3v1Size(), Case.Id3v1Size);
    EXPECT_DOUBLE_EQ(static_cast<double>(Source.SamplesPerFrame()) / Source.SampleRate(), Case.SecondsPerFrame);
    EXPECT_NEAR(Source.Duration(), Case.Duration, 1e-9);
  }
}

// Every hand-made file, cut to its end and in the middle: the result is a
// clean run of whole frames that the decoders take as well as the source,
// or a clear error.
TEST(Hostile, CutsAreCleanOrAClearError)
{
  TTempDir Dir;
  for (const auto& Case : Cases()) {
    if (!Case.AudioStart)
      continue;
    SCOPED_TRACE(Case.Name);
    const std::string Name = Dir / "case.mp3";
    WriteAll(Name, Case.Bytes);
    const bool SourceIsClean = DecoderComplaints(Name).empty() && !Case.CutsEndLikeATag;
    TMp3Source Source(Name);
    for (const auto& [Start, End] : {std::pair{0, 100000}, std::pair{0, 1}, std::pair{1, 2}}) {
      const std::string Target = Dir / "cut.mp3";
      std::filesystem::remove(Target);
      try {
        Source.Cut(PieceOf(Source, Start, End), Target);
      } catch (const EMP3Error& Error) {
        EXPECT_FALSE(std::filesystem::exists(Target)) << Error.what();
        continue;
      }
      const auto Bytes = ReadAll(Target);
      EXPECT_EQ(WalkFrames(Bytes, 0, static_cast<int64_t>(Bytes.size())).End, static_cast<int64_t>(Bytes.size()))
          << Start << "-" << End;
      if (SourceIsClean) {
        EXPECT_EQ(DecoderComplaints(Target), "") << Start << "-" << End;
      }
    }
    std::filesystem::remove(Dir / "cut.mp3");
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"case.mp3"}) << "a temporary file was left behind";
  }
}

TEST(Hostile, TruncatedLastFrameIsLeftOutOfACutToTheEnd)
{
  TTempDir Dir;
  WriteAll(Dir / "in.mp3", Frames(5, Stereo128k44, 417) + Truncated(Frames(1, Stereo128k44, 417), 200));
  TMp3Source Source(Dir / "in.mp3");
  auto Whole = PieceOf(Source, 0, 60);
  Whole.Layout = TCutLayout::FramesOnly;
  Source.Cut(Whole, Dir / "out.mp3");
  EXPECT_EQ(ReadAll(Dir / "out.mp3"), Frames(5, Stereo128k44, 417));
  EXPECT_EQ(DecoderComplaints(Dir / "out.mp3"), "");
  // The default layout ends with the same five frames.
  Source.Cut(PieceOf(Source, 0, 60), Dir / "exact.mp3");
  const auto Exact = ReadAll(Dir / "exact.mp3");
  ASSERT_GT(Exact.size(), 5u * 417);
  EXPECT_TRUE(std::equal(Exact.end() - 5 * 417, Exact.end(), Frames(5, Stereo128k44, 417).begin()));
  EXPECT_EQ(DecoderComplaints(Dir / "exact.mp3"), "");
}

}  // namespace
