// Helpers for the engine's, the cutter's and the levels' tests: fixtures,
// files, private folders, commands, the real decoders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "mp3cut.h"

// The path of a fixture made by tests/fixtures/make-fixtures.sh, and of one
// made by tests/fixtures/make-album.sh.
std::string Fixture(const std::string& Name);
std::string AlbumFixture(const std::string& Name);

std::vector<uint8_t> ReadAll(const std::string& Path);
void WriteAll(const std::string& Path, std::span<const uint8_t> Bytes);

// Files built byte by byte.
using TBytes = std::vector<uint8_t>;
TBytes operator+(TBytes Front, const TBytes& Back);
// The characters of Chars, padded with zeros to Length.
TBytes Text(const std::string& Chars, size_t Length = 0);

// A cut request for Source's samples from From to To seconds, as the cutter
// makes one from its times (SampleAt); To past the end means the end.
trimbrook::TCutRequest PieceOf(const trimbrook::TMp3Source& Source, double From, double To,
                               trimbrook::TTargetMode Mode = trimbrook::TTargetMode::ReplaceExisting);

// The samples a gapless decoder drops in front of the first one it plays of
// the stream whose first frame starts at Bytes[AudioStart]: the delay its
// LAME header states and the decoders' own 529; none without a LAME header.
int64_t GaplessLead(std::span<const uint8_t> Bytes, int64_t AudioStart);

// A fresh folder of the test's own, removed with everything in it at the
// end of the test.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }
  const std::filesystem::path& Path() const { return FPath; }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const;

private:
  std::filesystem::path FPath;
};

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};
// Runs a shell command; stdout and stderr are captured together.
TCommandResult RunCommand(const std::string& Command);
// Runs a command and keeps stdout and stderr apart.
struct TSplitResult {
  int ExitCode = -1;
  std::string Out, Err;
};
TSplitResult RunSplit(const std::string& Command);
std::string ShellQuoted(const std::string& Text);
std::string Quoted(const std::filesystem::path& Path);
// The command line that runs the cutter with Arguments.
std::string Cutter(const std::string& Arguments);

// The bytes of Source after the oracle for gain, mp3gain (-g Steps, no tag of
// its own, -c: no question about clipping), has changed a copy of it in Dir.
std::vector<uint8_t> Mp3gainApplied(const std::string& Source, int Steps, const TTempDir& Dir);

// What ffmpeg (-v error) and mpg123 (-t) have to say about a file while
// decoding it all: empty for a clean file.
std::string DecoderComplaints(const std::string& Path);

// The tags of the file as ffprobe reads them: key (lower case) to value.
std::map<std::string, std::string> ProbedTags(const std::string& Path);

// How the leading tags of a piece cut with its source's tags differ from
// what they must be: the source's ID3v2 tags byte for byte, or, where those
// state a playing time (TLEN), the same tags as ffprobe reads them but for
// that, which the piece states too. Empty when they are as they must be.
std::string CopiedTagsDifference(const std::string& Piece, const std::string& Source);

// Integrated loudness (LUFS) and sample peak (dBFS) of the file's decoding,
// as ffmpeg's ebur128 filter measures them.
struct TFfmpegLoudness {
  double Lufs = 0, PeakDbfs = 0;
};
TFfmpegLoudness FfmpegLoudness(const std::string& Path);

// How many samples (per channel) ffmpeg plays of the file, with the LAME
// header's delay and padding left out as gapless players do.
int64_t DecodedSampleCount(const std::string& Path);

// Consecutive valid frame headers from Start on, each where the previous
// frame ends. End is where the run stops.
struct TFrameRun {
  std::vector<int64_t> Offsets;
  int64_t End = 0;
};
TFrameRun WalkFrames(std::span<const uint8_t> Bytes, int64_t Start, int64_t Limit);
