// Cuts and sources as the real decoders play them, for the engine's and the
// cutter's tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TDecoder {
  Ffmpeg,              // honours the LAME header's delay and padding
  FfmpegUntrimmed,     // leaves the trimming to its caller: every sample of every frame
  Mpg123,              // gapless by default
  Mpg123Mono,          // the same, mixed to one channel, also where the stream changes its channels
  Mpg123MonoUntrimmed  // every sample of every frame, mixed to one channel
};

// Interleaved 16-bit samples as the decoder plays the file.
std::vector<int16_t> Decoded(TDecoder Decoder, const std::string& Path);

// Interleaved float samples as ffmpeg plays the file (gapless), in 1 for full scale.
std::vector<float> DecodedFloat(const std::string& Path);

// The source decoded once per test program: decoding is the slow part.
const std::vector<int16_t>& DecodedSource(TDecoder Decoder, const std::string& Path);

// How many samples differ by more than Tolerance, counting a difference in
// length as that many mismatches.
size_t Mismatches(std::span<const int16_t> Played, std::span<const int16_t> Expected, int Tolerance);
