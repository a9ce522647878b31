// How decoded frames become a level envelope, frame by frame: the one place
// that decides what a frame and the damage in front of it add, for the
// decoding of a whole file and for the decoding of one piece of it alike.
#pragma once

#include "audiolevels.h"
#include "mpg123decoder.h"

#include <cstdint>

// Whether the frames have shown more than one bitrate. The first frame is
// left out: a cut's first frame may be one of its own bitrate in front of a
// CBR stream.
class TBitrateWatch {
public:
  void Add(int32_t Bitrate);
  bool Varies() const { return FVaries; }
  bool operator==(const TBitrateWatch&) const = default;

private:
  int64_t FFrames = 0;  // counted up to 2: beyond, only the bitrates matter
  int32_t FBitrate = 0;
  bool FVaries = false;
};

// Where the decoding of a stream stands in front of a frame: all that the
// envelope's next frames depend on besides their own bytes.
struct TEnvelopeState {
  int64_t Sample = 0;      // samples so far, damage included
  int32_t SampleRate = 0;  // 0 before the first frame
  TBitrateWatch Bitrates;
  bool operator==(const TEnvelopeState&) const = default;
};

class TEnvelopeBuilder {
public:
  // An envelope from State on: from the start of the file with the state's
  // defaults, else a piece of one whose bins are numbered from FirstBin().
  TEnvelopeBuilder(int64_t SamplesPerBin, const TEnvelopeState& State = {});

  // Adds the damage in front of Frame, then Frame's samples, splitting them
  // where they cross a bin boundary. DecoderRate is the decoder's sampling
  // rate, which the first frame of the file gives the envelope.
  void Add(const TMpg123Decoder::TFrame& Frame, int32_t DecoderRate);

  // Levels().Peak[I] is bin FirstBin() + I; Levels().SampleCount counts from
  // the start of the file.
  const TLevelEnvelope& Levels() const { return FLevels; }
  TLevelEnvelope& Levels() { return FLevels; }
  int64_t FirstBin() const { return FFirstBin; }
  TEnvelopeState State() const { return {FLevels.SampleCount, FLevels.SampleRate, FBitrates}; }

private:
  void AddSamples(const TMpg123Decoder::TFrame& Frame);
  void AddDamage(int64_t Samples);

  TLevelEnvelope FLevels;
  int64_t FFirstBin = 0;
  TBitrateWatch FBitrates;
};
