// A copy of a source with another ID3v2 tag in front (the chapters the
// cutter marks a file with): every byte behind the tag is the source's, the
// copy is complete or absent, and in the source's place it is swapped in
// one step. And where the frames that hold given samples lie.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

// An empty ID3v2.4 tag with 6 bytes of padding: the engine copies what it
// is given.
const std::vector<uint8_t> SmallTag{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0};

std::vector<uint8_t> Retagged(const std::vector<uint8_t>& Tag, const std::string& SourcePath)
{
  const TMp3Source Source(SourcePath);
  const auto Bytes = ReadAll(SourcePath);
  std::vector<uint8_t> Expected = Tag;
  Expected.insert(Expected.end(), Bytes.begin() + Source.TagsEnd(), Bytes.end());
  return Expected;
}

int PermissionsOf(const std::string& Path)
{
  struct stat Info;
  return ::stat(Path.c_str(), &Info) == 0 ? static_cast<int>(Info.st_mode & 0777) : -1;
}

TEST(Retag, TheCopyKeepsEveryByteBehindTheTags)
{
  // ID3v2 and ID3v1; a picture; no tag at all; an APE tag behind the frames.
  for (const char* Name : {"tags_both.mp3", "id3v2_picture.mp3", "vbr_stereo_44k.mp3", "id3v1_apev2.mp3"}) {
    SCOPED_TRACE(Name);
    TTempDir Dir;
    TMp3Source Source(Fixture(Name));
    for (const auto& Tag : {SmallTag, std::vector<uint8_t>{}}) {
      EXPECT_EQ(Source.CopyWithTag(Tag, Dir / "copy.mp3", TTargetMode::ReplaceExisting),
                static_cast<int64_t>(Retagged(Tag, Fixture(Name)).size()));
      EXPECT_EQ(ReadAll(Dir / "copy.mp3"), Retagged(Tag, Fixture(Name)));
    }
    EXPECT_EQ(DecoderComplaints(Dir / "copy.mp3"), "");
  }

  TTempDir Dir;
  TMp3Source Source(Fixture("tags_both.mp3"));
  WriteAll(Dir / "taken.mp3", std::vector<uint8_t>{'k', 'e', 'e', 'p'});
  EXPECT_THROW(Source.CopyWithTag(SmallTag, Dir / "taken.mp3", TTargetMode::KeepExisting), ETargetExists);
  EXPECT_EQ(ReadAll(Dir / "taken.mp3"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  try {
    Source.CopyWithTag(SmallTag, Fixture("tags_both.mp3"), TTargetMode::ReplaceExisting);
    ADD_FAILURE() << "the source was taken as the target";
  } catch (const EMP3Error& Error) {
    EXPECT_EQ(Error.Kind(), EMP3Error::TKind::TargetIsSource);
  }
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"taken.mp3"});
}

// In place: the name holds the copy, with the source's permission bits,
// and nothing else is left; a source changed meanwhile stays as the other
// program left it.
TEST(Retag, InPlaceTheSourceIsSwappedInOneStep)
{
  TTempDir Dir;
  const std::string Path = Dir / "book.mp3";
  std::filesystem::copy_file(Fixture("tags_both.mp3"), Path);
  ::chmod(Path.c_str(), 0640);
  const auto Expected = Retagged(SmallTag, Path);
  {
    TMp3Source Source(Path);
    Source.ReplaceTag(SmallTag);
  }
  EXPECT_EQ(ReadAll(Path), Expected);
  EXPECT_EQ(PermissionsOf(Path), 0640);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"book.mp3"});

  TMp3Source Source(Path);
  auto Changed = ReadAll(Path);
  Changed.push_back('x');
  WriteAll(Path, Changed);
  try {
    Source.ReplaceTag({});
    ADD_FAILURE() << "a changed source was replaced";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(Error.Kind(), EFileStreamError::TKind::Changed);
  }
  EXPECT_EQ(ReadAll(Path), Changed);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"book.mp3"});
}

// Sample s of what a gapless decoder plays lies in frame (s + lead) / 1152
// behind the header frame: the span begins where that frame does and ends
// where the frame of the last sample ends.
TEST(Retag, FramesHoldingAreTheFramesOfTheSamples)
{
  for (const char* Name : {"cbr_info_44k.mp3", "vbr_stereo_44k.mp3", "cbr_48k.mp3"}) {
    SCOPED_TRACE(Name);
    TMp3Source Source(Fixture(Name));
    const auto Bytes = ReadAll(Fixture(Name));
    const int64_t Lead = GaplessLead(Bytes, Source.AudioStart());
    const auto Frames = WalkFrames(Bytes, Source.AudioStart() + Source.FrameLengthAt(Source.AudioStart()),
                                   static_cast<int64_t>(Bytes.size()) - Source.Id3v1Size());
    const auto FrameOf = [&](int64_t Sample) { return static_cast<size_t>((Sample + Lead) / 1152); };
    const int64_t Count = Source.SampleCount();
    for (const int64_t Sample : {int64_t{0}, int64_t{1151}, int64_t{1152 * 200 + 7}, Count / 2, Count - 1}) {
      SCOPED_TRACE(Sample);
      const auto Span = Source.FramesHolding(Sample, Sample + 1);
      EXPECT_EQ(Span.Begin, Frames.Offsets[FrameOf(Sample)]);
      const size_t Next = FrameOf(Sample) + 1;
      EXPECT_EQ(Span.End, Next < Frames.Offsets.size() ? Frames.Offsets[Next] : Frames.End);
    }
    const auto Whole = Source.FramesHolding(0, Count);
    EXPECT_EQ(Whole.Begin, Frames.Offsets[FrameOf(0)]);
    EXPECT_EQ(Whole.End, Frames.End);
  }
}

}  // namespace
