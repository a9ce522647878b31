// Cuts copied through the kernel from a mapped source and cuts written from
// read blocks are the same bytes, music CRC included.
#include <gtest/gtest.h>

#include "blockio.h"
#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

struct TKernelCopyOn {
  TKernelCopyOn() { SetKernelCopyEnabled(true); }
  ~TKernelCopyOn() { SetKernelCopyEnabled(false); }
};

TEST(KernelCopy, GivesTheSameBytesAsReadAndWrite)
{
  {
    // The comparison means something only where the mapping is really made.
    TKernelCopyOn On;
    TFileStream Stream(Fixture("cbr_info_44k.mp3"), TFileStream::TMode::Read);
    EXPECT_TRUE(TBlockReader(Stream, Stream.Size()).Mapped());
  }
  // A source with a junk stretch to resynchronise over, as well as tags.
  TTempDir Dir;
  auto Junked = ReadAll(Fixture("cbr_plain_44k.mp3"));
  Junked.insert(Junked.begin() + 417 * 200 + 100, 3000, 0xFF);
  WriteAll(Dir / "junked.mp3", Junked);

  struct TCut {
    std::string Source;
    double Start, End;
    TCutLayout Layout;
  };
  const TCut Cuts[] = {
      {Fixture("vbr_stereo_44k.mp3"), 3, 25, TCutLayout::SampleExact},
      {Fixture("tags_both.mp3"), 0, 999, TCutLayout::SampleExact},
      {Fixture("cbr_info_44k.mp3"), 10, 20, TCutLayout::FramesOnly},
      {Dir / "junked.mp3", 3, 12, TCutLayout::FramesOnly},
      {Dir / "junked.mp3", 3, 12, TCutLayout::SampleExact},
  };
  for (const auto& Cut : Cuts) {
    SCOPED_TRACE(Cut.Source + " " + std::to_string(Cut.Start) + "-" + std::to_string(Cut.End));
    const auto WriteTo = [&](const std::string& Target) {
      TMp3Source Source(Cut.Source);
      auto Piece = PieceOf(Source, Cut.Start, Cut.End);
      Piece.Layout = Cut.Layout;
      Piece.IncludeTags = true;
      Source.Cut(Piece, Target);
    };
    WriteTo(Dir / "written.mp3");
    {
      TKernelCopyOn On;
      WriteTo(Dir / "kernel.mp3");
    }
    const auto Kernel = ReadAll(Dir / "kernel.mp3");
    EXPECT_GT(Kernel.size(), 10000u);
    EXPECT_EQ(Kernel, ReadAll(Dir / "written.mp3"));
  }
}

} // namespace
