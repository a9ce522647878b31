// trimbrook-cut info: the analysis of each file, as a table for people (the
// window's whole seconds among the exact figures) or as JSON for scripts.
#include "infocommand.h"

#include <cstdio>

#include "infojson.h"
#include "printable.h"
#include "standardinput.h"
#include "timeparse.h"
#include "uMyStrings.h"
#include "usage.h"

using nlohmann::ordered_json;

namespace {

// Binary megabytes: 3145728 bytes show as 3.00 MB.
constexpr double BytesPerMegabyte = 1024.0 * 1024.0;

void Line(const char* Label, const std::string& Value)
{
  // Values start in column 19; an empty label still fills the 18 before it, which lines up
  // continuation lines.
  std::printf("%-18s%s\n", Label, Value.c_str());
}

std::string Number(const ordered_json& Value)
{
  // A null means the file does not give the figure. A number's dump is its plain digits, without
  // quotes.
  return Value.is_null() ? "none" : Value.dump();
}

// The range of global_gain, and how far a gain goes before it clamps.
void PrintGain(const ordered_json& Gain)
{
  char Text[96];
  const int64_t Silent = Gain["silent_granules"];
  // A null minimum means no granule had a gain to read, so there is no range or headroom to show
  // and the rest is skipped.
  if (Gain["min"].is_null()) {
    Line("Global gain:", "none to read (" + std::to_string(Silent) + " granules at 0, silent)");
    return;
  }
  std::snprintf(Text, sizeof Text, "%s to %s", Gain["min"].dump().c_str(), Gain["max"].dump().c_str());
  // The sum is a string of its own, printed before Text is filled again for the headroom.
  Line("Global gain:", Text + (Silent > 0 ? " (" + std::to_string(Silent) + " granules at 0, silent)" : ""));
  std::snprintf(Text, sizeof Text, "+%s steps up, -%s down before a granule is clamped",
                Gain["headroom_up"].dump().c_str(), Gain["headroom_down"].dump().c_str());
  Line("Gain headroom:", Text);
  if (const int64_t Unreadable = Gain["unreadable_frames"]; Unreadable > 0)
    Line("Unreadable:", std::to_string(Unreadable) + " frames whose side information does not read");
}

// One line a chapter: its start, its end and its title.
void PrintChapters(const ordered_json& Chapters, int64_t SampleRate)
{
  if (Chapters.empty()) {
    Line("Chapters:", "none");
    return;
  }
  const auto Time = [SampleRate](const ordered_json& Ms) {
    // Multiplied before dividing, in 64 bits: 1500 ms at 44100 Hz give 66150 samples, where
    // dividing first would cut the time to one whole second.
    return FormatSamples(Ms.get<int64_t>() * SampleRate / 1000, static_cast<int32_t>(SampleRate));
  };
  const char* Label = "Chapters:";
  for (const ordered_json& Chapter : Chapters) {
    Line(Label, Time(Chapter["start_ms"]) + " - " + Time(Chapter["end_ms"]) + "  " +
                    Printable(Chapter["title"].get<std::string>()));
    // Only the first chapter carries the label; the others are lined up beneath it.
    Label = "";
  }
}

// The table people read, from the object scripts read.
void PrintTable(const ordered_json& Info)
{
  char Text[96];
  // The keys here and below have to match those InfoJson writes, since reading a missing key from
  // a const JSON object is undefined in nlohmann's library. A value of the wrong type throws.
  const int64_t Samples = Info["samples"], SampleRate = Info["sample_rate"], Frames = Info["frames"];
  const int64_t Size = Info["size"];
  const double Duration = Info["duration"];
  Line("File:", Printable(Info["path"].get<std::string>()));
  Line("Audio start:", Info["audio_start"].dump());
  Line("Audio end:", Info["audio_end"].dump());
  Line("Codec:", Info["vbr"].get<bool>() ? "VBR" : "CBR");
  // Converted to a string without a test for null, so this value has to be text for every file.
  Line("Header frame:", Info["header_frame"]);
  Line("Frames:", std::to_string(Frames));
  // Read as double because two integers would divide to 0: 1152 samples at 44100 Hz give 0.026122.
  std::snprintf(Text, sizeof Text, "%.6f", Info["samples_per_frame"].get<double>() / SampleRate);
  Line("Seconds/frame:", Text);
  Line("Sample rate:", std::to_string(SampleRate) + " Hz");
  Line("Channels:", Info["channels"].dump());
  Line("Samples:", std::to_string(Samples));
  // The cast drops the fraction, so 83.7 s is worded as 83 whole seconds, with the exact 83.700 s
  // behind it.
  std::snprintf(Text, sizeof Text, "%s (%.3f s)", SecondsToTimeStr(static_cast<int32_t>(Duration)).c_str(), Duration);
  Line("Duration:", Text);
  // The name is text from the file, so it goes through Printable like the path and the chapter
  // titles.
  Line("Encoder:", Info["encoder"].is_null() ? "not named" : Printable(Info["encoder"].get<std::string>()));
  Line("Encoder delay:", Number(Info["encoder_delay"]));
  Line("Encoder padding:", Number(Info["encoder_padding"]));
  const ordered_json& Id3v2 = Info["id3v2"];
  Line("ID3v2 tag:",
       Id3v2.is_null() ? "no" : "version 2." + Id3v2["version"].dump() + ", " + Id3v2["size"].dump() + " bytes");
  Line("ID3v1 tag:", Info["id3v1"].get<bool>() ? "yes" : "no");
  PrintChapters(Info["chapters"], SampleRate);
  std::snprintf(Text, sizeof Text, "%lld bytes (%.2f MB)", static_cast<long long>(Size),
                static_cast<double>(Size) / BytesPerMegabyte);
  Line("Size:", Text);
  PrintGain(Info["gain"]);
}

}  // namespace

CLI::App* AddInfoCommand(CLI::App& App, TInfoArgs& Args)
{
  auto* Info =
      App.add_subcommand("info", "Show what the analysis finds in each file: where the audio lies, CBR or "
                                 "VBR, its header frame, frames, samples, playing time, encoder, tags, chapters "
                                 "and gain range");
  Info->add_option("FILE", Args.Files, "The MP3 files (- reads standard input)")->required()->type_name("");
  Info->add_flag("--json", Args.Json, "One JSON object a line, one line a file, for scripts");
  return Info;
}

// Handles the files one by one: a failure is reported and counted, and the next file still gets
// its turn. A usage error ends the run instead.
int RunInfo(const TInfoArgs& Args)
{
  int Failed = 0;
  bool First = true;
  for (const auto& File : Args.Files) {
    try {
      const auto Source = OpenSource(File);
      // The analysis is complete before anything is printed, so a file that cannot be read leaves
      // nothing on stdout.
      const ordered_json Info = InfoJson(*Source, File);
      if (Args.Json) {
        std::puts(JsonLine(Info).c_str());
      } else {
        // The blank line stands between tables. First changes only after a file was printed, so
        // failures at the start do not leave an empty line at the top.
        if (!First)
          std::putchar('\n');
        PrintTable(Info);
      }
      First = false;
    } catch (const EUsage&) {
      throw;  // a command line it cannot follow, whatever the file
    } catch (const std::exception& Error) {
      std::fprintf(stderr, "trimbrook-cut: %s\n", Printable(Error.what()).c_str());
      ++Failed;
    }
    // Sends out each file's result at once, which keeps it in order with the messages on stderr
    // when both go to the same place.
    std::fflush(stdout);
  }
  // With a single file the message above has already said it all.
  if (Failed > 0 && Args.Files.size() > 1)
    std::fprintf(stderr, "trimbrook-cut: %d of %zu files could not be read\n", Failed, Args.Files.size());
  return Failed > 0 ? 1 : 0;
}
