// Pieces shorter than a frame: mpg123 plays them exactly; ffmpeg plays the
// ones that lie within one source frame's samples with that frame's samples
// before the start in front, as many as FfmpegLeadIn says.
#include <gtest/gtest.h>

#include "decoding.h"
#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

struct TShortCase {
  const char* Fixture;
  int64_t Into;    // where the piece starts in its frame's samples
  int64_t Length;  // samples
  int64_t LeadIn;  // samples ffmpeg plays in front of it
};

std::ostream& operator<<(std::ostream& Stream, const TShortCase& Case)
{
  return Stream << Case.Fixture << " from " << Case.Into << " for " << Case.Length;
}

// 1152-sample frames (MPEG-1, CBR and VBR) and 576-sample ones (MPEG-2).
const TShortCase Cases[] = {
    {"cbr_info_44k.mp3", 500, 300, 500},
    {"cbr_info_44k.mp3", 1, 1, 1},
    {"cbr_info_44k.mp3", 10, 1100, 10},
    {"cbr_info_44k.mp3", 600, 551, 600},
    // Ending with the frame's last sample, starting with its first, or
    // reaching into the next frame: ffmpeg plays them exactly.
    {"cbr_info_44k.mp3", 600, 552, 0},
    {"cbr_info_44k.mp3", 0, 300, 0},
    {"cbr_info_44k.mp3", 1100, 100, 0},
    {"cbr_info_44k.mp3", 1000, 1152, 0},
    {"vbr_stereo_44k.mp3", 700, 200, 700},
    {"vbr_stereo_44k.mp3", 1150, 10, 0},
    {"mpeg2_24k_cbr.mp3", 300, 200, 300},
    {"mpeg2_24k_cbr.mp3", 500, 100, 0},
};

}  // namespace

TEST(ShortPiece, FfmpegPlaysTheLeadInThatTheEngineReports)
{
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case));
    const std::string SourcePath = Fixture(Case.Fixture);
    TMp3Source Source(SourcePath);
    const int64_t FrameSamples = Source.SamplesPerFrame();
    const int64_t Channels = Source.Channels();
    // Some 100 frames in, Into samples into a frame's decode.
    TCutRequest Request;
    Request.Start = 100 * FrameSamples - GaplessLead(ReadAll(SourcePath), Source.AudioStart()) + Case.Into;
    Request.End = Request.Start + Case.Length;
    ASSERT_EQ(Source.FfmpegLeadIn(Request), Case.LeadIn);
    const std::string Target = Dir / "piece.mp3";
    Request.Mode = TTargetMode::ReplaceExisting;
    Source.Cut(Request, Target);

    const auto& Whole = DecodedSource(TDecoder::Ffmpeg, SourcePath);
    const auto Played = Decoded(TDecoder::Ffmpeg, Target);
    const auto Expected = std::span(Whole).subspan(static_cast<size_t>((Request.Start - Case.LeadIn) * Channels),
                                                   static_cast<size_t>((Case.Length + Case.LeadIn) * Channels));
    EXPECT_EQ(Mismatches(Played, Expected, 0), 0u) << "ffmpeg";
    const auto& Whole123 = DecodedSource(TDecoder::Mpg123, SourcePath);
    const auto Played123 = Decoded(TDecoder::Mpg123, Target);
    const auto Expected123 = std::span(Whole123).subspan(static_cast<size_t>(Request.Start * Channels),
                                                         static_cast<size_t>(Case.Length * Channels));
    EXPECT_EQ(Mismatches(Played123, Expected123, 1), 0u) << "mpg123";
  }
}
