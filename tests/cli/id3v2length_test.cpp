// A piece cut with the source's tags states its own playing time in their
// TLEN frame (TLE in ID3v2.2); every other byte of the tags is the
// source's, and a tag that cannot be read safely is copied as it is. The
// tags are put together here, in front of a real lame file, and the piece's
// tags are read back by a real reader.
#include <gtest/gtest.h>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

TBytes SyncSafe(size_t Value)
{
  return {static_cast<uint8_t>(Value >> 21 & 0x7F), static_cast<uint8_t>(Value >> 14 & 0x7F),
          static_cast<uint8_t>(Value >> 7 & 0x7F), static_cast<uint8_t>(Value & 0x7F)};
}

TBytes BigEndian(size_t Value, int Bytes)
{
  TBytes Result;
  for (int i = Bytes - 1; i >= 0; --i)
    Result.push_back(static_cast<uint8_t>(Value >> (8 * i)));
  return Result;
}

// A frame of a version: ID, data size, flags from 2.3 on.
TBytes Frame(int Version, const std::string& Id, const TBytes& Data, uint8_t Status = 0)
{
  if (Version == 2)
    return Text(Id) + BigEndian(Data.size(), 3) + Data;
  return Text(Id) + (Version == 3 ? BigEndian(Data.size(), 4) : SyncSafe(Data.size())) + TBytes{Status, 0} + Data;
}

// A text frame's data: ISO-8859-1.
TBytes Latin1(const std::string& Value)
{
  return TBytes{0} + Text(Value);
}

// Unsynchronisation as a whole tag has it: a zero byte behind every 0xFF
// that stands before a zero or a byte of 0xE0 and up.
TBytes Unsynchronised(const TBytes& Body)
{
  TBytes Result;
  for (size_t i = 0; i < Body.size(); ++i) {
    Result.push_back(Body[i]);
    if (Body[i] == 0xFF && i + 1 < Body.size() && (Body[i + 1] == 0 || Body[i + 1] >= 0xE0))
      Result.push_back(0);
  }
  return Result;
}

TBytes Tag(int Version, uint8_t Flags, const TBytes& Body)
{
  const TBytes Stored = Version < 4 && (Flags & 0x80) ? Unsynchronised(Body) : Body;
  const TBytes Header = Text("ID3") + TBytes{static_cast<uint8_t>(Version), 0, Flags} + SyncSafe(Stored.size());
  TBytes Footer;
  if (Flags & 0x10)
    Footer = Text("3DI") + TBytes(Header.begin() + 3, Header.end());
  return Header + Stored + Footer;
}

// Frames around the length frame; the picture's bytes need unsynchronising.
TBytes Title(int Version)
{
  return Frame(Version, Version == 2 ? "TT2" : "TIT2", Latin1("Chirp"));
}
TBytes Artist(int Version)
{
  return Frame(Version, Version == 2 ? "TP1" : "TPE1", Latin1("Trimbrook"));
}
const TBytes JpegBytes = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0x00, 0x12, 0xFF};
TBytes Picture(int Version)
{
  if (Version == 2)
    return Frame(2, "PIC", TBytes{0} + Text("JPG") + TBytes{3, 0} + JpegBytes);
  return Frame(Version, "APIC", TBytes{0} + Text("image/jpeg") + TBytes{0, 3, 0} + JpegBytes);
}
TBytes Length(int Version, const std::string& Milliseconds, uint8_t Status = 0)
{
  return Frame(Version, Version == 2 ? "TLE" : "TLEN", Latin1(Milliseconds), Status);
}

// TagLib reads unsynchronised ID3v2.3 tags as the standard has them, where
// ffmpeg does not; ffmpeg reads ID3v2.3 extended headers so, where TagLib
// takes their size for a 2.4 one's.
enum class TReader { TagLib, Ffprobe };

// The length frame as the reader reads it from the file's first tag (TLE
// of ID3v2.2 as TLEN); "" for none.
std::string ReadLength(const std::string& Path, TReader Reader)
{
  if (Reader == TReader::Ffprobe) {
    const auto Result =
        RunSplit("ffprobe -v error -show_entries format_tags=TLEN -of default=noprint_wrappers=1 " + ShellQuoted(Path));
    const std::string Key = "TAG:TLEN=";
    const size_t At = Result.Out.find(Key);
    if (At == std::string::npos)
      return "";
    return Result.Out.substr(At + Key.size(), Result.Out.find('\n', At) - At - Key.size());
  }
  TagLib::MPEG::File File(Path.c_str(), false);
  if (!File.hasID3v2Tag())
    return "(no tag)";
  const auto& Frames = File.ID3v2Tag()->frameListMap()["TLEN"];
  return Frames.isEmpty() ? "" : Frames.front()->toString().to8Bit(true);
}

struct TLengthCase {
  const char* Name;
  TBytes Source;     // the tags in front of the audio
  TBytes Expected;   // the piece's tags
  const char* Read;  // TLEN as read from the piece; "" for none, nullptr: not read
  TReader Reader = TReader::TagLib;
};

std::vector<TLengthCase> LengthCases()
{
  const TBytes Padding(64, 0);
  const TBytes Ext23 = BigEndian(6, 4) + TBytes{0, 0} + BigEndian(Padding.size(), 4);
  const TBytes Ext23Crc = BigEndian(10, 4) + TBytes{0x80, 0} + BigEndian(Padding.size(), 4) + BigEndian(0x12345678, 4);
  const TBytes Ext24 = SyncSafe(6) + TBytes{1, 0};
  const auto Both = [](int Version, uint8_t Flags, const TBytes& Before, const TBytes& After, const TBytes& Tail) {
    return std::pair{Tag(Version, Flags, Before + Length(Version, "90000") + After + Tail),
                     Tag(Version, Flags, Before + Length(Version, "10000") + After + Tail)};
  };
  std::vector<TLengthCase> Cases;
  const auto Add = [&](const char* Name, const std::pair<TBytes, TBytes>& Tags, const char* Read,
                       TReader Reader = TReader::TagLib) {
    Cases.push_back({Name, Tags.first, Tags.second, Read, Reader});
  };
  Add("2.2", Both(2, 0, Title(2), Artist(2), Padding), "10000");
  Add("2.3", Both(3, 0, Title(3), Artist(3) + Picture(3), Padding), "10000");
  Add("2.4", Both(4, 0, Title(4) + Picture(4), Artist(4), Padding), "10000");
  Add("2.2 unsynchronised", Both(2, 0x80, Picture(2), Artist(2), {}), "10000");
  Add("2.3 unsynchronised, a 0xFF right before the length frame",
      Both(3, 0x80, Title(3) + Picture(3), Artist(3), Padding), "10000");
  // A 2.4 tag's flag says that every frame's data is unsynchronised.
  const auto Unsynced = [](const std::string& Id, const TBytes& Data) {
    return Text(Id) + SyncSafe(Unsynchronised(Data).size()) + TBytes{0, 0x02} + Unsynchronised(Data);
  };
  const TBytes Picture24 = Unsynced("APIC", TBytes{0} + Text("image/jpeg") + TBytes{0, 3, 0} + JpegBytes);
  Cases.push_back({"2.4 unsynchronised", Tag(4, 0x80, Unsynced("TLEN", Latin1("90000")) + Picture24 + Padding),
                   Tag(4, 0x80, Unsynced("TLEN", Latin1("10000")) + Picture24 + Padding), "10000"});
  Add("2.3 extended header", Both(3, 0x40, Ext23 + Title(3), {}, Padding), "10000", TReader::Ffprobe);
  Add("2.4 extended header and footer", Both(4, 0x50, Ext24 + Title(4), Artist(4), {}), "10000");
  // A length frame that asks to be dropped when the audio changes is.
  Cases.push_back({"2.3 length dropped on change", Tag(3, 0, Title(3) + Length(3, "90000", 0x40) + Artist(3)),
                   Tag(3, 0, Title(3) + Artist(3)), ""});
  // Two tags in a row: each states the piece's length.
  const auto First = Both(4, 0, Title(4), {}, Padding);
  const auto Second = Both(3, 0, Artist(3), {}, {});
  Cases.push_back({"two tags", First.first + Second.first, First.second + Second.second, "10000"});
  // What stays as it is: no length frame; a CRC over the frames; frames that
  // do not fit the tag; a size that is no sync-safe number; a version
  // this code does not know.
  const auto Kept = [&](const char* Name, const TBytes& Tags, const char* Read, TReader Reader = TReader::TagLib) {
    Cases.push_back({Name, Tags, Tags, Read, Reader});
  };
  Kept("no length frame", Tag(3, 0, Title(3) + Artist(3) + Padding), "");
  Kept("2.3 CRC", Tag(3, 0x40, Ext23Crc + Title(3) + Length(3, "90000") + Padding), "90000", TReader::Ffprobe);
  TBytes Overrun = Title(3) + Length(3, "90000");
  Overrun[Title(3).size() + 6] = 0x10;  // the length frame's size reaches past the tag
  Kept("length frame past the tag's end", Tag(3, 0, Overrun + Padding), nullptr);
  TBytes NotSyncSafe = Tag(4, 0, Title(4) + Frame(4, "TLEN", Latin1("90000")) + Padding);
  NotSyncSafe[Title(4).size() + 10 + 7] = 0x86;
  Kept("frame size no sync-safe number", NotSyncSafe, nullptr);
  TBytes Future = Tag(3, 0, Title(3) + Length(3, "90000") + Padding);
  Future[3] = 5;
  Kept("version 2.5", Future, nullptr);
  return Cases;
}

}  // namespace

TEST(Id3v2Length, PiecesStateTheirOwnPlayingTime)
{
  TTempDir Dir;
  const TBytes Audio = ReadAll(Fixture("cbr_info_44k.mp3"));
  for (const auto& Case : LengthCases()) {
    SCOPED_TRACE(Case.Name);
    const std::string Source = Dir / "source.mp3";
    WriteAll(Source, Case.Source + Audio);
    TMp3Source Mp3(Source);
    ASSERT_EQ(Mp3.AudioStart(), static_cast<int64_t>(Case.Source.size()));
    TCutRequest Request;
    Request.Start = Mp3.SampleAt(10);
    Request.End = Mp3.SampleAt(20);
    Request.IncludeTags = true;
    Request.Mode = TTargetMode::ReplaceExisting;
    const std::string Piece = Dir / "piece.mp3";
    Mp3.Cut(Request, Piece);

    const TBytes Written = ReadAll(Piece);
    ASSERT_GE(Written.size(), Case.Expected.size());
    EXPECT_TRUE(std::equal(Case.Expected.begin(), Case.Expected.end(), Written.begin()));
    EXPECT_EQ(TMp3Source(Piece).AudioStart(), static_cast<int64_t>(Case.Expected.size()));
    if (Case.Read) {
      EXPECT_EQ(ReadLength(Piece, Case.Reader), Case.Read);
    }
  }
}
