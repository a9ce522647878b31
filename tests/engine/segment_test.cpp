// Cuts of real-encoder files in the frames-only layout, each checked by the
// real decoders and byte by byte: the tags as in the source, then the header
// frame with counts that match the file, then a clean run of whole frames
// copied from the source: exactly those that hold the requested samples.
// (The default, sample-exact layout has its own tests in gapless_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "decoding.h"
#include "frameheader.h"
#include "lamecrc.h"
#include "mp3cut.h"
#include "testtools.h"
#include "xingheader.h"

using namespace trimbrook;

namespace {

struct TCutCase {
  const char* Fixture;
  int32_t Start, End;
  bool IncludeTags;
};

std::ostream& operator<<(std::ostream& Stream, const TCutCase& Case)
{
  return Stream << Case.Fixture << " " << Case.Start << "-" << Case.End << (Case.IncludeTags ? " tags" : "");
}

const TCutCase CutCases[] = {
    {"cbr_info_44k.mp3", 0, 5, false},    {"cbr_info_44k.mp3", 10, 20, false},   {"cbr_info_44k.mp3", 25, 999, false},
    {"cbr_plain_44k.mp3", 3, 9, false},   {"cbr_48k.mp3", 2, 7, true},           {"cbr_32k_mono.mp3", 4, 11, false},
    {"vbr_stereo_44k.mp3", 0, 10, false}, {"vbr_stereo_44k.mp3", 12, 29, false}, {"vbr_stereo_44k.mp3", 20, 100, false},
    {"vbr_mono_44k.mp3", 5, 9, false},    {"vbr_48k.mp3", 1, 6, true},           {"mpeg2_22k_vbr.mp3", 3, 8, false},
    {"mpeg2_24k_cbr.mp3", 6, 12, false},  {"mpeg2_16k_mono.mp3", 3, 12, false},  {"mpeg25_11k_mono.mp3", 4, 8, false},
    {"id3v2_picture.mp3", 3, 8, true},    {"id3v2_picture.mp3", 3, 8, false},    {"id3v1.mp3", 0, 6, true},
    {"tags_both.mp3", 5, 100, true},
};

// The offset into the source's decoded audio at which the cut's decoded
// audio lines up, searched within three frames of Expected. The cut's first
// frames are left out of the comparison: their bit reservoir lies before the
// cut, so they decode differently, and so may a dozen small frames behind
// them (a low-bitrate frame reaches back over many others).
int64_t AlignmentOf(const std::vector<int16_t>& Source, const std::vector<int16_t>& Cut, int64_t Expected,
                    int32_t SamplesPerFrame, double& MeanDifference)
{
  const size_t Skip = 16 * static_cast<size_t>(SamplesPerFrame);
  const size_t Window = 4096;
  if (Cut.size() < Skip + Window)
    return -1;
  int64_t Best = -1;
  double BestSum = 1e300;
  for (int64_t Offset = std::max<int64_t>(0, Expected - 3 * SamplesPerFrame); Offset <= Expected + 3 * SamplesPerFrame;
       ++Offset) {
    if (static_cast<size_t>(Offset) + Skip + Window > Source.size())
      break;
    double Sum = 0;
    for (size_t i = 0; i < Window && Sum < BestSum; ++i)
      Sum += std::abs(Cut[Skip + i] - Source[static_cast<size_t>(Offset) + Skip + i]);
    if (Sum < BestSum) {
      BestSum = Sum;
      Best = Offset;
    }
  }
  MeanDifference = BestSum / Window;
  return Best;
}

struct TSourceLayout {
  std::vector<uint8_t> Bytes;
  TFrameHeader Header;
  std::optional<TXingHeader> Xing;
  int64_t FirstAudioFrame = 0;
  int64_t AudioEnd = 0;
};

TSourceLayout LayoutOf(const TMp3Source& Source)
{
  TSourceLayout Layout;
  Layout.Bytes = ReadAll(Source.FileName());
  const std::span<const uint8_t> First(Layout.Bytes.data() + Source.AudioStart(),
                                       Layout.Bytes.size() - static_cast<size_t>(Source.AudioStart()));
  Layout.Header = *DecodeFrameHeader(First.data());
  Layout.Xing = ReadXingHeader(First, Layout.Header);
  Layout.FirstAudioFrame = Source.AudioStart() + (Layout.Xing ? Layout.Header.FrameLength : 0);
  Layout.AudioEnd = static_cast<int64_t>(Layout.Bytes.size()) - Source.Id3v1Size();
  return Layout;
}

uint16_t StoredCrc(std::span<const uint8_t> Frame, size_t Field)
{
  return static_cast<uint16_t>(Frame[Field] << 8 | Frame[Field + 1]);
}

void CheckCut(const TCutCase& Case, const TMp3Source& Mp3, const TCutRequest& Request, const std::string& Target)
{
  const TSourceLayout Source = LayoutOf(Mp3);
  const auto Out = ReadAll(Target);
  const auto& In = Source.Bytes;

  // The source's tags when asked for, stating the piece's playing time.
  int64_t Position = 0;
  int64_t End = static_cast<int64_t>(Out.size());
  if (Case.IncludeTags && Mp3.AudioStart() > 0) {
    EXPECT_EQ(CopiedTagsDifference(Target, Mp3.FileName()), "");
    Position = TMp3Source(Target).AudioStart();
  }
  if (Case.IncludeTags && Mp3.Id3v1Size() > 0) {
    EXPECT_TRUE(std::equal(In.end() - 128, In.end(), Out.end() - 128)) << "ID3v1 tag differs";
    End -= 128;
  }

  // The header frame, then nothing but whole frames.
  const int64_t HeaderFrameStart = Position;
  if (Source.Xing)
    Position += Source.Header.FrameLength;
  const auto Frames = WalkFrames(Out, Position, End);
  ASSERT_EQ(Frames.End, End) << "the audio is no clean run of whole frames";
  ASSERT_FALSE(Frames.Offsets.empty());

  // The audio frames are a stretch of the source's, from a frame boundary.
  const auto Audio = std::span(Out).subspan(static_cast<size_t>(Position), static_cast<size_t>(End - Position));
  const auto Found = std::search(In.begin() + Source.FirstAudioFrame, In.begin() + Source.AudioEnd,
                                 std::boyer_moore_horspool_searcher(Audio.begin(), Audio.end()));
  ASSERT_NE(Found, In.begin() + Source.AudioEnd) << "the audio is not a stretch of the source";
  const int64_t SourceOffset = Found - In.begin();
  const auto SourceFrames = WalkFrames(In, Source.FirstAudioFrame, Source.AudioEnd);
  const auto FirstIndex = std::find(SourceFrames.Offsets.begin(), SourceFrames.Offsets.end(), SourceOffset);
  ASSERT_NE(FirstIndex, SourceFrames.Offsets.end()) << "the copy does not start on a frame";
  const int64_t FirstFrame = FirstIndex - SourceFrames.Offsets.begin();
  const int64_t Count = static_cast<int64_t>(Frames.Offsets.size());
  const bool EndsWithLast = FirstFrame + Count == static_cast<int64_t>(SourceFrames.Offsets.size());

  // The frames are those that hold the requested samples: counted in a
  // decode that keeps the delay, sample s of what a gapless decoder plays
  // is sample s + lead.
  const int64_t FrameSamples = Source.Header.SamplesPerFrame;
  const int64_t Lead = GaplessLead(In, Mp3.AudioStart());
  const int64_t PlayedEnd = std::min(Request.End, Mp3.SampleCount());
  EXPECT_EQ(FirstFrame, (Request.Start + Lead) / FrameSamples);
  EXPECT_EQ(FirstFrame + Count - 1, (PlayedEnd + Lead - 1) / FrameSamples);

  // The header frame's counts, table of contents and LAME fields describe
  // this file. Gapless decoders leave out the delay and the padding (each
  // with their own 529 samples), of what the frames hold.
  int64_t Trimmed = 0;
  if (Source.Xing) {
    const auto HeaderFrame = std::span(Out).subspan(static_cast<size_t>(HeaderFrameStart));
    const auto Xing = ReadXingHeader(HeaderFrame, Source.Header);
    ASSERT_TRUE(Xing);
    EXPECT_EQ(Xing->IsInfo, Source.Xing->IsInfo);
    const int64_t ByteCount = End - HeaderFrameStart;
    EXPECT_EQ(*Xing->FrameCount, static_cast<uint32_t>(Count));
    EXPECT_EQ(*Xing->ByteCount, static_cast<uint32_t>(ByteCount));
    for (size_t i = 0; i < XingTocSize; ++i) {
      const int64_t Frame = Frames.Offsets[static_cast<size_t>(static_cast<int64_t>(i) * Count / 100)];
      EXPECT_EQ((*Xing->Toc)[i], std::min<int64_t>(255, 256 * (Frame - Position) / ByteCount)) << "entry " << i;
    }
    if (Source.Xing->Lame) {
      EXPECT_EQ(Xing->Lame->MusicLength, static_cast<uint32_t>(ByteCount));
      EXPECT_EQ(Xing->Lame->EncoderDelay, FirstFrame == 0 ? Source.Xing->Lame->EncoderDelay : 0);
      EXPECT_EQ(Xing->Lame->EncoderPadding, EndsWithLast ? Source.Xing->Lame->EncoderPadding : 0);
      Trimmed = int64_t{Xing->Lame->EncoderDelay} + std::max(529, Xing->Lame->EncoderPadding);
      const size_t CrcField = Xing->Lame->Offset + LameField::TagCrc;
      EXPECT_EQ(LameTagCrc(HeaderFrame.first(CrcField)), StoredCrc(HeaderFrame, CrcField));
      // The music CRC, just before the tag CRC, covers the audio frames and no tag.
      EXPECT_EQ(LameTagCrc(Audio), StoredCrc(HeaderFrame, Xing->Lame->Offset + LameField::MusicCrc));
    }
  }

  // Opened again, the cut is a file of the same kind that plays its frames.
  const TMp3Source Reopened(Target);
  EXPECT_EQ(Reopened.AudioStart(), HeaderFrameStart);
  EXPECT_EQ(Reopened.IsVBR(), Mp3.IsVBR());
  EXPECT_EQ(Reopened.Id3v1Size(), Case.IncludeTags ? Mp3.Id3v1Size() : 0);
  const double FrameSeconds = static_cast<double>(FrameSamples) / Source.Header.SampleRate;
  EXPECT_NEAR(Reopened.Duration(),
              static_cast<double>(Count * Source.Header.SamplesPerFrame - Trimmed) / Source.Header.SampleRate,
              Source.Xing ? 1e-9 : FrameSeconds);

  EXPECT_EQ(DecoderComplaints(Target), "");

  // Decoded, the cut is the source's audio from the first copied frame on.
  double MeanDifference = 0;
  const int64_t Alignment = AlignmentOf(DecodedSource(TDecoder::Mpg123MonoUntrimmed, Mp3.FileName()),
                                        Decoded(TDecoder::Mpg123MonoUntrimmed, Target), FirstFrame * FrameSamples,
                                        FrameSamples, MeanDifference);
  EXPECT_EQ(Alignment, FirstFrame * FrameSamples);
  EXPECT_LT(MeanDifference, 1.0) << "the cut's audio is not the source's";
}

TEST(Segment, CutsOfRealFilesDecodeCleanlyAndKeepTheirLayout)
{
  TTempDir Dir;
  for (const auto& Case : CutCases) {
    SCOPED_TRACE(testing::PrintToString(Case));
    TMp3Source Source(Fixture(Case.Fixture));
    const std::string Target = Dir / "cut.mp3";
    auto Piece = PieceOf(Source, Case.Start, Case.End);
    Piece.Layout = TCutLayout::FramesOnly;
    Piece.IncludeTags = Case.IncludeTags;
    Source.Cut(Piece, Target);
    CheckCut(Case, Source, Piece, Target);
  }
}

// Frames by number: exactly those, byte for byte, behind the header frame;
// as many as there are where the range runs past the last.
TEST(Segment, CutFramesWritesTheFramesAskedFor)
{
  const struct {
    const char* Fixture;
    TFrameRange Frames;
    int64_t Count;
  } Cases[] = {
      {"cbr_info_44k.mp3", {382, 765}, 384},
      {"vbr_stereo_44k.mp3", {0, 99}, 100},
      {"cbr_plain_44k.mp3", {114, 344}, 231},
      {"mpeg2_24k_cbr.mp3", {400, 100000}, 99601},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fixture);
    TMp3Source Source(Fixture(Case.Fixture));
    TPieceOptions Replace;
    Replace.Mode = TTargetMode::ReplaceExisting;
    Source.CutFrames(Case.Frames, Replace, Dir / "cut.mp3");
    const TSourceLayout Layout = LayoutOf(Source);
    const auto Out = ReadAll(Dir / "cut.mp3");
    const int64_t Start = Layout.Xing ? Layout.Header.FrameLength : 0;
    const auto Frames = WalkFrames(Out, Start, static_cast<int64_t>(Out.size()));
    const auto SourceFrames = WalkFrames(Layout.Bytes, Layout.FirstAudioFrame, Layout.AudioEnd);
    const auto First = static_cast<size_t>(Case.Frames.First);
    const auto Left = static_cast<int64_t>(SourceFrames.Offsets.size() - First);
    ASSERT_EQ(static_cast<int64_t>(Frames.Offsets.size()), std::min(Case.Count, Left));
    EXPECT_TRUE(std::equal(Out.begin() + Start, Out.end(), Layout.Bytes.begin() + SourceFrames.Offsets[First]))
        << "not the source's frames from " << First;
    EXPECT_EQ(DecoderComplaints(Dir / "cut.mp3"), "");
  }
}

// A piece that starts at or past the end of the audio, in either layout, by
// samples or by frames: refused, saying where the audio ends, and nothing
// is written.
TEST(Segment, SegmentBeyondTheEndIsAnErrorAndWritesNothing)
{
  TTempDir Dir;
  for (const char* Name : {"cbr_info_44k.mp3", "cbr_plain_44k.mp3", "vbr_stereo_44k.mp3"}) {
    SCOPED_TRACE(Name);
    TMp3Source Source(Fixture(Name));
    for (const auto Layout : {TCutLayout::SampleExact, TCutLayout::FramesOnly}) {
      TCutRequest Piece;
      Piece.Start = Source.SampleCount();
      Piece.Layout = Layout;
      Piece.IncludeTags = true;
      try {
        Source.Cut(Piece, Dir / "cut.mp3");
        ADD_FAILURE() << "no error";
      } catch (const EMP3Error& Error) {
        EXPECT_EQ(Error.Kind(), EMP3Error::TKind::StartPastEnd);
        char End[32];
        std::snprintf(End, sizeof End, "%.3f s", Source.Duration());
        EXPECT_EQ(std::string(Error.what()),
                  "The piece starts at " + std::string(End) + ", at or past the end of the audio (" + End + ")");
      }
    }
    const auto Frames = WalkFrames(ReadAll(Fixture(Name)), 0, Source.SourceSize()).Offsets.size();
    EXPECT_THROW(
        Source.CutFrames({static_cast<int64_t>(Frames) + 5, static_cast<int64_t>(Frames) + 9}, {}, Dir / "cut.mp3"),
        EMP3Error);
    EXPECT_TRUE(Dir.Files().empty());
  }
}

// Junk between frames and a destroyed header, as decoders meet them:
// the cut resynchronises and leaves the bytes that belong to no frame out.
TEST(Segment, CopyResynchronisesOverCorruptHeaders)
{
  TTempDir Dir;
  for (const char* Name : {"cbr_plain_44k.mp3", "vbr_stereo_44k.mp3"}) {
    SCOPED_TRACE(Name);
    auto Bytes = ReadAll(Fixture(Name));
    const auto Frames = WalkFrames(Bytes, 0, static_cast<int64_t>(Bytes.size()));
    ASSERT_GT(Frames.Offsets.size(), 200u);
    const auto At = [&](size_t Frame) { return Bytes.begin() + Frames.Offsets[Frame]; };
    std::vector<uint8_t> Clean(Bytes.begin(), At(100));  // frame 100 will be broken
    Clean.insert(Clean.end(), At(101), Bytes.end());
    std::vector<uint8_t> Broken(Bytes.begin(), At(150));  // junk before frame 150
    const std::vector<uint8_t> Junk = {0xFF, 0xFB, 0x00, 0x00, 0xFF, 0x12, 0x34, 0xFF, 0xFF, 0xE0, 0x01};
    Broken.insert(Broken.end(), Junk.begin(), Junk.end());
    Broken.insert(Broken.end(), At(150), Bytes.end());
    const size_t Frame100 = static_cast<size_t>(Frames.Offsets[100]);
    Broken[Frame100] = 0x00;
    Broken[Frame100 + 2] = 0xF0;
    WriteAll(Dir / "broken.mp3", Broken);

    TMp3Source Source(Dir / "broken.mp3");
    TCutRequest Whole;
    Whole.Layout = TCutLayout::FramesOnly;
    Whole.Mode = TTargetMode::ReplaceExisting;
    Source.Cut(Whole, Dir / "cut.mp3");
    auto Out = ReadAll(Dir / "cut.mp3");
    // Only the header frame's counts may differ from the clean file.
    const int64_t HeaderFrame = Source.IsVBR() ? Frames.Offsets[1] - Frames.Offsets[0] : 0;
    ASSERT_EQ(Out.size(), Clean.size());
    EXPECT_TRUE(std::equal(Out.begin() + HeaderFrame, Out.end(), Clean.begin() + HeaderFrame));
    EXPECT_EQ(DecoderComplaints(Dir / "cut.mp3"), "");
  }
}

}  // namespace
