// The output file is complete or absent: an existing file is replaced only
// by a whole segment, kept when asked, never confused with the source, and a
// failure leaves no temporary file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "atomicfile.h"
#include "mp3header.h"
#include "testtools.h"

namespace {

const std::vector<uint8_t> OldContent = {'o', 'l', 'd'};

TEST(TargetFile, ReplaceExistingWritesTheWholeSegment)
{
  TTempDir Dir;
  WriteAll(Dir / "song(1).mp3", OldContent);
  TMP3 Mp3(Fixture("vbr_stereo_44k.mp3"));
  ASSERT_TRUE(Mp3.SaveSegment(Dir / "song(1).mp3", 0, 5, false));
  ASSERT_TRUE(Mp3.SaveSegment(Dir / "fresh.mp3", 0, 5, false, TTargetMode::KeepExisting));
  EXPECT_EQ(ReadAll(Dir / "song(1).mp3"), ReadAll(Dir / "fresh.mp3"));
  EXPECT_EQ(DecoderComplaints(Dir / "song(1).mp3"), "");
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"fresh.mp3", "song(1).mp3"}));
}

TEST(TargetFile, KeepExistingRefusesATakenName)
{
  TTempDir Dir;
  WriteAll(Dir / "song(1).mp3", OldContent);
  TMP3 Mp3(Fixture("vbr_stereo_44k.mp3"));
  try {
    Mp3.SaveSegment(Dir / "song(1).mp3", 0, 5, false, TTargetMode::KeepExisting);
    ADD_FAILURE() << "no error";
  } catch (const ETargetExists& Error) {
    EXPECT_EQ(std::string(Error.what()), "File \"" + (Dir / "song(1).mp3") + "\" already exists");
  }
  EXPECT_EQ(ReadAll(Dir / "song(1).mp3"), OldContent);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"song(1).mp3"});
}

// The name may be taken by someone else while the segment is written.
TEST(TargetFile, NameTakenDuringTheWriteIsKept)
{
  TTempDir Dir;
  {
    TAtomicFile Target(Dir / "song(2).mp3");
    Target.Stream().WriteExact("new", 3);
    WriteAll(Dir / "song(2).mp3", OldContent);
    EXPECT_FALSE(Target.Commit(false));
  }
  EXPECT_EQ(ReadAll(Dir / "song(2).mp3"), OldContent);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"song(2).mp3"});
}

TEST(TargetFile, TheSourceItselfIsRefused)
{
  TTempDir Dir;
  std::filesystem::copy_file(Fixture("cbr_info_44k.mp3"), Dir / "in.mp3");
  std::filesystem::create_symlink(Dir / "in.mp3", Dir / "link.mp3");
  const auto Before = ReadAll(Dir / "in.mp3");
  TMP3 Mp3(Dir / "in.mp3");
  for (const std::string& Target : {Dir / "in.mp3", Dir.Path().string() + "/./in.mp3", Dir / "link.mp3"}) {
    for (const auto Mode : {TTargetMode::ReplaceExisting, TTargetMode::KeepExisting}) {
      try {
        Mp3.SaveSegment(Target, 0, 5, true, Mode);
        ADD_FAILURE() << "wrote " << Target;
      } catch (const EMP3Error& Error) {
        EXPECT_EQ(std::string(Error.what()), "Cannot create file \"" + Target + "\". It is the file being cut");
      }
    }
  }
  EXPECT_EQ(ReadAll(Dir / "in.mp3"), Before);
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"in.mp3", "link.mp3"}));
}

TEST(TargetFile, MissingFolderCannotBeCreated)
{
  TTempDir Dir;
  TMP3 Mp3(Fixture("cbr_info_44k.mp3"));
  const std::string Target = Dir / "no/such/folder/cut.mp3";
  try {
    Mp3.SaveSegment(Target, 0, 5, false);
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(std::string(Error.what()), "Cannot create file \"" + Target + "\". No such file or directory");
  }
  EXPECT_TRUE(Dir.Files().empty());
}

// A full disk, made by a file size limit: the write fails, the old file of
// that name stays as it was and the temporary file is gone.
TEST(TargetFile, FullDiskKeepsTheOldFileAndLeavesNoTrace)
{
  TTempDir Dir;
  WriteAll(Dir / "cut.mp3", OldContent);
  TMP3 Mp3(Fixture("vbr_stereo_44k.mp3"));
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
  rlimit Small = Saved;
  Small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  std::string Message;
  try {
    Mp3.SaveSegment(Dir / "cut.mp3", 0, 30, false);
  } catch (const EFileStreamError& Error) {
    Message = Error.what();
  }
  setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_EQ(Message, "Stream write error");
  EXPECT_EQ(ReadAll(Dir / "cut.mp3"), OldContent);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"cut.mp3"});
}

} // namespace
