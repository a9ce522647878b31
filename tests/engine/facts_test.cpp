// What the analysis reports besides what a cut needs: the kind of header
// frame, the LAME extension's delay, padding and encoder, the ID3v2 version,
// and where the frames end in front of the tags behind them. The cutter's
// JSON test checks the same numbers against ffprobe's.
#include <gtest/gtest.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

TEST(Facts, OfFilesFromRealEncodersAndHandMadeOnes)
{
  struct TCase {
    const char* Fixture;
    THeaderFrameKind HeaderFrame;
    const char* Encoder;  // its start: ffmpeg names its own version
    int32_t Id3v2Version;
    int64_t BytesBehindAudio;  // tags behind the frames
  };
  const TCase Cases[] = {
      {"cbr_info_44k.mp3", THeaderFrameKind::Info, "LAME3.100", 0, 0},
      {"cbr_plain_44k.mp3", THeaderFrameKind::None, "", 0, 0},
      {"vbr_stereo_44k.mp3", THeaderFrameKind::Xing, "LAME3.100", 0, 0},
      {"vbr_48k.mp3", THeaderFrameKind::Xing, "Lavc", 4, 0},
      {"cbr_48k.mp3", THeaderFrameKind::Info, "Lavc", 4, 0},
      {"id3v2_picture.mp3", THeaderFrameKind::Xing, "LAME3.100", 3, 0},
      {"tags_both.mp3", THeaderFrameKind::Xing, "LAME3.100", 3, 128},
      {"id3v1.mp3", THeaderFrameKind::Info, "LAME3.100", 0, 128},
      {"made_vbri_44k.mp3", THeaderFrameKind::Vbri, "", 0, 0},
      {"made_short_lame_frame.mp3", THeaderFrameKind::Info, "LAME3.100", 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fixture);
    const auto Bytes = ReadAll(Fixture(Case.Fixture));
    TMp3Source Source(Fixture(Case.Fixture));
    const TStreamFacts Facts = Source.Facts();
    EXPECT_EQ(Facts.HeaderFrame, Case.HeaderFrame);
    EXPECT_TRUE(Facts.Encoder.starts_with(Case.Encoder)) << Facts.Encoder;
    EXPECT_EQ(Facts.Encoder.empty(), std::string(Case.Encoder).empty()) << Facts.Encoder;
    EXPECT_EQ(Facts.Id3v2Version, Case.Id3v2Version);
    EXPECT_EQ(Facts.AudioEnd, static_cast<int64_t>(Bytes.size()) - Case.BytesBehindAudio);
    // Delay and padding come with the LAME extension, and what they leave
    // of the frames is what a gapless decoder plays.
    const bool Lame = !std::string(Case.Encoder).empty();
    ASSERT_EQ(Facts.EncoderDelay.has_value(), Lame);
    ASSERT_EQ(Facts.EncoderPadding.has_value(), Lame);
    const int64_t Trimmed = Lame ? *Facts.EncoderDelay + *Facts.EncoderPadding : 0;
    EXPECT_EQ(Facts.FrameCount * Source.SamplesPerFrame() - Trimmed, Source.SampleCount());
    EXPECT_EQ(Source.SampleCount(), DecodedSampleCount(Fixture(Case.Fixture)));
  }
}

// The frames end in front of an APE tag and a Lyrics3v2 block too.
TEST(Facts, AudioEndsInFrontOfTheTagsBehindIt)
{
  for (const char* Name : {"id3v1_apev2.mp3", "made_lyrics3.mp3"}) {
    SCOPED_TRACE(Name);
    const auto Bytes = ReadAll(Fixture(Name));
    TMp3Source Source(Fixture(Name));
    const int64_t End = Source.Facts().AudioEnd;
    ASSERT_LT(End, static_cast<int64_t>(Bytes.size()) - 128);
    const auto Frames = WalkFrames(Bytes, Source.AudioStart(), static_cast<int64_t>(Bytes.size()));
    EXPECT_EQ(Frames.End, End);
  }
}

}  // namespace
