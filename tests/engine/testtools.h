// Helpers for the engine tests: fixtures, files, the real decoders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The path of a fixture made by tests/fixtures/make-fixtures.sh.
std::string Fixture(const std::string& Name);

std::vector<uint8_t> ReadAll(const std::string& Path);
void WriteAll(const std::string& Path, std::span<const uint8_t> Bytes);

// A fresh folder, removed with everything in it at the end of the test.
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

// What ffmpeg (-v error) and mpg123 (-t) have to say about a file while
// decoding it all: empty for a clean file.
std::string DecoderComplaints(const std::string& Path);

// How the leading tags of a piece cut with its source's tags differ from
// what they must be: the source's ID3v2 tags byte for byte, or, where those
// state a playing time (TLEN), the same tags as ffprobe reads them but for
// that, which the piece states too. Empty when they are as they must be.
std::string CopiedTagsDifference(const std::string& Piece, const std::string& Source);

// How many samples (per channel) ffmpeg plays of the file, with the LAME
// header's delay and padding left out as gapless players do.
int64_t DecodedSampleCount(const std::string& Path);

// The whole file decoded by mpg123 to 16-bit mono, without gapless trimming:
// sample 0 is the first sample of the first audio frame.
std::vector<int16_t> DecodeMono(const std::string& Path);

// Consecutive valid frame headers from Start on, each where the previous
// frame ends. End is where the run stops.
struct TFrameRun {
  std::vector<int64_t> Offsets;
  int64_t End = 0;
};
TFrameRun WalkFrames(std::span<const uint8_t> Bytes, int64_t Start, int64_t Limit);
