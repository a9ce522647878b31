// trimbrook-cut info: the analysis of the file as the window shows it
// (whole frames, the playing time of the frames).
#include <cstdio>

#include "cutcommand.h"
#include "gaininfo.h"
#include "mp3header.h"
#include "uMyStrings.h"

namespace {

constexpr double BytesPerMegabyte = 1024.0 * 1024.0;

}  // namespace

CLI::App* AddInfoCommand(CLI::App& App, std::string& File)
{
  auto* Info = App.add_subcommand("info", "Show where the audio starts, CBR or VBR, the seconds per frame, the "
                                          "playing time, the ID3v1 tag, the file size and the gain range");
  Info->add_option("FILE", File, "The MP3 file")->required()->type_name("");
  return Info;
}

int RunInfo(const std::string& File)
{
  TMP3 Mp3(File);
  const int32_t WholeSeconds = static_cast<int32_t>(Mp3.Duration());
  std::printf("File:             %s\n", Mp3.FileName().c_str());
  std::printf("Audio start:      %lld\n", static_cast<long long>(Mp3.AudioStart()));
  std::printf("Codec:            %s\n", Mp3.IsVBR() ? "VBR" : "CBR");
  std::printf("Seconds/frame:    %.6f\n", Mp3.SecondsPerFrame());
  std::printf("Duration:         %s (%.3f s)\n", SecondsToTimeStr(WholeSeconds).c_str(), Mp3.Duration());
  std::printf("ID3v1 tag:        %s\n", Mp3.Id3v1Size() > 0 ? "yes" : "no");
  std::printf("Size:             %lld bytes (%.2f MB)\n", static_cast<long long>(Mp3.SourceSize()),
              static_cast<double>(Mp3.SourceSize()) / BytesPerMegabyte);
  PrintGainRange(Mp3.Source().GainRange());
  return 0;
}
