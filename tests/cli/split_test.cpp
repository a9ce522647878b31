// trimbrook-cut split, end to end: the pieces played one after the other by
// the real decoders are the source, sample for sample; names, tags, the dry
// run, and the faults that must leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decoding.h"
#include "testtools.h"

namespace {

constexpr int64_t Rate = 44100;
// Decoded audio holds one value per channel for each sample, so lengths in samples are multiplied
// by this before they are compared with the size of the decoded data, and sizes are divided by it
// to get seconds.
constexpr int64_t Channels = 2;

// Keeps the order in which the folder's names are listed. The callers need that to be the order of
// the pieces, since they join the decoded audio and look up expected lengths by position.
std::vector<std::string> PiecesIn(const TTempDir& Dir)
{
  std::vector<std::string> Paths;
  for (const auto& Name : Dir.Files())
    Paths.push_back(Dir / Name);
  return Paths;
}

// Binary mode keeps line ends and NUL bytes as given. The stream is a temporary that closes at the
// end of the statement, so the file is complete before a command reads it.
void WriteText(const std::string& Path, const std::string& Text)
{
  std::ofstream(Path, std::ios::binary) << Text;
}

struct TGaplessCase {
  const char* Source;
  std::string Arguments;
  size_t Pieces;
};

// Lets PrintToString show a case as its source and arguments, so a failure in the long table tells
// which command it came from.
std::ostream& operator<<(std::ostream& Stream, const TGaplessCase& Case)
{
  return Stream << Case.Source << " " << Case.Arguments;
}

// The promise: every sample of the source once, no gap, no overlap, in
// ffmpeg exactly and in mpg123 within 1 LSB, whichever way the split points
// are found, on a CBR and a VBR source.
TEST(Split, PiecesInARowPlayExactlyTheSource)
{
  // Kept apart from the folder the pieces go to, because the number of files there is compared
  // with the number of pieces expected.
  TTempDir Inputs;
  // Track 1 from 2 s on: the 2 s before it a piece of their own.
  WriteText(Inputs / "pregap.cue",
            "FILE \"album.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:02:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:06:30\n  TRACK 03 AUDIO\n    INDEX 01 00:19:60\n");
  // As pasted, a little off the pauses.
  WriteText(Inputs / "pasted.txt", "Tracklist:\n[0:00] Tone Quintet - One\n[0:05.9] Tone Quintet - Two\n"
                                   "[0:12.1] Guest Choir - Three\n[0:19.0] Tone Quintet - Four\n"
                                   "[0:27.3] Tone Quintet - Five\nThanks for listening!\n");
  // The counts follow from the length of 30.6 s. Cutting every 7.3 s gives four full pieces and a
  // rest of 1.4 s, so five. Cutting every 7 s leaves a rest of 2.6 s, which is under the minimum
  // of 3 s and joins the piece before it, so four. The pregap sheet has three tracks, and a fourth
  // piece when the pregap stands alone.
  const TGaplessCase Cases[] = {
      {"album_cbr.mp3", "--cue " + Quoted(AlbumFixture("album.cue")), 5},
      {"album_vbr.mp3", "--cue " + Quoted(AlbumFixture("album.cue")), 5},
      {"album_cbr.mp3", "--tracks " + Quoted(AlbumFixture("album.tracks")), 5},
      {"album_vbr.mp3", "--tracks " + Quoted(AlbumFixture("album.tracks")), 5},
      {"album_cbr.mp3", "--every 7.3", 5},
      {"album_vbr.mp3", "--every 0:07.3", 5},
      {"album_vbr.mp3", "--count 3", 3},
      {"album_cbr.mp3", "--at-silences", 5},
      {"album_vbr.mp3", "--at-silences --min-silence 1.5 --threshold -40", 5},
      {"album_chapters.mp3", "--chapters", 5},
      {"album_cbr.mp3", "--tracks " + Quoted(Inputs / "pasted.txt") + " --snap-to-silence 2", 5},
      {"album_vbr.mp3", "--tracks " + Quoted(Inputs / "pasted.txt") + " --no-artist-split", 5},
      {"album_vbr.mp3", "--every 7 --min-length 3", 4},
      {"album_cbr.mp3", "--at-silences --pieces 3", 3},
      {"album_vbr.mp3", "--cue " + Quoted(Inputs / "pregap.cue") + " --pregap own", 4},
      {"album_cbr.mp3", "--cue " + Quoted(Inputs / "pregap.cue") + " --snap-to-silence", 3},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case));
    TTempDir Dir;
    const std::string Source = AlbumFixture(Case.Source);
    const auto Result =
        RunSplit(Cutter("split " + Quoted(Source) + " " + Case.Arguments + " --out " + Quoted(Dir.Path())));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const auto Pieces = PiecesIn(Dir);
    ASSERT_EQ(Pieces.size(), Case.Pieces);
    // Each decoder is compared with its own decoding of the source, not with the other's, so
    // differences between the two decoders do not count as faults of the split.
    for (const auto Decoder : {TDecoder::Ffmpeg, TDecoder::Mpg123}) {
      std::vector<int16_t> Played;
      for (const auto& Piece : Pieces) {
        const auto Samples = Decoded(Decoder, Piece);
        // Joined without any trimming or padding, so a sample lost or repeated at one cut would
        // shift everything behind it and show up as mismatches.
        Played.insert(Played.end(), Samples.begin(), Samples.end());
      }
      // The tolerance is the largest difference allowed per sample value: none for ffmpeg, 1 for
      // mpg123.
      EXPECT_EQ(Mismatches(Played, DecodedSource(Decoder, Source), Decoder == TDecoder::Ffmpeg ? 0 : 1), 0u)
          << (Decoder == TDecoder::Ffmpeg ? "ffmpeg" : "mpg123");
    }
    EXPECT_EQ(DecoderComplaints(Pieces.front()), "");
    EXPECT_EQ(DecoderComplaints(Pieces.back()), "");
  }
}

// Each track from its INDEX 01 to the next one's, at 588 samples a CD frame:
// the pregaps (INDEX 00) play at the end of the track before.
TEST(Split, CueTracksStartAtIndexOneToTheSample)
{
  TTempDir Dir;
  const auto Result = RunSplit(Cutter("split " + Quoted(AlbumFixture("album_vbr.mp3")) + " --cue " +
                                      Quoted(AlbumFixture("album.cue")) + " --out " + Quoted(Dir.Path())));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  // The factors are CD frames at 75 a second: 480 frames are 6.4 s, 1035 are 13.8 s. The last
  // entry is the end of the audio, 30.6 s, written as 306 / 10 to stay in whole numbers. The first
  // piece must therefore hold 480 * 588 * 2 = 564480 values.
  const int64_t Starts[] = {0, 480 * 588, 1035 * 588, 1485 * 588, 2010 * 588, Rate * 306 / 10};
  const auto Pieces = PiecesIn(Dir);
  ASSERT_EQ(Pieces.size(), 5u);
  for (size_t i = 0; i < Pieces.size(); ++i)
    EXPECT_EQ(static_cast<int64_t>(Decoded(TDecoder::Ffmpeg, Pieces[i]).size()), (Starts[i + 1] - Starts[i]) * Channels)
        << Pieces[i];
  // The sheet was made for a file of another name. That is reported but does not stop the split,
  // which has exited with 0 above.
  EXPECT_NE(Result.Err.find("names the file \"album.wav\""), std::string::npos) << Result.Err;
}

TEST(Split, NamesAndTagsComeFromTheSheet)
{
  // The same names and tags are expected from both sheets, so the encoding of the second has to be
  // recognised and turned into UTF-8.
  for (const char* Sheet : {"album.cue", "album-latin1.cue"}) {
    SCOPED_TRACE(Sheet);
    TTempDir Dir;
    const auto Result = RunSplit(Cutter("split " + Quoted(AlbumFixture("album_cbr.mp3")) + " --cue " +
                                        Quoted(AlbumFixture(Sheet)) + " --out " + Quoted(Dir.Path())));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    // The slash in the third title becomes an underscore, since a slash in a file name would point
    // into a subfolder.
    EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"album_cbr 1 \u00dcberture.mp3", "album_cbr 2 \u00c7a glisse.mp3",
                                                     "album_cbr 3 Tre_Three.mp3", "album_cbr 4 Fj\u00e4rde.mp3",
                                                     "album_cbr 5 Finale.mp3"}));
    const std::string Second = Dir / "album_cbr 2 \u00c7a glisse.mp3";
    // TLEN is the playing time of the piece in milliseconds, not of the source: it runs from 6.4 s
    // to 13.8 s, which is 7400.
    const std::pair<const char*, const char*> Expected[] = {{"title", "\u00c7a glisse"},
                                                            {"artist", "Guest Choir"},
                                                            {"album", "Glides & Pauses"},
                                                            {"album_artist", "Tone Quintet"},
                                                            {"track", "2/5"},
                                                            {"date", "2021"},
                                                            {"genre", "Ambient"},
                                                            {"comment", "Five tones"},
                                                            {"TLEN", "7400"}};
    auto Tags = ProbedTags(Second);
    for (const auto& [Key, Value] : Expected)
      EXPECT_EQ(Tags[Key], Value) << Key;
    EXPECT_EQ(ProbedTags(Dir / "album_cbr 4 Fj\u00e4rde.mp3")["artist"], "Tone Quintet");
    // An ID3v2 tag opens with the letters ID3, and the byte after them is its major version.
    EXPECT_EQ(ReadAll(Second)[3], 4) << "ID3v2.4";
  }

  TTempDir Dir;
  // The name template stands in single quotes because the command goes through a shell, which must
  // pass on its spaces and braces as one argument.
  const auto Result =
      RunSplit(Cutter("split " + Quoted(AlbumFixture("album_cbr.mp3")) + " --cue " + Quoted(AlbumFixture("album.cue")) +
                      " --out " + Quoted(Dir.Path()) + " --id3v23 --name '{n}. {artist} - {album} - {title}'"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const std::string Second = Dir / "2. Guest Choir - Glides & Pauses - \u00c7a glisse.mp3";
  ASSERT_EQ(Dir.Files().size(), 5u);
  EXPECT_EQ(ReadAll(Second)[3], 3) << "ID3v2.3";
  auto Tags = ProbedTags(Second);
  EXPECT_EQ(Tags["title"], "\u00c7a glisse");
  // ID3v2.3 stores the year in a different frame from 2.4, so this checks that it can still be
  // read as the date.
  EXPECT_EQ(Tags["date"], "2021");
}

// --tags: the source's frames, its cover picture too, under each piece's own.
TEST(Split, TagsCarryTheSourcesFramesAndPicture)
{
  TTempDir Dir;
  const std::string Source = Fixture("id3v2_picture.mp3");
  // Read before the split and compared at the end, byte for byte, as the tags are built from the
  // source's own frames and must not be saved back into it.
  const auto Before = ReadAll(Source);
  const auto Result = RunSplit(Cutter("split " + Quoted(Source) + " --count 2 --tags --out " + Quoted(Dir.Path())));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"id3v2_picture 1.mp3", "id3v2_picture 2.mp3"}));
  for (const auto& Piece : PiecesIn(Dir)) {
    SCOPED_TRACE(Piece);
    // A split by count gives the pieces no titles, so both keep the one from the source.
    EXPECT_EQ(ProbedTags(Piece)["title"], "Chirp");
    // ffprobe lists an attached picture as a video stream with its attached_pic flag set, which
    // this output format prints as "video,1".
    const auto Streams = RunSplit("ffprobe -v error -show_entries stream=codec_type:stream_disposition=attached_pic "
                                  "-of csv=p=0 " +
                                  Quoted(Piece));
    EXPECT_NE(Streams.Out.find("video,1"), std::string::npos) << Streams.Out;
    EXPECT_EQ(DecoderComplaints(Piece), "");
  }
  // The piece's own number is written even though the rest of its tag comes from the source.
  EXPECT_EQ(ProbedTags(Dir / "id3v2_picture 2.mp3")["track"], "2/2");
  EXPECT_EQ(ReadAll(Source), Before);
}

TEST(Split, DryRunPrintsThePlanAndWritesNothing)
{
  TTempDir Dir;
  // Takes the name of the third piece beforehand. The dry run has to mark it as existing and still
  // exit with 0, where a real split would stop.
  WriteText(Dir / "album_vbr 3 Tre_Three.mp3", "there before");
  const auto Result =
      RunSplit(Cutter("split " + Quoted(AlbumFixture("album_vbr.mp3")) + " --cue " + Quoted(AlbumFixture("album.cue")) +
                      " --out " + Quoted(Dir.Path()) + " --dry-run"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"album_vbr 3 Tre_Three.mp3"});
  // The columns are number, start, end, length, file name and title. The third piece runs from
  // 13.8 s to 19.8 s, so its length is 6 s; its title keeps the slash that its file name cannot
  // have.
  for (const char* Line : {"1  0:00:00.000  0:00:06.400  0:00:06.400  album_vbr 1 \u00dcberture.mp3",
                           "3  0:00:13.800  0:00:19.800  0:00:06.000  album_vbr 3 Tre_Three.mp3 (exists)  Tre/Three",
                           "5  0:00:26.800  0:00:30.600  0:00:03.800  album_vbr 5 Finale.mp3"})
    EXPECT_NE(Result.Out.find(Line), std::string::npos) << Line << " in\n" << Result.Out;
}

// A taken name stops the split before anything is written, unless
// --overwrite; the file that was there is untouched.
TEST(Split, ATakenNameStopsTheSplitUnlessOverwrite)
{
  TTempDir Dir;
  // The taken name belongs to the third of four pieces. A check made only when each piece's turn
  // came would already have left the first two in the folder.
  const std::string Taken = Dir / "album_vbr 3.mp3";
  WriteText(Taken, "there before");
  const std::string Command =
      Cutter("split " + Quoted(AlbumFixture("album_vbr.mp3")) + " --count 4 --out " + Quoted(Dir.Path()));
  const auto Refused = RunSplit(Command);
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("File \"" + Taken + "\" already exists; nothing was written"), std::string::npos)
      << Refused.Err;
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"album_vbr 3.mp3"});
  // The same command with the one option added, so nothing else can explain why it now succeeds.
  const auto Replaced = RunSplit(Command + " --overwrite");
  ASSERT_EQ(Replaced.ExitCode, 0) << Replaced.Err;
  EXPECT_EQ(Dir.Files().size(), 4u);
  // The text that stood here was no audio, so a decoder without complaints shows that the file was
  // really replaced.
  EXPECT_EQ(DecoderComplaints(Taken), "");
}

// Faults in a sheet or a list name their line; faults in the command line
// exit with 2. Nothing is written either way.
TEST(Split, BadSheetsListsAndArgumentsWriteNothing)
{
  TTempDir Inputs;
  const std::string Head = "FILE \"album.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n";
  WriteText(Inputs / "past.cue", Head + "    INDEX 01 00:31:00\n");
  // The last index is 9 s and 74 frames, and 74 / 75 is 0.98667, so the message shows 0:00:09.987.
  // That is one frame before track 2.
  WriteText(Inputs / "order.cue", Head + "    INDEX 01 00:10:00\n  TRACK 03 AUDIO\n    INDEX 01 00:09:74\n");
  WriteText(Inputs / "junk.cue", Head + "    INDEX 01 00:10:00 x\n");
  WriteText(Inputs / "past.txt", "0:00 A\n0:10 B\n\n0:30.601 C\n");
  WriteText(Inputs / "order.txt", "0:00 A\n0:10 B\n0:09.99 C\n");
  WriteText(Inputs / "junk.txt", "0:00 A\n1:7 B\n");
  // Exit code 2 stands for arguments that are wrong in themselves. Code 1 stands for what only
  // shows once files are read or the plan is made: four silences give at most five pieces, so
  // asking for nine fails with 1. The message is a part of what is printed to stderr.
  const struct {
    std::string Arguments;
    int ExitCode;
    std::string Message;
  } Cases[] = {
      {"--cue " + Quoted(Inputs / "past.cue"), 1,
       "past.cue, line 5: track 2 starts at 0:00:31.000, at or past the end"},
      {"--cue " + Quoted(Inputs / "order.cue"), 1, "order.cue, line 7: track 3 starts at 0:00:09.987, not after"},
      {"--cue " + Quoted(Inputs / "junk.cue"), 1, "junk.cue, line 5: an index is INDEX nn mm:ss:ff"},
      {"--cue " + Quoted(Inputs / "missing.cue"), 1, "Cannot open file"},
      {"--tracks " + Quoted(Inputs / "past.txt"), 1,
       "past.txt, line 4: starts at 0:00:30.601, at or past the end of the audio (0:00:30.600)"},
      {"--tracks " + Quoted(Inputs / "order.txt"), 1, "order.txt, line 3: starts at 0:00:09.990, not after"},
      {"--tracks " + Quoted(Inputs / "junk.txt"), 1, "junk.txt, line 2: '1:7' is not a start time"},
      {"--count 2 --name 'same'", 1, "Pieces 1 and 2 would both be named \"same.mp3\""},
      {"--count 2 --name '{n} {track}'", 2, "unknown field {track}"},
      {"--every 5x", 2, "'5x' is not a time"},
      {"--every end", 2, "--every: needs a length of more than nothing, not 'end'"},
      {"--every 0:00", 2, "--every: needs a length of more than nothing, not '0:00'"},
      {"--count 2 --every 5", 2, "excludes"},
      {"", 2, "split needs one of --cue, --tracks, --every, --count, --at-silences, --chapters"},
      {"--count 0", 2, "--count: needs a whole number of pieces, 1 or more, not '0'"},
      {"--count 1e3", 2, "--count: needs a whole number of pieces, 1 or more, not '1e3'"},
      {"--at-silences --threshold nan", 2, "--threshold: needs a level in dBFS from -150 to 0, such as -50, not 'nan'"},
      {"--trim-silence --count 2", 2, "--trim-silence requires --at-silences"},
      {"--at-silences --keep-silence 1", 2, "--keep-silence requires --trim-silence"},
      {"--count 2 --pieces 3", 2, "--pieces requires --at-silences"},
      {"--at-silences --pieces 9", 1,
       "Only 4 silences of at least 2 s below -50 dBFS found, too few for 9 pieces; nothing was written"},
      {"--at-silences --snap-to-silence", 2, "excludes"},
      {"--count 2 --snap-to-silence 0", 2, "--snap-to-silence: needs a length such as 5, 0.5 or 1:30, not '0'"},
      {"--every 5 --min-length end", 2, "--min-length: needs a length"},
      {"--count 2 --min-silence 1", 2, "--min-silence and --threshold take effect only with --at-silences or"},
      {"--every 5 --pregap own", 2, "--pregap takes effect only with --cue, --tracks or --chapters"},
      {"--tracks " + Quoted(Inputs / "past.txt") + " --pregap later", 2, "--pregap: needs first, own or drop"},
      {"--count 2 --no-artist-split", 2, "--no-artist-split requires --tracks"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    TTempDir Dir;
    const auto Result = RunSplit(Cutter("split " + Quoted(AlbumFixture("album_vbr.mp3")) + " " + Case.Arguments +
                                        " --out " + Quoted(Dir.Path())));
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    // Holds for each case because none is a dry run and each has a new folder.
    EXPECT_TRUE(Dir.Files().empty());
  }

  // --out names a folder, or a place where one can be made; an empty name
  // would have meant the current folder.
  TTempDir Dir;
  WriteText(Dir / "file", "there before");
  const std::string Source = Quoted(AlbumFixture("album_vbr.mp3"));
  // The slash binds tighter than the plus signs, so the path is put together first and then placed
  // between the quotes of the message.
  const std::string NotAFolder = "--out: \"" + Dir / "file" + "\" is a file, not a folder";
  // For "file/sub" the message names "file", the part of the path that is in the way, not the
  // folder asked for.
  const std::pair<std::string, std::string> Commands[] = {
      {"split " + Source + " --count 2 --out ''", "--out: needs the name of a folder, not an empty one"},
      {"split " + Source + " --count 2 --out " + Quoted(Dir / "file"), NotAFolder},
      {"split " + Source + " --count 2 --out " + Quoted(Dir / "file/sub"), NotAFolder},
      {"trim " + Source + " --drop-start 1 --out " + Quoted(Dir / "file"), NotAFolder},
      {"trim " + Source + " --start 10 --end 5 --out " + Quoted(Dir / "out"), "--end 5 lies before --start 10"},
  };
  // Counts the entries in the folder of the sources, with an empty iterator as the end. The count
  // is taken again after each command, since pieces could also end up beside their source.
  const auto AlbumFiles = std::distance(std::filesystem::directory_iterator(AlbumFixture("")), {});
  for (const auto& [Command, Message] : Commands) {
    SCOPED_TRACE(Command);
    const auto Result = RunSplit(Cutter(Command));
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_NE(Result.Err.find(Message), std::string::npos) << Result.Err;
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"file"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(AlbumFixture("")), {}), AlbumFiles);
  }
}

// Sheets and lists as other systems write them, and as hostile hands do:
// read as meant, or refused at their line with a message that says why;
// never a word of libcue's own, never a control character to the terminal.
TEST(Split, HostileSheetsAndListsAreReadAsMeantOrRefused)
{
  using namespace std::string_literals;
  TTempDir Inputs;
  // Writes the file and returns its quoted path, so a row of the table below makes its input and
  // names it in one place. All of them exist before the first command runs.
  const auto Input = [&](const std::string& Name, const std::string& Text) {
    WriteText(Inputs / Name, Text);
    return Quoted(Inputs / Name);
  };
  // The byte order mark is written by printf from octal escapes, because iconv adds none when the
  // byte order is part of the encoding's name. \377\376 marks little-endian, the reverse
  // big-endian.
  const auto Utf16 = [&](const std::string& Name, const std::string& From, const char* Bom, const char* Encoding) {
    const auto Made = RunCommand("{ printf '" + std::string(Bom) + "'; iconv -f UTF-8 -t " + Encoding + " " +
                                 Quoted(AlbumFixture(From)) + "; } >" + Quoted(Inputs / Name));
    EXPECT_EQ(Made.ExitCode, 0) << Made.Output;
    return Quoted(Inputs / Name);
  };
  // The search goes on behind the whole inserted text. With "\r\n" it would otherwise find the
  // line feed it has just put in and never come to an end.
  const auto LineEnds = [](std::string Text, const std::string& End) {
    for (size_t At = 0; (At = Text.find('\n', At)) != std::string::npos; At += End.size())
      Text.replace(At, 1, End);
    return Text;
  };
  const std::string Head = "FILE \"album.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n";
  const std::string Sheet = Head + "    TITLE \"Two\"\n    INDEX 01 00:10:00\n";
  const std::string SecondTrack = "2  0:00:10.000  0:00:30.600  0:00:20.600  album_vbr 2 Two.mp3  Two";
  // Opening a FIFO for reading waits until someone writes to it, and nobody does here. The program
  // has to look at the kind of file first, or the test would hang.
  ASSERT_EQ(::mkfifo((Inputs / "fifo.cue").c_str(), 0600), 0);
  WriteText(Inputs / "big.txt", "0:00 One\n");
  // Grows the file to 17 MB, just over the limit. The bytes added are zeros, so apart from its
  // size it needs no content.
  std::filesystem::resize_file(Inputs / "big.txt", 17 << 20);
  // The rows with a NUL byte need the s suffix: a plain literal would end at the NUL when turned
  // into a string, and the byte would be missing from the file.
  const struct {
    std::string Arguments;
    int ExitCode;
    std::string Expected;  // in stdout or stderr
  } Cases[] = {
      {"--cue " + Input("cr.cue", LineEnds(Sheet, "\r")), 0, SecondTrack},
      {"--cue " + Input("crlf.cue", LineEnds(Sheet, "\r\n")), 0, SecondTrack},
      {"--tracks " + Input("cr.txt", "0:00 One\r0:10 Two\r0:20 Three\r"), 0,
       "3  0:00:20.000  0:00:30.600  0:00:10.600  album_vbr 3 Three.mp3  Three"},
      {"--cue " + Utf16("utf16.cue", "album.cue", "\\377\\376", "UTF-16LE"), 0,
       "album_vbr 2 \u00c7a glisse.mp3  \u00c7a glisse"},
      {"--tracks " + Utf16("utf16.txt", "album.tracks", "\\376\\377", "UTF-16BE"), 0, "album_vbr 4 Fj\u00e4rde.mp3"},
      {"--cue " + Input("over.cue", Head + "    INDEX 01 477219:00:00\n"), 1,
       "over.cue, line 5: the time 477219:00:00 lies past 99999 minutes"},
      {"--cue " + Input("nul.cue", Head + "    TITLE \"T\0wo\"\n"s), 1, "nul.cue, line 5: holds a NUL byte"},
      {"--tracks " + Input("nul.txt", "0:00 One\n0:10 T\0wo\n"s), 1, "nul.txt, line 2: holds a NUL byte"},
      {"--tracks " + Input("escape.txt", "0:00 \x1b[2J\x1b]0;owned\x07One\n"), 0, "\\x1b[2J\\x1b]0;owned\\x07One"},
      {"--tracks " + Input("escape-error.txt", "0:00 One\n\x1b[31m0:10 Two\n"), 1,
       "escape-error.txt, line 2: '\\x1b[31m0:10' is not a start time"},
      {"--cue " + Input("type.cue", Sheet + "  TRACK 03 TYPE\n    INDEX 01 00:20:00\n"), 1,
       "type.cue, line 7: a track is TRACK nn AUDIO"},
      {"--cue " + Input("words.cue", Head + "    TITLE Two words\n    INDEX 01 00:10:00\n"), 1,
       "words.cue, line 5: TITLE takes one text"},
      {"--cue " + Quoted(Inputs / "fifo.cue"), 1, "fifo.cue\" is a FIFO (a named pipe), not a text file"},
      {"--tracks /dev/zero", 1, "\"/dev/zero\" is a character device, not a text file"},
      {"--tracks " + Quoted(Inputs / "big.txt"), 1, "big.txt\" is bigger than 16 MB"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    const auto Result =
        RunSplit(Cutter("split " + Quoted(AlbumFixture("album_vbr.mp3")) + " " + Case.Arguments + " --dry-run"));
    // Both streams are taken together, as the plan and the error messages go to different ones and
    // the checks for unwanted text must cover both.
    const std::string Said = Result.Out + Result.Err;
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Said;
    EXPECT_NE(Said.find(Case.Expected), std::string::npos) << Said;
    // The escape byte itself must not appear, while its written-out form \x1b is what the cases
    // with escapes expect. The other two are phrases of the parser library.
    for (const char* Noise : {"\x1b", "syntax error", "bad character"})
      EXPECT_EQ(Said.find(Noise), std::string::npos) << Said;
  }
}

// A disk that fills up halfway: no piece is left and the error says so; the
// file that was there before stays.
TEST(Split, AFullDiskLeavesNoPieceBehind)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  TTempDir Dir;
  if (::mount("tmpfs", Dir.Path().c_str(), "tmpfs", 0, "size=320k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Declared after the folder object and so destroyed before it: the small disk is gone by the
  // time the folder is cleaned up, also when the test returns early. MNT_DETACH takes it out of
  // the tree even if something still has it open.
  struct TUnmount {
    std::string Path;
    ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } Unmount{Dir.Path().string()};
  // Written after the mount, so it lies on the small disk among the pieces and shows whether
  // clearing up takes more than the split's own files.
  WriteText(Dir / "before.txt", "there before");
  const auto Result =
      RunSplit(Cutter("split " + Quoted(AlbumFixture("album_cbr.mp3")) + " --count 5 --out " + Quoted(Dir.Path())));
  // The full disk counts as a failure of the run, not of the arguments, hence 1.
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("; nothing was written"), std::string::npos) << Result.Err;
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"before.txt"});
  const auto Before = ReadAll(Dir / "before.txt");
  EXPECT_EQ(std::string(Before.begin(), Before.end()), "there before");
}

// --at-silences says what it found; --trim-silence leaves the silences out,
// so each piece is one tone; a file without silence is left alone.
TEST(Split, SilencesAreCountedAndCanBeLeftOut)
{
  TTempDir Dir;
  const auto Result = RunSplit(Cutter("split " + Quoted(AlbumFixture("album_cbr.mp3")) +
                                      " --at-silences --trim-silence --out " + Quoted(Dir.Path())));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_NE(Result.Err.find("Found 4 silences of at least 2 s below -50 dBFS"), std::string::npos) << Result.Err;
  // The lengths of the tones in seconds. Each is 2.4 s shorter than the track from one split point
  // to the next, such as 6.4 - 2.4 = 4.0, except the last, which has no pause behind it and keeps
  // its 3.8 s.
  const double Tones[] = {4.0, 5.0, 3.6, 4.6, 3.8};
  const auto Pieces = PiecesIn(Dir);
  ASSERT_EQ(Pieces.size(), 5u);
  for (size_t i = 0; i < Pieces.size(); ++i) {
    const double Seconds = static_cast<double>(Decoded(TDecoder::Ffmpeg, Pieces[i]).size()) / (Rate * Channels);
    // Where a tone fades into silence is found by level, so the cut is not expected to the sample:
    // 0.05 s allows 2205 samples either way.
    EXPECT_NEAR(Seconds, Tones[i], 0.05) << Pieces[i];
  }

  TTempDir Empty;
  const auto None =
      RunSplit(Cutter("split " + Quoted(Fixture("cbr_info_44k.mp3")) + " --at-silences --out " + Quoted(Empty.Path())));
  // Without a split point there would be only a copy of the source, so this is an error and the
  // folder stays empty.
  EXPECT_EQ(None.ExitCode, 1);
  EXPECT_NE(None.Err.find("No silence of at least 2 s below -50 dBFS found"), std::string::npos) << None.Err;
  EXPECT_TRUE(Empty.Files().empty());
}

// Damage in the first tone (a stretch of zeros, as a bad sector leaves)
// neither ends the search nor moves the silences behind it: the split says
// where the damage is and cuts every later tone out whole.
TEST(Split, SilencesAreFoundBehindDamage)
{
  for (const char* Album : {"album_cbr.mp3", "album_vbr.mp3"}) {
    SCOPED_TRACE(Album);
    TTempDir Dir;
    auto Bytes = ReadAll(AlbumFixture(Album));
    // Overwrites bytes in place instead of removing them, so the size of the file and the position
    // of everything behind the damage stay as they were.
    std::fill_n(Bytes.begin() + 24000, 2000, uint8_t{0});
    const std::string Damaged = Dir / "damaged.mp3";
    WriteAll(Damaged, Bytes);
    // The pieces go to a subfolder that does not exist yet and that the split has to make. This
    // keeps the damaged source out of the listing below.
    const auto Result = RunSplit(
        Cutter("split " + Quoted(Damaged) + " --at-silences --trim-silence --out " + Quoted(Dir.Path() / "pieces")));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    // The time is matched only down to the tens of seconds, as the same byte offset falls at
    // different times in the CBR and the VBR file.
    EXPECT_NE(Result.Err.find("warning: \"" + Damaged + "\" holds no audio at 0:00:0"), std::string::npos)
        << Result.Err;
    EXPECT_NE(Result.Err.find("Found 4 silences"), std::string::npos) << Result.Err;
    // Begins with the second tone. The first one holds the damage, so its length is not checked,
    // and the loop below starts at piece index 1 and looks up i - 1 here.
    const double Tones[] = {5.0, 3.6, 4.6, 3.8};
    std::vector<std::string> Pieces;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path() / "pieces"))
      Pieces.push_back(Entry.path().string());
    // A directory iterator returns entries in no set order, and the lengths are compared by
    // position. With five pieces the numbers in the names have one digit, so sorting by name gives
    // the order of the pieces.
    std::sort(Pieces.begin(), Pieces.end());
    ASSERT_EQ(Pieces.size(), 5u);
    for (size_t i = 1; i < Pieces.size(); ++i) {
      const double Seconds = static_cast<double>(Decoded(TDecoder::Ffmpeg, Pieces[i]).size()) / (Rate * Channels);
      EXPECT_NEAR(Seconds, Tones[i - 1], 0.05) << Pieces[i];
    }
  }
}

}  // namespace
