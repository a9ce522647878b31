// The loudness options that cut, split and trim share, and the gain of each
// piece they give:
//   --gain DB        louder (or softer, below 0) by the nearest whole step
//   --fade-in T      rise from 60 dB down over the piece's first T
//   --fade-out T     fall to 60 dB down over its last T
//   --normalize      the piece's loudness (EBU R128) nearest --target LUFS
//                    (default -18), the peak kept at or below 0 dBFS unless
//                    --allow-clipping
//   --album          (split, trim) one gain for all pieces, from their
//                    loudness together, so their levels keep their differences
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loudness.h"
#include "mp3cut.h"

struct TPieceGainArgs {
  std::optional<double> GainDb;
  std::string FadeIn, FadeOut;
  bool Normalize = false, AllowClipping = false, Album = false;
  double TargetLufs = -18.0;
};

// Adds the options to Command; --album where a run writes many pieces.
void AddPieceGainOptions(CLI::App& Command, TPieceGainArgs& Args, bool WithAlbum);

struct TPieceGain {
  trimbrook::TGainChange Change;
  std::optional<TLoudness> Before;     // measured for --normalize
  std::optional<TNormalizing> Chosen;  // the steps it chose
};

class TPieceGainer {
public:
  // Throws ETimeError or EUsage for a fade that is no length.
  explicit TPieceGainer(const TPieceGainArgs& Args);

  // Whether the options change the pieces at all.
  bool Changes() const;
  // With --normalize --album: measures the pieces of File for the album's
  // loudness, before any piece is written.
  void AddToAlbum(const std::string& File, const std::vector<TSampleStretch>& Pieces);
  // The gain of each of File's pieces (Source is File, opened).
  std::vector<TPieceGain> GainsOf(const std::string& File, const trimbrook::TMp3Source& Source,
                                  const std::vector<TSampleStretch>& Pieces);

private:
  TPieceGainArgs FArgs;
  std::optional<double> FFadeIn, FFadeOut;                  // seconds
  std::map<std::string, std::vector<TLoudness>> FMeasured;  // by file, for the album
  std::vector<TLoudnessMeter> FAlbumMeters;
};

// The gains that normalise pieces whose loudness is Own: each to
// TargetLufs on its own, or, given the album's loudness, all by the one
// gain that brings the album there, so that they keep their differences.
// Each says what its piece measured and where the steps take it.
std::vector<TPieceGain> NormalizedGains(const std::vector<TLoudness>& Own, const std::optional<TLoudness>& Album,
                                        double TargetLufs, bool AllowClipping);

// What a piece's gain did, for the line that names the piece: ": +2 steps
// (+3.0 dB), ..., faded in over 1.000 s"; empty for a piece without one.
std::string PieceGainText(const TPieceGain& Gain, const trimbrook::TGainReport& Report, double TargetLufs,
                          int32_t SampleRate);
