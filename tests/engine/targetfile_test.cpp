// The output file is complete or absent: an existing file is replaced only
// by a whole segment, kept when asked, never confused with the source, and a
// failure leaves no temporary file behind, with the unnamed temporary file
// and with the named one that stands in where a file system cannot make
// unnamed files. Only regular files are replaced; symbolic links lead to
// the file they name.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "atomicfile.h"
#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

const std::vector<uint8_t> OldContent = {'o', 'l', 'd'};

// Runs Test once with each kind of temporary file.
template <typename TTest>
void WithEachTempFileKind(TTest Test)
{
  for (const bool Unnamed : {true, false}) {
    SCOPED_TRACE(Unnamed ? "unnamed temporary file" : "named temporary file");
    SetUnnamedTempFilesEnabled(Unnamed);
    Test();
  }
  SetUnnamedTempFilesEnabled(true);
}

TEST(TargetFile, ReplaceExistingWritesTheWholeSegment)
{
  TTempDir Dir;
  WriteAll(Dir / "song(1).mp3", OldContent);
  TMp3Source Source(Fixture("vbr_stereo_44k.mp3"));
  Source.Cut(PieceOf(Source, 0, 5), Dir / "song(1).mp3");
  Source.Cut(PieceOf(Source, 0, 5, TTargetMode::KeepExisting), Dir / "fresh.mp3");
  EXPECT_EQ(ReadAll(Dir / "song(1).mp3"), ReadAll(Dir / "fresh.mp3"));
  EXPECT_EQ(DecoderComplaints(Dir / "song(1).mp3"), "");
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"fresh.mp3", "song(1).mp3"}));
}

TEST(TargetFile, KeepExistingRefusesATakenName)
{
  TTempDir Dir;
  WriteAll(Dir / "song(1).mp3", OldContent);
  TMp3Source Source(Fixture("vbr_stereo_44k.mp3"));
  try {
    Source.Cut(PieceOf(Source, 0, 5, TTargetMode::KeepExisting), Dir / "song(1).mp3");
    ADD_FAILURE() << "no error";
  } catch (const ETargetExists& Error) {
    EXPECT_EQ(std::string(Error.what()), "File \"" + (Dir / "song(1).mp3") + "\" already exists");
    EXPECT_EQ(Error.FileName(), Dir / "song(1).mp3");
  }
  EXPECT_EQ(ReadAll(Dir / "song(1).mp3"), OldContent);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"song(1).mp3"});
}

// The name may be taken by someone else while the segment is written.
TEST(TargetFile, NameTakenDuringTheWriteIsKept)
{
  WithEachTempFileKind([] {
    TTempDir Dir;
    {
      TAtomicFile Target(Dir / "song(2).mp3");
      Target.Stream().WriteExact("new", 3);
      WriteAll(Dir / "song(2).mp3", OldContent);
      EXPECT_FALSE(Target.Commit(false));
    }
    EXPECT_EQ(ReadAll(Dir / "song(2).mp3"), OldContent);
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"song(2).mp3"});
  });
}

TEST(TargetFile, TheSourceItselfIsRefused)
{
  TTempDir Dir;
  std::filesystem::copy_file(Fixture("cbr_info_44k.mp3"), Dir / "in.mp3");
  std::filesystem::create_symlink(Dir / "in.mp3", Dir / "link.mp3");
  const auto Before = ReadAll(Dir / "in.mp3");
  TMp3Source Source(Dir / "in.mp3");
  for (const std::string& Target : {Dir / "in.mp3", Dir.Path().string() + "/./in.mp3", Dir / "link.mp3"}) {
    for (const auto Mode : {TTargetMode::ReplaceExisting, TTargetMode::KeepExisting}) {
      auto Piece = PieceOf(Source, 0, 5, Mode);
      Piece.IncludeTags = true;
      try {
        Source.Cut(Piece, Target);
        ADD_FAILURE() << "wrote " << Target;
      } catch (const EMP3Error& Error) {
        EXPECT_EQ(std::string(Error.what()), "Cannot create file \"" + Target + "\". It is the file being cut");
        EXPECT_EQ(Error.Kind(), EMP3Error::TKind::TargetIsSource);
      }
    }
  }
  EXPECT_EQ(ReadAll(Dir / "in.mp3"), Before);
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"in.mp3", "link.mp3"}));
}

TEST(TargetFile, MissingFolderCannotBeCreated)
{
  TTempDir Dir;
  TMp3Source Source(Fixture("cbr_info_44k.mp3"));
  const std::string Target = Dir / "no/such/folder/cut.mp3";
  try {
    Source.Cut(PieceOf(Source, 0, 5), Target);
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(std::string(Error.what()), "Cannot create file \"" + Target + "\". No such file or directory");
    EXPECT_EQ(Error.Kind(), EFileStreamError::TKind::Create);
    EXPECT_EQ(Error.FileName(), Target);
    EXPECT_EQ(Error.SystemError(), std::errc::no_such_file_or_directory);
  }
  EXPECT_TRUE(Dir.Files().empty());
}

// A full disk, made by a file size limit: the write fails, the old file of
// that name stays as it was and the temporary file is gone.
TEST(TargetFile, FullDiskKeepsTheOldFileAndLeavesNoTrace)
{
  WithEachTempFileKind([] {
    TTempDir Dir;
    WriteAll(Dir / "cut.mp3", OldContent);
    TMp3Source Source(Fixture("vbr_stereo_44k.mp3"));
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    rlimit Small = Saved;
    Small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    std::string Message;
    std::error_code Reason;
    try {
      Source.Cut(PieceOf(Source, 0, 30), Dir / "cut.mp3");
    } catch (const EFileStreamError& Error) {
      Message = Error.what();
      Reason = Error.SystemError();
    }
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_EQ(Message, "Stream write error: File too large (writing \"" + (Dir / "cut.mp3") + "\")");
    EXPECT_EQ(Reason, std::errc::file_too_large);
    EXPECT_EQ(ReadAll(Dir / "cut.mp3"), OldContent);
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"cut.mp3"});
  });
}

// A device node, a pipe, a socket or a folder under the target's name stays
// what it is: the cut is refused before a byte is written.
struct TOddTarget {
  const char* Name;
  std::function<bool(const std::string&)> Make;  // false: cannot be made here
  std::filesystem::file_type Type;
};

class OddTarget : public testing::TestWithParam<TOddTarget> {};

TEST_P(OddTarget, IsNotReplaced)
{
  TMp3Source Source(Fixture("cbr_info_44k.mp3"));
  TTempDir Dir;
  const std::string Path = Dir / "cut.mp3";
  if (!GetParam().Make(Path))
    GTEST_SKIP() << "a " << GetParam().Name << " cannot be made here";
  try {
    Source.Cut(PieceOf(Source, 0, 5), Path);
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(Error.what(), "Cannot create file \"" + Path + "\". Not a regular file");
  }
  EXPECT_EQ(std::filesystem::symlink_status(Path).type(), GetParam().Type);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"cut.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    TargetFile, OddTarget,
    testing::Values(
        TOddTarget{"pipe", [](const std::string& Path) { return mkfifo(Path.c_str(), 0666) == 0; },
                   std::filesystem::file_type::fifo},
        TOddTarget{"folder", [](const std::string& Path) { return std::filesystem::create_directory(Path); },
                   std::filesystem::file_type::directory},
        TOddTarget{"socket",
                   [](const std::string& Path) {
                     sockaddr_un Address = {};
                     Address.sun_family = AF_UNIX;
                     if (Path.size() >= sizeof Address.sun_path)
                       return false;
                     std::copy(Path.begin(), Path.end(), Address.sun_path);
                     const int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
                     const bool Bound = bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
                     close(Socket);
                     return Bound;
                   },
                   std::filesystem::file_type::socket},
        // Like /dev/null; making one needs root.
        TOddTarget{"device",
                   [](const std::string& Path) { return mknod(Path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
                   std::filesystem::file_type::character}),
    [](const testing::TestParamInfo<TOddTarget>& Info) { return std::string(Info.param.Name); });

// The link stays and the file it names gets the cut, also one that does
// not exist yet. A cut that must keep what is there takes no name that a
// link holds, even a dangling one: the name is in use.
TEST(TargetFile, SymbolicLinkLeadsToTheFileItNames)
{
  WithEachTempFileKind([] {
    TTempDir Dir;
    std::filesystem::create_directory(Dir / "music");
    WriteAll(Dir / "music/old.mp3", OldContent);
    std::filesystem::create_symlink("music/old.mp3", Dir / "link.mp3");
    std::filesystem::create_symlink("music/new.mp3", Dir / "dangling.mp3");
    TMp3Source Source(Fixture("vbr_stereo_44k.mp3"));
    const auto Piece = PieceOf(Source, 0, 5);
    Source.Cut(Piece, Dir / "plain.mp3");
    Source.Cut(Piece, Dir / "link.mp3");
    EXPECT_THROW(Source.Cut(PieceOf(Source, 0, 5, TTargetMode::KeepExisting), Dir / "dangling.mp3"), ETargetExists);
    EXPECT_FALSE(std::filesystem::exists(Dir / "music/new.mp3"));
    Source.Cut(Piece, Dir / "dangling.mp3");
    const auto Expected = ReadAll(Dir / "plain.mp3");
    for (const char* Link : {"link.mp3", "dangling.mp3"})
      EXPECT_TRUE(std::filesystem::is_symlink(Dir / Link)) << Link;
    EXPECT_EQ(ReadAll(Dir / "music/old.mp3"), Expected);
    EXPECT_EQ(ReadAll(Dir / "music/new.mp3"), Expected);
    EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"dangling.mp3", "link.mp3", "music", "plain.mp3"}));
  });
}

TEST(TargetFile, ReplacingKeepsThePermissionBits)
{
  WithEachTempFileKind([] {
    TMp3Source Source(Fixture("cbr_info_44k.mp3"));
    for (const mode_t Mode : {0600, 0640, 0755}) {
      TTempDir Dir;
      WriteAll(Dir / "cut.mp3", OldContent);
      ASSERT_EQ(chmod((Dir / "cut.mp3").c_str(), Mode), 0);
      Source.Cut(PieceOf(Source, 0, 5), Dir / "cut.mp3");
      struct stat Info;
      ASSERT_EQ(stat((Dir / "cut.mp3").c_str(), &Info), 0);
      EXPECT_EQ(Info.st_mode & 07777, Mode);
      EXPECT_NE(ReadAll(Dir / "cut.mp3"), OldContent);
    }
  });
}

// A name as long as the file system allows, and a path as long as the
// system allows: the temporary file's name must fit wherever the target's
// does.
TEST(TargetFile, LongestNamesWork)
{
  WithEachTempFileKind([] {
    TTempDir Dir;
    const std::string LongName = std::string(251, 'n') + ".mp3";
    std::string Folder = Dir.Path().string();
    while (Folder.size() + 1 + 255 < 4090) {
      Folder += "/" + std::string(250, 'f');
      std::filesystem::create_directory(Folder);
    }
    const std::string LongPath = Folder + "/" + std::string(4089 - Folder.size(), 'p');
    TMp3Source Source(Fixture("cbr_info_44k.mp3"));
    for (const std::string& Target : {Dir / LongName, LongPath}) {
      SCOPED_TRACE(Target.size());
      Source.Cut(PieceOf(Source, 0, 5), Target);
      Source.Cut(PieceOf(Source, 5, 10), Target);  // replacing, too
      EXPECT_EQ(DecoderComplaints(Target), "");
    }
    EXPECT_EQ(Dir.Files(), (std::vector<std::string>{std::string(250, 'f'), LongName}));
  });
}

}  // namespace
