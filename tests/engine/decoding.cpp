#include "decoding.h"

#include <cstring>
#include <map>

#include "testtools.h"

std::vector<int16_t> Decoded(TDecoder Decoder, const std::string& Path)
{
  const std::string Quoted = ShellQuoted(Path);
  const std::string Command =
      Decoder == TDecoder::Ffmpeg            ? "ffmpeg -nostdin -v error -i " + Quoted + " -f s16le -"
      : Decoder == TDecoder::FfmpegUntrimmed ? "ffmpeg -nostdin -v error -flags2 +skip_manual -i " + Quoted + " -f s16le -"
                                             : "mpg123 -q -s " + Quoted;
  const auto Result = RunSplit(Command);
  std::vector<int16_t> Samples(Result.Out.size() / 2);
  std::memcpy(Samples.data(), Result.Out.data(), Samples.size() * 2);
  return Samples;
}

const std::vector<int16_t>& DecodedSource(TDecoder Decoder, const std::string& Path)
{
  static std::map<std::pair<TDecoder, std::string>, std::vector<int16_t>> Cache;
  auto Found = Cache.find({Decoder, Path});
  if (Found == Cache.end())
    Found = Cache.emplace(std::pair{Decoder, Path}, Decoded(Decoder, Path)).first;
  return Found->second;
}

size_t Mismatches(std::span<const int16_t> Played, std::span<const int16_t> Expected, int Tolerance)
{
  const size_t Common = std::min(Played.size(), Expected.size());
  size_t Count = std::max(Played.size(), Expected.size()) - Common;
  for (size_t i = 0; i < Common; ++i)
    Count += std::abs(Played[i] - Expected[i]) > Tolerance;
  return Count;
}

std::string AlbumFixture(const std::string& Name)
{
  return Fixture("album/" + Name);
}

std::string Cutter(const std::string& Arguments)
{
  return ShellQuoted(TRIMBROOK_CUT_PROGRAM) + " " + Arguments;
}
