/*
 * Turns the gain, fade and loudness options into a change for each piece, and describes the
 * outcome in text. TPieceGainer parses the fades when built and keeps the loudness measured for
 * each file. For one album gain over several files, AddToAlbum must have run for all of them
 * before the first GainsOf, which otherwise knows just the files met so far.
 */
#include "piecegain.h"

#include <cstdio>

#include "gaintext.h"
#include "timeparse.h"
#include "usage.h"

namespace {

std::optional<double> FadeSeconds(const std::string& Text, const char* Option)
{
  // An option left out gives no value, which GainsOf later turns into a fade of 0 samples.
  if (Text.empty())
    return std::nullopt;
  const TCutTime Time = ParseCutTime(Text);
  if (Time.ToEnd)
    throw EUsage(std::string(Option) + " needs a length, not 'end'");
  return Time.Seconds;
}

std::string SecondsText(int64_t Samples, int32_t SampleRate)
{
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.3f s", static_cast<double>(Samples) / SampleRate);
  return Text;
}

}  // namespace

void AddPieceGainOptions(CLI::App& Command, TPieceGainArgs& Args, bool WithAlbum)
{
  auto* Gain =
      Command.add_option("--gain", Args.GainDb, "Louder by this many dB (softer below 0), to the nearest 1.5 dB step")
          ->type_name("DB");
  Command.add_option("--fade-in", Args.FadeIn, "Fade in over this long, from 60 dB down, in 1.5 dB steps")
      ->type_name("T");
  Command.add_option("--fade-out", Args.FadeOut, "Fade out over this long, to 60 dB down")->type_name("T");
  auto* Normalize = Command
                        .add_flag("--normalize", Args.Normalize,
                                  "Bring the loudness (EBU R128) nearest to --target, in whole 1.5 dB steps")
                        ->excludes(Gain);
  Command.add_option("--target", Args.TargetLufs, "Loudness for --normalize, in LUFS (default -18)")
      ->type_name("LUFS")
      ->needs(Normalize);
  Command.add_flag("--allow-clipping", Args.AllowClipping, "Let --normalize take the peak past 0 dBFS")
      ->needs(Normalize);
  // Without WithAlbum the command does not know --album, and Args.Album keeps the value it had.
  if (WithAlbum)
    Command.add_flag("--album", Args.Album, "One --normalize gain for all pieces, from their loudness together")
        ->needs(Normalize);
}

TPieceGainer::TPieceGainer(const TPieceGainArgs& Args)
    : FArgs(Args), FFadeIn(FadeSeconds(Args.FadeIn, "--fade-in")), FFadeOut(FadeSeconds(Args.FadeOut, "--fade-out"))
{
}

bool TPieceGainer::Changes() const
{
  // A gain that was given counts even when it is 0 dB or rounds to no step.
  return FArgs.GainDb || FArgs.Normalize || FFadeIn || FFadeOut;
}

// Does nothing unless both --normalize and --album are set. Call it once a file: a second call
// would add the file's meters again and give it double weight in the album.
void TPieceGainer::AddToAlbum(const std::string& File, const std::vector<TSampleStretch>& Pieces)
{
  if (!FArgs.Normalize || !FArgs.Album)
    return;
  auto Meters = MeasureStretches(File, Pieces);
  auto& Measured = FMeasured[File];
  for (auto& Meter : Meters) {
    // The result is taken before the meter is moved away. Both are kept: the result for the
    // piece's own loudness, the meter for the album's.
    Measured.push_back(Meter.Result());
    FAlbumMeters.push_back(std::move(Meter));
  }
}

std::vector<TPieceGain> TPieceGainer::GainsOf(const std::string& File, const trimbrook::TMp3Source& Source,
                                              const std::vector<TSampleStretch>& Pieces)
{
  std::vector<TPieceGain> Gains(Pieces.size());
  if (FArgs.Normalize) {
    if (FArgs.Album && !FMeasured.contains(File))
      AddToAlbum(File, Pieces);
    std::vector<TLoudness> Own = FMeasured[File];
    // Without --album nothing was stored, so the lookup above gives an empty list and the pieces
    // are measured here. With it, Pieces must be those AddToAlbum was given, as only their number
    // is compared.
    if (Own.size() != Pieces.size()) {
      Own.clear();
      for (const auto& Meter : MeasureStretches(File, Pieces))
        Own.push_back(Meter.Result());
    }
    const std::optional<TLoudness> Album =
        FArgs.Album ? std::optional(TLoudnessMeter::Together(FAlbumMeters)) : std::nullopt;
    Gains = NormalizedGains(Own, Album, FArgs.TargetLufs, FArgs.AllowClipping);
  } else if (FArgs.GainDb) {
    for (auto& Gain : Gains)
      Gain.Change.Steps = trimbrook::StepsNearest(*FArgs.GainDb);
  }
  // Fades are set last, because NormalizedGains replaces the whole list; they apply with or
  // without a gain.
  for (auto& Gain : Gains) {
    Gain.Change.FadeIn = FFadeIn ? Source.SampleAt(*FFadeIn) : 0;
    Gain.Change.FadeOut = FFadeOut ? Source.SampleAt(*FFadeOut) : 0;
  }
  return Gains;
}

std::vector<TPieceGain> NormalizedGains(const std::vector<TLoudness>& Own, const std::optional<TLoudness>& Album,
                                        double TargetLufs, bool AllowClipping)
{
  std::vector<TPieceGain> Gains(Own.size());
  for (size_t i = 0; i < Own.size(); ++i) {
    // All pieces of an album get the same steps, so their differences stay: with 2 steps of 1.5
    // dB, pieces at -20 and -24 LUFS come to -17 and -21.
    const TNormalizing Chosen = NormalizingSteps(Album ? *Album : Own[i], TargetLufs, AllowClipping);
    Gains[i].Before = Own[i];
    Gains[i].Chosen = Chosen;
    // An album's steps bring each piece to a loudness of its own.
    Gains[i].Chosen->Lufs = Own[i].Lufs + Chosen.Steps * trimbrook::DecibelsPerStep;
    Gains[i].Chosen->PeakDbfs = Own[i].PeakDbfs() + Chosen.Steps * trimbrook::DecibelsPerStep;
    Gains[i].Change.Steps = Chosen.Steps;
  }
  return Gains;
}

std::string PieceGainText(const TPieceGain& Gain, const trimbrook::TGainReport& Report, double TargetLufs,
                          int32_t SampleRate)
{
  const auto& Change = Gain.Change;
  // A normalized piece is described even when 0 steps were chosen, so its loudness is still shown.
  if (!Change.Changes() && !Gain.Chosen)
    return {};
  std::string Text = ": " + StepsText(Change.Steps);
  // Before can be read wherever Chosen is set, since NormalizedGains fills the two together.
  if (Gain.Chosen)
    Text += ", " + NormalizedText(*Gain.Before, *Gain.Chosen, TargetLufs);
  if (Change.FadeIn > 0)
    Text += ", faded in over " + SecondsText(Change.FadeIn, SampleRate);
  if (Change.FadeOut > 0)
    Text += ", faded out over " + SecondsText(Change.FadeOut, SampleRate);
  return Text + GainOutcomeText(Report, Change.Steps);
}
