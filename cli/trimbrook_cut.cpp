// trimbrook-cut: the MP3 engine for scripts and batch work.
//   trimbrook-cut info FILE
//   trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only]
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "mp3header.h"
#include "uMyStrings.h"

namespace {

constexpr const char* Usage =
    "Usage:\n"
    "  trimbrook-cut info FILE\n"
    "      Shows where the audio starts, CBR or VBR, the seconds per frame,\n"
    "      the playing time, the ID3v1 tag and the file size.\n"
    "  trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only]\n"
    "      Writes the audio from START to END into TARGET, without\n"
    "      re-encoding, so that players play exactly the source's samples\n"
    "      from START to END. START and END are HH:MM:SS or whole seconds.\n"
    "      With --tags the source's ID3v2 and ID3v1 tags are carried over.\n"
    "      With --frames-only only the source's whole frames are copied: the\n"
    "      first ones may play silent and the ends lie up to a frame off.\n"
    "      An existing TARGET is replaced.\n"
    "  trimbrook-cut --help\n";

constexpr double BytesPerMegabyte = 1024.0 * 1024.0;

class EUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "HH:MM:SS" as in the window's time fields, or a plain count of seconds.
int32_t ParseTime(const std::string& Text)
{
  if (Text.find(':') != std::string::npos)
    return TimeStrToSeconds(Text);
  int32_t Seconds = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Seconds);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    throw EUsage("'" + Text + "' is not a time (HH:MM:SS or whole seconds)");
  return Seconds;
}

void ShowInfo(const std::string& FileName)
{
  TMP3 Mp3(FileName);
  const int32_t WholeSeconds = static_cast<int32_t>(Mp3.Duration());
  std::printf("File:             %s\n", Mp3.FileName().c_str());
  std::printf("Audio start:      %lld\n", static_cast<long long>(Mp3.AudioStart()));
  std::printf("Codec:            %s\n", Mp3.IsVBR() ? "VBR" : "CBR");
  std::printf("Seconds/frame:    %.6f\n", Mp3.SecondsPerFrame());
  std::printf("Duration:         %s (%.3f s)\n", SecondsToTimeStr(WholeSeconds).c_str(), Mp3.Duration());
  std::printf("ID3v1 tag:        %s\n", Mp3.Id3v1Size() > 0 ? "yes" : "no");
  std::printf("Size:             %lld bytes (%.2f MB)\n", static_cast<long long>(Mp3.SourceSize()),
              static_cast<double>(Mp3.SourceSize()) / BytesPerMegabyte);
}

void Cut(const std::vector<std::string>& Args)
{
  if (Args.size() < 5)
    throw EUsage("cut needs FILE START END TARGET [--tags] [--frames-only]");
  bool IncludeTags = false;
  TCutLayout Layout = TCutLayout::SampleExact;
  for (size_t i = 5; i < Args.size(); ++i) {
    if (Args[i] == "--tags" && !IncludeTags)
      IncludeTags = true;
    else if (Args[i] == "--frames-only" && Layout == TCutLayout::SampleExact)
      Layout = TCutLayout::FramesOnly;
    else
      throw EUsage("cut needs FILE START END TARGET [--tags] [--frames-only]");
  }
  const int32_t Start = ParseTime(Args[2]);
  const int32_t End = ParseTime(Args[3]);
  TMP3 Mp3(Args[1]);
  if (!Mp3.SaveSegment(Args[4], Start, End, IncludeTags, TTargetMode::ReplaceExisting, Layout))
    throw std::runtime_error("Start and end are the same time; nothing was written");
  std::printf("Wrote %s\n", Args[4].c_str());
}

int Run(const std::vector<std::string>& Args)
{
  if (Args.empty())
    throw EUsage("No command given");
  if (Args[0] == "--help" || Args[0] == "-h") {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (Args[0] == "info" && Args.size() == 2) {
    ShowInfo(Args[1]);
    return 0;
  }
  if (Args[0] == "cut") {
    Cut(Args);
    return 0;
  }
  throw EUsage("Unknown command or wrong arguments: " + Args[0]);
}

} // namespace

int main(int argc, char** argv)
{
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsage& Error) {
    std::fprintf(stderr, "trimbrook-cut: %s\n\n%s", Error.what(), Usage);
    return 2;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "trimbrook-cut: %s\n", Error.what());
    return 1;
  }
}
