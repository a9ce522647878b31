/*
 * Supplies tests with fixture files, scratch folders and the verdicts of external audio programs.
 * A helper that asks such a program builds a command line with ShellQuoted paths, runs it through
 * RunCommand or RunSplit, and parses the text or counts the bytes that come back. Both runners
 * drain the pipe to its end before they collect the exit status. Files that cannot be opened and
 * commands that cannot be started are reported as std::runtime_error. The fixture folder is shared
 * between test processes running at once, while each TTempDir belongs to one scope.
 */
#include "testtools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "frameheader.h"
#include "handmade.h"
#include "mp3cut.h"
#include "xingheader.h"

using namespace trimbrook;

std::string Fixture(const std::string& Name)
{
  const std::string Path = std::string(TRIMBROOK_FIXTURE_DIR) + "/" + Name;
  if (!std::filesystem::exists(Path)) {
    // A name the builder doesn't know still yields its path, so a missing fixture only shows up
    // when the caller opens it.
    if (const auto Bytes = BuildHandMadeFixture(Name)) {
      // Tests run in parallel: the file appears whole or not at all.
      const std::string Part = Path + ".part" + std::to_string(::getpid());
      WriteAll(Part, *Bytes);
      // The process id keeps two builders off each other's part file; if both finish, the later
      // rename simply replaces the earlier file.
      std::filesystem::rename(Part, Path);
    }
  }
  return Path;
}

std::string AlbumFixture(const std::string& Name)
{
  return Fixture("album/" + Name);
}

TFfmpegLoudness FfmpegLoudness(const std::string& Path)
{
  // ffmpeg logs its measurements to stderr, so it needs its own 2>&1 ahead of the awk pipe: the
  // one RunCommand appends reaches only awk. Each match overwrites the last, so the final "I:" and
  // "Peak:" lines count.
  const auto Result = RunCommand("ffmpeg -nostdin -v info -i " + ShellQuoted(Path) +
                                 " -af ebur128=peak=sample -f null - 2>&1 | awk '$1 == \"I:\" { i = $2 } "
                                 "$1 == \"Peak:\" { p = $2 } END { print i, p }'");
  TFfmpegLoudness Values;
  std::istringstream(Result.Output) >> Values.Lufs >> Values.PeakDbfs;
  return Values;
}

std::map<std::string, std::string> ProbedTags(const std::string& Path)
{
  const auto Result =
      RunSplit("ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 " + ShellQuoted(Path));
  std::map<std::string, std::string> Tags;
  std::istringstream Lines(Result.Out);
  // The first '=' splits key from value: in "TAG:title=A=B" it is at 9, so the key is the 5
  // characters from 4, "title", and the value is "A=B". Lines without the prefix, such as the rest
  // of a multi-line value, are dropped.
  for (std::string Line; std::getline(Lines, Line);)
    if (const size_t Equals = Line.find('='); Line.starts_with("TAG:") && Equals != std::string::npos)
      Tags[Line.substr(4, Equals - 4)] = Line.substr(Equals + 1);
  return Tags;
}

std::string CopiedTagsDifference(const std::string& Piece, const std::string& Source)
{
  const auto PieceBytes = ReadAll(Piece);
  const auto SourceBytes = ReadAll(Source);
  const std::string PieceTags(PieceBytes.begin(), PieceBytes.begin() + TMp3Source(Piece).TagsEnd());
  const std::string SourceTags(SourceBytes.begin(), SourceBytes.begin() + TMp3Source(Source).TagsEnd());
  if (SourceTags.find("TLEN") == std::string::npos)
    return PieceTags == SourceTags ? "" : "the tags are not the source's";
  auto PieceRead = ProbedTags(Piece);
  auto SourceRead = ProbedTags(Source);
  if (!PieceRead.contains("TLEN"))
    return "the piece states no playing time";
  // The two playing times may differ, so they are taken out of both maps before the comparison.
  PieceRead.erase("TLEN");
  SourceRead.erase("TLEN");
  return PieceRead == SourceRead ? "" : "the tags read otherwise than the source's";
}

int64_t DecodedSampleCount(const std::string& Path)
{
  // Mixed down to one channel of 16-bit samples, every two bytes are one sample per channel: 88200
  // bytes make 44100. RunSplit keeps messages out of the counted bytes.
  const auto Result = RunSplit("ffmpeg -nostdin -v error -i " + ShellQuoted(Path) + " -ac 1 -f s16le -");
  if (Result.ExitCode != 0)
    throw std::runtime_error("ffmpeg cannot decode " + Path + ": " + Result.Err);
  return static_cast<int64_t>(Result.Out.size() / 2);
}

TBytes operator+(TBytes Front, const TBytes& Back)
{
  Front.insert(Front.end(), Back.begin(), Back.end());
  return Front;
}

TBytes Text(const std::string& Chars, size_t Length)
{
  TBytes Bytes(Chars.begin(), Chars.end());
  // The larger of the two lengths keeps long text whole: "LAME" with Length 9 gains five zeros,
  // with Length 2 it stays four bytes.
  Bytes.resize(std::max(Length, Bytes.size()));
  return Bytes;
}

TCutRequest PieceOf(const TMp3Source& Source, double From, double To, TTargetMode Mode)
{
  TCutRequest Request;
  Request.Start = Source.SampleAt(From);
  Request.End = Source.SampleAt(To);
  Request.Mode = Mode;
  return Request;
}

int64_t GaplessLead(std::span<const uint8_t> Bytes, int64_t AudioStart)
{
  // AudioStart must lie within Bytes, with at least a whole frame header behind it, as the decoder
  // gets only a pointer. A stated delay of 576 gives 576 + 529 = 1105.
  const auto Frame = Bytes.subspan(static_cast<size_t>(AudioStart));
  const auto Header = DecodeFrameHeader(Frame.data());
  const auto Xing = Header ? ReadXingHeader(Frame, *Header) : std::nullopt;
  return Xing && Xing->Lame ? Xing->Lame->EncoderDelay + 529 : 0;
}

std::vector<uint8_t> Mp3gainApplied(const std::string& Source, int Steps, const TTempDir& Dir)
{
  // mp3gain changes files in place, hence the copy. It stays in Dir under this fixed name, appears
  // in Dir.Files(), and is overwritten by the next call.
  const std::string Copy = Dir / "mp3gain.mp3";
  std::filesystem::copy_file(Source, Copy, std::filesystem::copy_options::overwrite_existing);
  const auto Result =
      RunCommand("mp3gain -q -c -s s -g " + std::to_string(Steps) + " " + ShellQuoted(Copy) + " </dev/null");
  if (Result.ExitCode != 0)
    throw std::runtime_error("mp3gain failed on " + Source + ": " + Result.Output);
  return ReadAll(Copy);
}

std::vector<uint8_t> ReadAll(const std::string& Path)
{
  std::ifstream File(Path, std::ios::binary);
  if (!File)
    throw std::runtime_error("cannot read " + Path);
  return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& Path, std::span<const uint8_t> Bytes)
{
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!File)
    throw std::runtime_error("cannot write " + Path);
}

// Made with a name no other folder has, by this run or any other.
TTempDir::TTempDir()
{
  // mkdtemp writes the chosen name over the X's, so Template holds the real path afterwards.
  std::string Template = (std::filesystem::temp_directory_path() / "trimbrook-test-XXXXXX").string();
  if (!::mkdtemp(Template.data()))
    throw std::runtime_error("cannot make a folder in " + std::filesystem::temp_directory_path().string());
  FPath = Template;
}

TTempDir::~TTempDir()
{
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code Error;
  std::filesystem::remove_all(FPath, Error);
}

std::vector<std::string> TTempDir::Files() const
{
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(FPath))
    Names.push_back(Entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare against a fixed list. Subfolders
  // are listed by name but not entered.
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string ShellQuoted(const std::string& Text)
{
  std::string Quoted = "'";
  // A single quote can't be escaped inside single quotes, so it closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (const char C : Text)
    Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

std::string Quoted(const std::filesystem::path& Path)
{
  return ShellQuoted(Path.string());
}

std::string Cutter(const std::string& Arguments)
{
  // Arguments goes to the shell as it is, so callers quote the paths in it.
  return ShellQuoted(TRIMBROOK_CUT_PROGRAM) + " " + Arguments;
}

namespace {

std::string ReadPipe(FILE* Pipe)
{
  std::string Output;
  std::array<char, 65536> Block;
  size_t Got;
  while ((Got = std::fread(Block.data(), 1, Block.size(), Pipe)) > 0)
    Output.append(Block.data(), Got);
  return Output;
}

int ExitCodeOf(int Status)
{
  // A wait status holds an exit code only after a normal exit; a death by signal, or pclose's own
  // -1, gives -1.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

}  // namespace

TCommandResult RunCommand(const std::string& Command)
{
  FILE* Pipe = ::popen((Command + " 2>&1").c_str(), "r");
  if (!Pipe)
    throw std::runtime_error("cannot run " + Command);
  TCommandResult Result;
  Result.Output = ReadPipe(Pipe);
  Result.ExitCode = ExitCodeOf(::pclose(Pipe));
  return Result;
}

TSplitResult RunSplit(const std::string& Command)
{
  TTempDir Dir;
  // Stderr goes to a file because reading two pipes in turn could hang once the unread one fills
  // up. It is read after pclose, when the command has ended, and before Dir removes it.
  const std::string ErrFile = Dir / "stderr";
  FILE* Pipe = ::popen((Command + " 2>" + ShellQuoted(ErrFile)).c_str(), "r");
  if (!Pipe)
    throw std::runtime_error("cannot run " + Command);
  TSplitResult Result;
  Result.Out = ReadPipe(Pipe);
  Result.ExitCode = ExitCodeOf(::pclose(Pipe));
  const auto Err = ReadAll(ErrFile);
  Result.Err.assign(Err.begin(), Err.end());
  return Result;
}

std::string DecoderComplaints(const std::string& Path)
{
  std::string Complaints;
  const auto Ffmpeg = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuoted(Path) + " -f null -");
  if (Ffmpeg.ExitCode != 0 || !Ffmpeg.Output.empty())
    Complaints += "ffmpeg: " + Ffmpeg.Output;
  // mpg123 reports resyncs and bad headers as notes among its progress lines.
  const auto Mpg123 = RunCommand("mpg123 -t " + ShellQuoted(Path));
  // mpg123 prints progress even for a good file, so only lines matching these words count, whereas
  // any ffmpeg output at this log level does.
  static const std::regex Trouble("error|warning|note:|illegal|skipped|resync|frankenstein|big_values",
                                  std::regex::icase);
  std::istringstream Lines(Mpg123.Output);
  for (std::string Line; std::getline(Lines, Line);)
    if (std::regex_search(Line, Trouble))
      Complaints += "mpg123: " + Line + "\n";
  if (Mpg123.ExitCode != 0)
    Complaints += "mpg123 exit code " + std::to_string(Mpg123.ExitCode) + "\n";
  return Complaints;
}

TFrameRun WalkFrames(std::span<const uint8_t> Bytes, int64_t Start, int64_t Limit)
{
  TFrameRun Run;
  int64_t Position = Start;
  while (Position + FrameHeaderSize <= Limit) {
    const auto Header = DecodeFrameHeader(Bytes.data() + Position);
    // A frame that would run past Limit is left out, and End stays at its start: frames of 417,
    // 418 and 417 bytes from 0 with Limit 1000 give offsets 0 and 417 and End 835. Limit must not
    // exceed the size of Bytes.
    if (!Header || Position + Header->FrameLength > Limit)
      break;
    Run.Offsets.push_back(Position);
    Position += Header->FrameLength;
  }
  Run.End = Position;
  return Run;
}
