// The ways to plan pieces, which split and chapters share: where the pieces
// come from (a cue sheet, a track list, lengths, silences, the file's own
// chapters), how the plan is tuned (points snapped to silences, short
// pieces joined, the pregap), and the files the plan is written as.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "mp3cut.h"
#include "progress.h"
#include "splitplan.h"

struct TPlanArgs {
  std::string File;
  // Where the pieces come from: one of these.
  std::string CueSheet, TrackList, Every;
  int64_t Count = 0;
  bool AtSilences = false, Chapters = false;
  // What a silence is, and what a split at silences does with them.
  std::string MinSilence = "2";
  bool MinSilenceGiven = false;
  double ThresholdDbfs = -50.0;
  bool ThresholdGiven = false;
  bool TrimSilence = false;
  std::string KeepSilence;  // with --trim-silence
  int64_t Pieces = 0;       // with --at-silences: at the Pieces - 1 longest silences
  // How the plan is tuned.
  std::string SnapWindow;  // --snap-to-silence [WINDOW]; empty: no snapping
  std::string MinLength;
  std::string Pregap = "first";
  bool NoArtistSplit = false;
  // The files the plan is written as.
  std::string CueOut, TracksOut;
};

// The source's rate and length, and its own way of turning seconds into samples.
TSourceClock ClockOf(const trimbrook::TMp3Source& Source);

// What --min-silence is with --snap-to-silence alone: pauses between the
// tracks of a mix are shorter than those a split at silences looks for.
constexpr const char* SnapMinSilence = "0.5";

// Adds the options to Command, the sources of a plan excluding each other;
// the name of the file goes to Args.File.
void AddPlanOptions(CLI::App& Command, TPlanArgs& Args);

// Throws EUsage when no source of a plan is given, or options are given
// that the source does not take. Command names the command in the message.
void CheckPlanArgs(const TPlanArgs& Args, const std::string& Command);

// The plan the options ask for, with what its tuning did and what was odd
// in a list or the chapters said on stdout and stderr. Throws EUsage for
// options that cannot be followed, EInputError for a faulty sheet or list,
// std::runtime_error where nothing can be planned.
TSplitPlan MakePlan(const TPlanArgs& Args, const TSourceClock& Clock, TProgress& Progress);
