// Offsets beyond 2 and 4 GiB: a sparse file whose real frames lie behind a
// hole of more than 4 GiB. Analysis and a cut near the end touch only the
// ends of the file.
#include <gtest/gtest.h>

#include <fstream>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

constexpr int64_t HoleEnd = (int64_t{9} << 29) + 12345;  // 4.5 GiB and an odd rest

TEST(LargeFile, CutBehindFourGibibytes)
{
  TTempDir Dir;
  const auto Frames = ReadAll(Fixture("cbr_plain_44k.mp3"));
  const std::vector<uint8_t> Id3v1 = [] {
    std::vector<uint8_t> Tag(128, ' ');
    std::copy_n("TAG", 3, Tag.begin());
    return Tag;
  }();
  {
    std::ofstream File(Dir / "big.mp3", std::ios::binary);
    File.write(reinterpret_cast<const char*>(Frames.data()), 417 * 100);
    File.seekp(HoleEnd);
    File.write(reinterpret_cast<const char*>(Frames.data()), static_cast<std::streamsize>(Frames.size()));
    File.write(reinterpret_cast<const char*>(Id3v1.data()), 128);
    ASSERT_TRUE(File);
  }
  TMp3Source Source(Dir / "big.mp3");
  const int64_t Size = HoleEnd + static_cast<int64_t>(Frames.size()) + 128;
  EXPECT_EQ(Source.SourceSize(), Size);
  EXPECT_EQ(Source.Id3v1Size(), 128);
  EXPECT_FALSE(Source.IsVBR());
  // Whole frames play: within a frame of the bytes at the bitrate.
  EXPECT_NEAR(Source.Duration(), static_cast<double>(Size - 128) * 8 / 128000, 1152.0 / 44100);

  // The tail's frames begin at about HoleEnd x 8 / 128000 s.
  const int32_t TailStart = static_cast<int32_t>(HoleEnd * 8 / 128000) + 1;
  auto Piece = PieceOf(Source, TailStart + 2, TailStart + 7);
  Piece.Layout = TCutLayout::FramesOnly;
  Piece.IncludeTags = true;
  Source.Cut(Piece, Dir / "cut.mp3");
  const auto Out = ReadAll(Dir / "cut.mp3");
  ASSERT_GT(Out.size(), 128u + 5 * 16000);
  EXPECT_TRUE(std::equal(Id3v1.begin(), Id3v1.end(), Out.end() - 128));
  const std::span Audio(Out.data(), Out.size() - 128);
  const auto Found = std::search(Frames.begin(), Frames.end(), Audio.begin(), Audio.end());
  ASSERT_NE(Found, Frames.end()) << "the cut is not a stretch of the frames behind the hole";
  const auto TailFrames = WalkFrames(Frames, 0, static_cast<int64_t>(Frames.size()));
  EXPECT_NE(std::find(TailFrames.Offsets.begin(), TailFrames.Offsets.end(), Found - Frames.begin()),
            TailFrames.Offsets.end());
  EXPECT_EQ(DecoderComplaints(Dir / "cut.mp3"), "");

  // The default layout finds the same place: the header frame, a reservoir
  // frame, then the frames behind the hole from the priming frame on.
  Source.Cut(PieceOf(Source, TailStart + 2, TailStart + 7), Dir / "exact.mp3");
  const auto Exact = ReadAll(Dir / "exact.mp3");
  const auto ExactFrames = WalkFrames(Exact, 0, static_cast<int64_t>(Exact.size()));
  ASSERT_EQ(ExactFrames.End, static_cast<int64_t>(Exact.size()));
  ASSERT_GT(ExactFrames.Offsets.size(), 3u);
  const std::span ExactAudio(Exact.data() + ExactFrames.Offsets[2],
                             Exact.size() - static_cast<size_t>(ExactFrames.Offsets[2]));
  const auto ExactFound = std::search(Frames.begin(), Frames.end(), ExactAudio.begin(), ExactAudio.end());
  ASSERT_NE(ExactFound, Frames.end());
  // Priming frame plus one: the start frame, within a frame of Found.
  EXPECT_NEAR(static_cast<double>(ExactFound - Frames.begin()) + 2 * 417, static_cast<double>(Found - Frames.begin()),
              2 * 418);
  EXPECT_EQ(DecoderComplaints(Dir / "exact.mp3"), "");
}

}  // namespace
