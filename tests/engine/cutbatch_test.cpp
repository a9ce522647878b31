// Many pieces of one source written as one: none has its name before the
// batch commits, all have them after, and a batch that fails or is dropped
// leaves nothing of its own behind.
#include <gtest/gtest.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

TEST(CutBatch, PiecesTakeTheirNamesTogetherAndAreTheSingleCuts)
{
  TTempDir Dir;
  TMp3Source Source(Fixture("vbr_stereo_44k.mp3"));
  {
    TCutBatch Batch(Source, Dir.Path().string());
    Batch.Add(PieceOf(Source, 0, 10), "1.mp3");
    Batch.Add(PieceOf(Source, 10, 30), "2.mp3");
    EXPECT_TRUE(Dir.Files().empty()) << "a piece has its name before the commit";
    Batch.Commit();
  }
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"1.mp3", "2.mp3"}));
  Source.Cut(PieceOf(Source, 10, 30), Dir / "single.mp3");
  EXPECT_EQ(ReadAll(Dir / "2.mp3"), ReadAll(Dir / "single.mp3"));
}

// The frames a VBR cut copies teach the source where they lie, so the
// next piece is not walked to again: pieces cut one after another, and then
// one in front of them, are byte for byte what a fresh source cuts.
TEST(CutBatch, LaterPiecesFindTheirFramesAsAFreshSourceDoes)
{
  TTempDir Dir;
  const std::string Name = Fixture("vbr_stereo_44k.mp3");
  TMp3Source Source(Name);
  const double Bounds[][2] = {{0, 3.1}, {3.1, 7.45}, {7.45, 12.0}, {12.0, 30}, {2.0, 9.0}};
  for (const auto& Bound : Bounds) {
    SCOPED_TRACE(Bound[0]);
    Source.Cut(PieceOf(Source, Bound[0], Bound[1]), Dir / "taught.mp3");
    TMp3Source Fresh(Name);
    Fresh.Cut(PieceOf(Fresh, Bound[0], Bound[1]), Dir / "fresh.mp3");
    EXPECT_EQ(ReadAll(Dir / "taught.mp3"), ReadAll(Dir / "fresh.mp3"));
    std::filesystem::remove(Dir / "taught.mp3");
    std::filesystem::remove(Dir / "fresh.mp3");
  }
}

TEST(CutBatch, FailedOrDroppedBatchLeavesNothingOfItsOwn)
{
  TTempDir Dir;
  TMp3Source Source(Fixture("cbr_info_44k.mp3"));
  {
    TCutBatch Dropped(Source, Dir.Path().string());
    Dropped.Add(PieceOf(Source, 0, 5), "dropped.mp3");
  }
  EXPECT_TRUE(Dir.Files().empty());

  TCutBatch Batch(Source, Dir.Path().string());
  Batch.Add(PieceOf(Source, 0, 5, TTargetMode::KeepExisting), "1.mp3");
  Batch.Add(PieceOf(Source, 5, 10, TTargetMode::KeepExisting), "2.mp3");
  // Another program takes the second name before the commit.
  WriteAll(Dir / "2.mp3", std::vector<uint8_t>{'k', 'e', 'e', 'p'});
  EXPECT_THROW(Batch.Commit(), ETargetExists);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"2.mp3"});
  EXPECT_EQ(ReadAll(Dir / "2.mp3"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
