/*
 * Turns the words of the cut command into one TCutRequest and carries it out. AddCutCommand binds
 * the options to a TCutArgs that has to outlive the parse, and RunCut reads it afterwards. RunCut
 * refuses bad times and taken names before it opens the source, turns seconds into samples once
 * the source is known, adds the gain, and hands over to WritePiece. The reports printed here go to
 * stderr, which keeps them out of the piece when TARGET is standard output.
 */
#include "cutcommand.h"

#include <cstdio>

#include "existingfiles.h"
#include "mp3cut.h"
#include "printable.h"
#include "shortpiece.h"
#include "standardinput.h"
#include "standardoutput.h"
#include "timeparse.h"
#include "usage.h"

using trimbrook::TCutLayout;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;
using trimbrook::TTargetMode;

namespace {

// "end" stays the request's own marker; Seconds is read only for a time that names a position.
int64_t SampleOf(const TCutTime& Time, const TMp3Source& Source)
{
  return Time.ToEnd ? TCutRequest::ToEnd : Source.SampleAt(Time.Seconds);
}

constexpr const char* OtherTarget = "give another TARGET";

// Writes the piece to the target file, or to standard output for "-", and
// says where it went.
void WritePiece(TMp3Source& Source, const TCutRequest& Request, const TCutArgs& Args, const TPieceGain& Gain)
{
  if (Args.Target == StandardStreamName) {
    const int64_t Size = CutToStandardOutput(Source, Request);
    std::fprintf(stderr, "Wrote %lld bytes to %s\n", static_cast<long long>(Size), StandardOutputShown);
    WarnAboutFfmpegLeadIn(Source, Request, StandardOutputShown);
    return;
  }
  // Lives outside the try block because the line printed after a successful cut still reads what
  // Cut put into it.
  trimbrook::TGainReport Report;
  try {
    // Cut applies Request.Mode itself, so a name that was free when RunCut looked can still be
    // refused here; the error is then reworded to match the early refusal.
    Source.Cut(Request, Args.Target, &Report);
  } catch (const trimbrook::ETargetExists&) {
    throw TargetExists(Args.Target, OtherTarget);  // taken while the piece was written
  }
  std::fprintf(stderr, "Wrote %s%s\n", Printable(Args.Target).c_str(),
               PieceGainText(Gain, Report, Args.Gain.TargetLufs, Source.SampleRate()).c_str());
  WarnAboutFfmpegLeadIn(Source, Request, Args.Target);
}

}  // namespace

CLI::App* AddCutCommand(CLI::App& App, TCutArgs& Args)
{
  auto* Cut = App.add_subcommand("cut", "Write the audio from START to END into TARGET, without re-encoding");
  Cut->add_option("FILE", Args.File, "The MP3 file to cut (- reads standard input)")->required()->type_name("");
  Cut->add_option("START", Args.Start, "Where the piece starts")->required()->type_name("");
  Cut->add_option("END", Args.End, "Where it ends (a time, or end)")->required()->type_name("");
  Cut->add_option("TARGET", Args.Target,
                  "The new file, never an existing one unless --overwrite (- writes to standard output)")
      ->required()
      ->type_name("");
  // The Throw policy makes a flag given twice an error of the command line.
  Cut->add_flag("--tags", Args.CopyTags, "Carry the source's ID3v2 and ID3v1 tags over")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  Cut->add_flag(
         "--frames-only", Args.FramesOnly,
         "Copy only the source's whole frames: the first ones may play silent and the ends lie up to a frame off")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  Cut->add_flag("--overwrite", Args.Overwrite, "Replace a file that has TARGET's name");
  AddPieceGainOptions(*Cut, Args.Gain, false);
  Cut->footer("Players that honour the LAME header's delay and padding (ffmpeg, mpg123 and most\n"
              "others) play exactly the source's samples from START to END. Times: H:MM:SS.mmm,\n"
              "M:SS.mmm, seconds (12.345), or end.\n"
              "An existing TARGET is kept and the cut refused, unless --overwrite (cut used to\n"
              "replace it). FILE - reads standard input to its end into an unnamed temporary file\n"
              "first, since the analysis seeks (in TMPDIR, else /tmp). TARGET - writes the piece to\n"
              "standard output once it is whole; with no rename there to make the output complete\n"
              "or absent, a failure while it is written leaves part of it.");
  return Cut;
}

int RunCut(const TCutArgs& Args)
{
  // Both texts are parsed before any input is opened, so a mistyped time is refused without first
  // reading standard input to its end.
  const TCutTime Start = ParseCutTime(Args.Start);
  const TCutTime End = ParseCutTime(Args.End);
  // Times the wrong way round are more likely a slip than a wish.
  if (!End.ToEnd && (Start.ToEnd || End.Seconds < Start.Seconds))
    throw EUsage("END (" + Args.End + ") lies before START (" + Args.Start + ")");
  // An early answer, before a long input is read and measured for nothing. With --overwrite the
  // name is not looked at.
  if (Args.Target == StandardStreamName)
    RefuseTerminalOutput();
  else if (!Args.Overwrite && NameTaken(Args.Target))
    throw TargetExists(Args.Target, OtherTarget);
  const auto Input = OpenSource(Args.File);
  // Borrowed from Input, which has to live until the piece is written.
  TMp3Source& Source = *Input;
  TCutRequest Request;
  Request.Start = Start.ToEnd ? Source.SampleCount() : Source.SampleAt(Start.Seconds);
  Request.End = SampleOf(End, Source);
  // Compared as samples, because two different times can fall on the same one: at 44100 Hz samples
  // lie about 0.023 ms apart.
  if (Request.Start == Request.End)
    throw std::runtime_error("Start and end are the same time; nothing was written");
  Request.IncludeTags = Args.CopyTags;
  Request.Layout = Args.FramesOnly ? TCutLayout::FramesOnly : TCutLayout::SampleExact;
  Request.Mode = Args.Overwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting;
  TPieceGainer Gainer(Args.Gain);
  // The source is measured only if the options change the gain. One stretch is asked for, so the
  // list's first entry is the piece's; otherwise a default TPieceGain stands in.
  const TPieceGain Gain =
      Gainer.Changes() ? Gainer.GainsOf(Args.File, Source, {{Request.Start, Request.End}})[0] : TPieceGain{};
  Request.Gain = Gain.Change;
  WritePiece(Source, Request, Args, Gain);
  return 0;
}
