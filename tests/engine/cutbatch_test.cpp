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
