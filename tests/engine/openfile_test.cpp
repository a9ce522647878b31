// Sources and targets without a name: a source read from a file the program
// has open (standard input copied into an unnamed temporary file), and a
// piece written into one (to be copied to standard output).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

// An unnamed temporary file in Dir holding Bytes, at its start.
int UnnamedFileWith(const TTempDir& Dir, const std::vector<uint8_t>& Bytes)
{
  const int File = ::open(Dir.Path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  EXPECT_GE(File, 0);
  EXPECT_EQ(::write(File, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
  ::lseek(File, 0, SEEK_SET);
  return File;
}

std::vector<uint8_t> ContentOf(int File)
{
  std::vector<uint8_t> Bytes(static_cast<size_t>(::lseek(File, 0, SEEK_END)));
  EXPECT_EQ(::pread(File, Bytes.data(), Bytes.size(), 0), static_cast<ssize_t>(Bytes.size()));
  return Bytes;
}

// The same analysis and the same pieces as by its name, for every kind of
// stream; messages name the source as the program does.
TEST(OpenFile, SourceWithoutANameCutsAsByItsName)
{
  TTempDir Dir;
  for (const char* Name : {"vbr_stereo_44k.mp3", "cbr_48k.mp3", "tags_both.mp3", "mpeg2_22k_vbr.mp3"}) {
    SCOPED_TRACE(Name);
    TMp3Source ByName(Fixture(Name));
    TMp3Source Unnamed(UnnamedFileWith(Dir, ReadAll(Fixture(Name))), "standard input");
    EXPECT_EQ(Unnamed.FileName(), "standard input");
    EXPECT_EQ(Unnamed.SampleCount(), ByName.SampleCount());
    EXPECT_EQ(Unnamed.Facts().Encoder, ByName.Facts().Encoder);
    auto Piece = PieceOf(ByName, 2, 7);
    Piece.IncludeTags = true;
    ByName.Cut(Piece, Dir / "by-name.mp3");
    Unnamed.Cut(Piece, Dir / "unnamed.mp3");
    EXPECT_EQ(ReadAll(Dir / "unnamed.mp3"), ReadAll(Dir / "by-name.mp3"));
  }

  try {
    TMp3Source Junk(UnnamedFileWith(Dir, std::vector<uint8_t>(5000, 'x')), "standard input");
    ADD_FAILURE() << "no error";
  } catch (const EMP3Error& Error) {
    EXPECT_EQ(std::string(Error.what()), "Stream read error: \"standard input\" holds no MPEG audio");
  }
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  ::close(Pipe[1]);
  EXPECT_THROW(TMp3Source(Pipe[0], "standard input"), EFileStreamError);
}

// Its bytes changed meanwhile: the cut fails and leaves no piece.
TEST(OpenFile, SourceWithoutANameThatChangesIsRefused)
{
  TTempDir Dir;
  const int File = UnnamedFileWith(Dir, ReadAll(Fixture("cbr_info_44k.mp3")));
  const int Writer = ::dup(File);
  TMp3Source Source(File, "standard input");
  ASSERT_EQ(::pwrite(Writer, "x", 1, 100000), 1);
  ::close(Writer);
  try {
    Source.Cut(PieceOf(Source, 1, 3), Dir / "piece.mp3");
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(std::string(Error.what()), "\"standard input\" changed while it was being cut");
  }
  EXPECT_TRUE(Dir.Files().empty());
}

// A piece written into an open file is the piece Cut writes, and the file
// stays the caller's; a pipe, which cannot seek back to the header frame,
// is refused before anything is written.
TEST(OpenFile, PieceIntoAnOpenFileIsThePieceCutWrites)
{
  TTempDir Dir;
  TMp3Source Source(Fixture("vbr_stereo_44k.mp3"));
  auto Piece = PieceOf(Source, 3.5, 11);
  Piece.IncludeTags = true;
  Source.Cut(Piece, Dir / "piece.mp3");
  const int Target = UnnamedFileWith(Dir, {});
  EXPECT_EQ(Source.CutInto(Piece, Target, "standard output"), static_cast<int64_t>(ReadAll(Dir / "piece.mp3").size()));
  EXPECT_EQ(ContentOf(Target), ReadAll(Dir / "piece.mp3"));
  EXPECT_EQ(::close(Target), 0) << "the engine closed the caller's file";

  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  try {
    Source.CutInto(Piece, Pipe[1], "standard output");
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(std::string(Error.what()), "Cannot create file \"standard output\". Not a regular file");
  }
  ::close(Pipe[1]);
  char Byte;
  EXPECT_EQ(::read(Pipe[0], &Byte, 1), 0) << "something was written into the pipe";
  ::close(Pipe[0]);
}

}  // namespace
