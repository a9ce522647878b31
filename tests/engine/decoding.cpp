/*
 * Turns a file into samples by running ffmpeg or mpg123 on its quoted path and copying the raw
 * bytes the command prints into a vector. The decoder chosen decides the command line. Decoded and
 * DecodedFloat run the command on each call, while DecodedSource keeps one result per decoder and
 * path. Mismatches compares two sample sequences and decodes nothing.
 */
#include "decoding.h"

#include <cstring>
#include <map>

#include "testtools.h"

namespace {

std::string CommandOf(TDecoder Decoder, const std::string& Path)
{
  const std::string Quoted = ShellQuoted(Path);
  switch (Decoder) {
  case TDecoder::Ffmpeg: return "ffmpeg -nostdin -v error -i " + Quoted + " -f s16le -";
  case TDecoder::FfmpegUntrimmed: return "ffmpeg -nostdin -v error -flags2 +skip_manual -i " + Quoted + " -f s16le -";
  case TDecoder::Mpg123: return "mpg123 -q -s " + Quoted;
  case TDecoder::Mpg123Mono: return "mpg123 -q -m -e s16 -s " + Quoted;
  case TDecoder::Mpg123MonoUntrimmed: return "mpg123 --no-gapless -q -m -e s16 -s " + Quoted;
  }
  return {};
}

}  // namespace

std::vector<int16_t> Decoded(TDecoder Decoder, const std::string& Path)
{
  const auto Result = RunSplit(CommandOf(Decoder, Path));
  // The division drops an odd last byte, so the copy never reads past the output: 5 bytes give 2
  // samples.
  std::vector<int16_t> Samples(Result.Out.size() / 2);
  std::memcpy(Samples.data(), Result.Out.data(), Samples.size() * 2);
  return Samples;
}

std::vector<float> DecodedFloat(const std::string& Path)
{
  const auto Result = RunSplit("ffmpeg -nostdin -v error -i " + ShellQuoted(Path) + " -f f32le -");
  std::vector<float> Samples(Result.Out.size() / sizeof(float));
  std::memcpy(Samples.data(), Result.Out.data(), Samples.size() * sizeof(float));
  return Samples;
}

const std::vector<int16_t>& DecodedSource(TDecoder Decoder, const std::string& Path)
{
  static std::map<std::pair<TDecoder, std::string>, std::vector<int16_t>> Cache;
  auto Found = Cache.find({Decoder, Path});
  if (Found == Cache.end())
    Found = Cache.emplace(std::pair{Decoder, Path}, Decoded(Decoder, Path)).first;
  // Map entries stay where they are when others are inserted, so references handed out earlier
  // remain valid.
  return Found->second;
}

size_t Mismatches(std::span<const int16_t> Played, std::span<const int16_t> Expected, int Tolerance)
{
  const size_t Common = std::min(Played.size(), Expected.size());
  size_t Count = std::max(Played.size(), Expected.size()) - Common;
  // The subtraction is done in int, so even -32768 against 32767 gives -65535 without overflow.
  for (size_t i = 0; i < Common; ++i)
    Count += std::abs(Played[i] - Expected[i]) > Tolerance;
  return Count;
}
