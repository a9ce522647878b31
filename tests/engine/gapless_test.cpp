// The default, sample-exact cut: decoded by the real decoders, the cut plays
// exactly the source's decoded samples from the requested start to the
// requested end, from real audio on; its header frame describes the file.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoding.h"
#include "frameheader.h"
#include "lamecrc.h"
#include "mp3cut.h"
#include "testtools.h"
#include "vbriheader.h"
#include "xingheader.h"

using namespace trimbrook;

namespace {

struct TGaplessCase {
  const char* Fixture;
  int32_t Start, End;
  bool IncludeTags = false;
  // A file whose audio is this one's, for decoders that lose their way in
  // the source (ffmpeg ignores the LAME header behind junk).
  const char* SameAudioAs = nullptr;
};

std::ostream& operator<<(std::ostream& Stream, const TGaplessCase& Case)
{
  return Stream << Case.Fixture << " " << Case.Start << "-" << Case.End << (Case.IncludeTags ? " tags" : "");
}

// Every kind of fixture: lame and ffmpeg, CBR and VBR, with and without a
// header frame, mono, 32/48 kHz, MPEG-2 and 2.5, frames with a CRC, and low
// bitrates whose reservoir reaches back over many frames; from 0 s, from the
// middle, and to beyond the end.
const TGaplessCase Cases[] = {
    {"cbr_info_44k.mp3", 10, 20},
    {"cbr_info_44k.mp3", 0, 5},
    {"cbr_info_44k.mp3", 25, 999},
    {"cbr_plain_44k.mp3", 0, 4},
    {"cbr_plain_44k.mp3", 3, 9},
    {"cbr_plain_44k.mp3", 7, 60},
    {"cbr_48k.mp3", 2, 7, true},
    {"cbr_32k_mono.mp3", 4, 11},
    {"vbr_stereo_44k.mp3", 12, 29},
    {"vbr_stereo_44k.mp3", 20, 100},
    {"vbr_mono_44k.mp3", 5, 9},
    {"vbr_mono_44k.mp3", 0, 3},
    {"vbr_48k.mp3", 1, 6, true},
    {"mpeg2_22k_vbr.mp3", 3, 8},
    {"mpeg2_24k_cbr.mp3", 6, 13},
    {"mpeg2_16k_mono.mp3", 2, 12},
    {"mpeg25_11k_mono.mp3", 4, 8},
    {"id3v2_picture.mp3", 3, 8, true},
    {"tags_both.mp3", 5, 100, true},
    {"cbr_crc_44k.mp3", 3, 7},
    {"cbr_low_44k.mp3", 2, 8},
    {"mpeg2_low_24k_mono.mp3", 5, 11},
    {"ffmpeg_mono_44k.mp3", 1, 11},
    // Files as people have them: VBR without a header frame, bitrates joined
    // by hand (cut across the join at 12 s), a length of no whole seconds cut
    // to its end, a tag and a second of audio, a VBRI header, a download cut
    // short, a header frame too short for its LAME extension, junk behind
    // the tag.
    {"vbr_noheader_44k.mp3", 5, 17},
    {"joined_bitrates.mp3", 8, 20},
    {"fraction_44k.mp3", 15, 999},
    {"near_empty.mp3", 0, 1, true},
    {"made_vbri_44k.mp3", 3, 9},
    {"made_truncated_vbr.mp3", 5, 999},
    {"made_short_lame_frame.mp3", 4, 8},
    {"made_junk_after_tag.mp3", 2, 6, true, "tags_both.mp3"},
};

// How many samples of Cut differ from Expected by more than Tolerance, over
// the length they have in common (the callers check the lengths).
size_t MismatchesInCommon(std::span<const int16_t> Cut, std::span<const int16_t> Expected, int Tolerance)
{
  size_t Count = 0;
  for (size_t i = 0; i < std::min(Cut.size(), Expected.size()); ++i)
    Count += std::abs(Cut[i] - Expected[i]) > Tolerance;
  return Count;
}

struct TStream {
  TFrameHeader Header;
  std::optional<TXingHeader> Xing;
  bool Vbri = false;
  int64_t Channels = 0;
  int64_t Lead = 0;  // untrimmed samples before the first played one
};

TStream StreamOf(const std::vector<uint8_t>& Bytes, int64_t AudioStart)
{
  TStream Stream;
  const auto First = std::span(Bytes).subspan(static_cast<size_t>(AudioStart));
  Stream.Header = *DecodeFrameHeader(First.data());
  Stream.Xing = ReadXingHeader(First, Stream.Header);
  Stream.Vbri = ReadVbriHeader(First, Stream.Header).has_value();
  Stream.Channels = Stream.Header.IsMono() ? 1 : 2;
  Stream.Lead = GaplessLead(Bytes, AudioStart);
  return Stream;
}

// The header frame counts the frames and bytes behind it, maps the playing
// time to them, and carries a LAME extension with valid music and tag CRCs.
void CheckHeaderFrame(std::span<const uint8_t> Audio, const TStream& Cut, bool SourceIsVBR)
{
  ASSERT_TRUE(Cut.Xing && Cut.Xing->Lame && Cut.Xing->FrameCount && Cut.Xing->ByteCount && Cut.Xing->Toc);
  EXPECT_EQ(Cut.Xing->IsInfo, !SourceIsVBR);
  const auto Frames = WalkFrames(Audio, Cut.Header.FrameLength, static_cast<int64_t>(Audio.size()));
  ASSERT_EQ(Frames.End, static_cast<int64_t>(Audio.size())) << "the audio is no clean run of whole frames";
  const int64_t Count = static_cast<int64_t>(Frames.Offsets.size());
  EXPECT_EQ(*Cut.Xing->FrameCount, static_cast<uint32_t>(Count));
  EXPECT_EQ(*Cut.Xing->ByteCount, static_cast<uint32_t>(Audio.size()));
  EXPECT_EQ(Cut.Xing->Lame->MusicLength, static_cast<uint32_t>(Audio.size()));
  for (size_t i = 0; i < XingTocSize; ++i) {
    const int64_t Frame = Frames.Offsets[static_cast<size_t>(static_cast<int64_t>(i) * Count / 100)];
    EXPECT_EQ((*Cut.Xing->Toc)[i],
              std::min<int64_t>(255, 256 * (Frame - Cut.Header.FrameLength) / static_cast<int64_t>(Audio.size())))
        << "entry " << i;
  }
  const size_t CrcField = Cut.Xing->Lame->Offset + LameField::TagCrc;
  EXPECT_EQ(LameTagCrc(Audio.first(CrcField)), static_cast<uint16_t>(Audio[CrcField] << 8 | Audio[CrcField + 1]));
  const size_t MusicCrcField = Cut.Xing->Lame->Offset + LameField::MusicCrc;
  EXPECT_EQ(LameTagCrc(Audio.subspan(static_cast<size_t>(Cut.Header.FrameLength))),
            static_cast<uint16_t>(Audio[MusicCrcField] << 8 | Audio[MusicCrcField + 1]));
}

TEST(Gapless, CutsPlayExactlyTheRequestedSamples)
{
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case));
    const std::string SourcePath = Fixture(Case.Fixture);
    const std::string AudioPath = Fixture(Case.SameAudioAs ? Case.SameAudioAs : Case.Fixture);
    const std::string Target = Dir / "cut.mp3";
    TMp3Source Mp3(SourcePath);
    auto Piece = PieceOf(Mp3, Case.Start, Case.End);
    Piece.IncludeTags = Case.IncludeTags;
    Mp3.Cut(Piece, Target);
    const TStream Source = StreamOf(ReadAll(SourcePath), Mp3.AudioStart());
    const int64_t Channels = Source.Channels;
    const int64_t FrameSamples = Source.Header.SamplesPerFrame;

    // ffmpeg: every sample from the start to the end, and no more.
    const auto& Whole = DecodedSource(TDecoder::Ffmpeg, AudioPath);
    const int64_t Start = int64_t{Case.Start} * Source.Header.SampleRate;
    // The end of the audio is where the analysis puts it: of a file cut short
    // in the middle of a frame ffmpeg also plays the broken frame.
    const int64_t End = std::min<int64_t>(int64_t{Case.End} * Source.Header.SampleRate, Mp3.SampleCount());
    ASSERT_GE(static_cast<int64_t>(Whole.size()) / Channels, End);
    const auto Expected =
        std::span(Whole).subspan(static_cast<size_t>(Start * Channels), static_cast<size_t>((End - Start) * Channels));
    const auto Played = Decoded(TDecoder::Ffmpeg, Target);
    EXPECT_EQ(Played.size(), Expected.size());
    EXPECT_EQ(MismatchesInCommon(Played, Expected, 0), 0u);
    // Real audio from the first frame on (the chirp never rests).
    ASSERT_GE(Played.size(), static_cast<size_t>(FrameSamples * Channels));
    EXPECT_GT(*std::max_element(Played.begin(), Played.begin() + FrameSamples * Channels), 1000);

    // mpg123 as well, but its decoder rounds mono and MPEG-2 output one step
    // differently depending on how many frames it has decoded before (an
    // untouched source shows the same), so 1 LSB is allowed.
    // It plays a VBRI header frame as a frame of silence, which the cut's
    // Xing header frame is not.
    const int64_t Silence123 = Source.Vbri ? FrameSamples : 0;
    const auto& Whole123 = DecodedSource(TDecoder::Mpg123, AudioPath);
    ASSERT_GE(Whole123.size(), static_cast<size_t>((Silence123 + End) * Channels));
    const auto Played123 = Decoded(TDecoder::Mpg123, Target);
    EXPECT_EQ(Played123.size(), Expected.size());
    EXPECT_EQ(MismatchesInCommon(Played123,
                                 std::span(Whole123).subspan(static_cast<size_t>((Silence123 + Start) * Channels)), 1),
              0u);

    EXPECT_EQ(DecoderComplaints(Target), "");

    // A decoder that ignores the LAME header plays at most the reservoir
    // frame and the priming frames, then exactly the source's untrimmed
    // decode from the frame that holds the start.
    auto Bytes = ReadAll(Target);
    // The tags are the source's ID3v2 tags, without what lies behind them,
    // stating the piece's playing time.
    const int64_t Tags = Case.IncludeTags ? TMp3Source(Target).TagsEnd() : 0;
    if (Case.IncludeTags) {
      EXPECT_EQ(CopiedTagsDifference(Target, SourcePath), "");
    }
    const auto Audio = std::span<const uint8_t>(Bytes).subspan(
        static_cast<size_t>(Tags),
        Bytes.size() - static_cast<size_t>(Tags) - static_cast<size_t>(Case.IncludeTags ? Mp3.Id3v1Size() : 0));
    const TStream Cut = StreamOf(Bytes, Tags);
    ASSERT_TRUE(Cut.Xing && Cut.Xing->Lame);
    const int64_t StartFrame = (Start + Source.Lead) / FrameSamples;
    const int64_t CutStartFrame = (Cut.Lead) / FrameSamples;
    EXPECT_EQ(Cut.Lead % FrameSamples, (Start + Source.Lead) % FrameSamples);
    EXPECT_LE(CutStartFrame, Source.Header.Version == TMpegVersion::Mpeg1 ? 2 : 3);
    const auto& Untrimmed = DecodedSource(TDecoder::FfmpegUntrimmed, AudioPath);
    const auto CutUntrimmed = Decoded(TDecoder::FfmpegUntrimmed, Target);
    const auto FromStart =
        std::span(CutUntrimmed).subspan(static_cast<size_t>(CutStartFrame * FrameSamples * Channels));
    ASSERT_GE(Untrimmed.size(), static_cast<size_t>(StartFrame * FrameSamples * Channels) + FromStart.size());
    EXPECT_EQ(
        MismatchesInCommon(FromStart,
                           std::span(Untrimmed).subspan(static_cast<size_t>(StartFrame * FrameSamples * Channels)), 0),
        0u);

    CheckHeaderFrame(Audio, Cut, Mp3.IsVBR());
  }
}

// A cut from 0 s begins with the source's first audio frame and keeps its
// encoder delay; a cut to the end keeps the source's padding; between them
// neither is the source's.
TEST(Gapless, CutsAtTheEndsKeepTheSourcesDelayAndPadding)
{
  struct TCase {
    const char* Fixture;
    int32_t Start, End;
    bool KeepsDelay, KeepsPadding;
  };
  const TCase Cases[] = {
      {"vbr_stereo_44k.mp3", 0, 999, true, true},
      {"cbr_info_44k.mp3", 0, 10, true, false},
      {"vbr_48k.mp3", 4, 999, false, true},
      {"mpeg2_16k_mono.mp3", 0, 12, true, true},
      // The end of a file cut short is no end its encoder padded.
      {"made_truncated_vbr.mp3", 4, 999, false, false},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Fixture) + " " + std::to_string(Case.Start) + "-" + std::to_string(Case.End));
    TMp3Source Mp3(Fixture(Case.Fixture));
    Mp3.Cut(PieceOf(Mp3, Case.Start, Case.End), Dir / "cut.mp3");
    const auto SourceBytes = ReadAll(Fixture(Case.Fixture));
    const auto Bytes = ReadAll(Dir / "cut.mp3");
    const TStream Source = StreamOf(SourceBytes, Mp3.AudioStart());
    const TStream Cut = StreamOf(Bytes, 0);
    ASSERT_TRUE(Source.Xing && Source.Xing->Lame && Cut.Xing && Cut.Xing->Lame);
    EXPECT_EQ(Cut.Xing->Lame->EncoderDelay == Source.Xing->Lame->EncoderDelay, Case.KeepsDelay);
    EXPECT_EQ(Cut.Xing->Lame->EncoderPadding == Source.Xing->Lame->EncoderPadding, Case.KeepsPadding);
    if (Case.KeepsDelay) {
      // No reservoir frame: the source's first audio frame follows the header.
      const auto First = SourceBytes.begin() + Mp3.AudioStart() + Source.Header.FrameLength;
      EXPECT_TRUE(std::equal(First, First + 64, Bytes.begin() + Cut.Header.FrameLength));
    }
    if (Case.KeepsPadding) {
      EXPECT_TRUE(std::equal(Bytes.end() - 64, Bytes.end(), SourceBytes.end() - 64))
          << "does not end with the last frame";
    }
  }
}

// A cut of a cut is as exact as a cut of the source: the reservoir frame
// and the built header frame are read like any others.
TEST(Gapless, CutOfACutIsExact)
{
  TTempDir Dir;
  for (const char* Name : {"cbr_plain_44k.mp3", "vbr_stereo_44k.mp3"}) {
    SCOPED_TRACE(Name);
    TMp3Source Mp3(Fixture(Name));
    Mp3.Cut(PieceOf(Mp3, 2, 11), Dir / "first.mp3");
    TMp3Source First(Dir / "first.mp3");
    First.Cut(PieceOf(First, 3, 6), Dir / "second.mp3");
    const auto Rate = 44100;
    const auto& Whole = DecodedSource(TDecoder::Ffmpeg, Fixture(Name));
    const auto Played = Decoded(TDecoder::Ffmpeg, Dir / "second.mp3");
    const auto Expected = std::span(Whole).subspan(5 * Rate * 2, 3 * Rate * 2);
    EXPECT_EQ(Played.size(), Expected.size());
    EXPECT_EQ(MismatchesInCommon(Played, Expected, 0), 0u);
    EXPECT_EQ(DecoderComplaints(Dir / "second.mp3"), "");
  }
}

}  // namespace

namespace {

// A stream may switch between two channels and one: every frame of it is
// audio. The frames-only copy of all of it is the whole file, and a
// sample-exact cut across both switches plays the source's samples (mpg123,
// mixed to one channel, since ffmpeg's raw output cannot change its channels).
TEST(Gapless, ChannelModeChangesAreAudio)
{
  TTempDir Dir;
  const std::string Source = Fixture("stereo_mono_44k.mp3");
  TMp3Source Mp3(Source);
  TCutRequest All;
  All.Layout = TCutLayout::FramesOnly;
  Mp3.Cut(All, Dir / "all.mp3");
  EXPECT_EQ(ReadAll(Dir / "all.mp3"), ReadAll(Source));

  Mp3.Cut(PieceOf(Mp3, 2, 10), Dir / "cut.mp3");
  const auto& Whole = DecodedSource(TDecoder::Mpg123Mono, Source);
  const auto Played = Decoded(TDecoder::Mpg123Mono, Dir / "cut.mp3");
  ASSERT_EQ(Played.size(), 8u * 44100);
  EXPECT_EQ(MismatchesInCommon(Played, std::span(Whole).subspan(2 * 44100), 1), 0u);
}

}  // namespace

namespace {

// One opened file serves many cuts, in any order, at sample positions; each
// is the same file that a freshly opened source writes.
TEST(Gapless, ManyCutsOfOneSourceAreTheCutsOfFreshOnes)
{
  TTempDir Dir;
  for (const char* Name : {"vbr_stereo_44k.mp3", "cbr_info_44k.mp3", "vbr_noheader_44k.mp3"}) {
    SCOPED_TRACE(Name);
    TMp3Source Shared(Fixture(Name));
    const std::pair<double, double> Pieces[] = {{20.25, 29.0}, {0.0, 3.5}, {12.345, 17.5}, {3.5, 12.345}};
    for (const auto& [From, To] : Pieces) {
      TCutRequest Request;
      Request.Start = Shared.SampleAt(From);
      Request.End = Shared.SampleAt(To);
      Shared.Cut(Request, Dir / "shared.mp3");
      TMp3Source Fresh(Fixture(Name));
      Fresh.Cut(Request, Dir / "fresh.mp3");
      EXPECT_EQ(ReadAll(Dir / "shared.mp3"), ReadAll(Dir / "fresh.mp3")) << From << "-" << To;
      std::filesystem::remove(Dir / "shared.mp3");
      std::filesystem::remove(Dir / "fresh.mp3");
    }
  }
}

// Times with a fraction are honoured to the sample, and ToEnd is the real
// end of the audio.
TEST(Gapless, FractionsOfASecondAndTheEnd)
{
  TTempDir Dir;
  const std::string Name = Fixture("vbr_stereo_44k.mp3");
  TMp3Source Source(Name);
  const auto& Whole = DecodedSource(TDecoder::Ffmpeg, Name);
  struct TPiece {
    double From, To;
  };
  for (const TPiece Piece : {TPiece{12.345, 17.5}, TPiece{25.5, -1}}) {
    TCutRequest Request;
    Request.Start = Source.SampleAt(Piece.From);
    Request.End = Piece.To < 0 ? TCutRequest::ToEnd : Source.SampleAt(Piece.To);
    Source.Cut(Request, Dir / "piece.mp3");
    const int64_t End = std::min(Request.End, Source.SampleCount());
    const auto Played = Decoded(TDecoder::Ffmpeg, Dir / "piece.mp3");
    const auto Expected = std::span(Whole).subspan(static_cast<size_t>(Request.Start * 2),
                                                   static_cast<size_t>((End - Request.Start) * 2));
    EXPECT_EQ(Played.size(), Expected.size()) << Piece.From;
    EXPECT_EQ(MismatchesInCommon(Played, Expected, 0), 0u) << Piece.From;
    std::filesystem::remove(Dir / "piece.mp3");
  }
  EXPECT_EQ(Source.SampleCount() * 2, static_cast<int64_t>(Whole.size()));
}

}  // namespace
