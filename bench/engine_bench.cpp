// In-process cost of the engine's two operations on the files that
// bench/run-bench.sh generates: the analysis, and a 10-second cut at the
// start, the middle and the end of each file. In a CBR file the cut finds its
// first frame by estimate and resynchronisation, so its cost must not grow
// with the cut's position; a VBR cut walks the frames and does.
//
// Then many cuts of one opened file (TMp3Source): its first cut of a VBR
// file finds the frame positions and keeps them, so a second cut near the
// end walks no frames and costs what a CBR cut costs.
//
// The music CRC that every cut takes over the bytes it writes, beside a
// plain copy of as many bytes: a block of the size the cutter reads, held in
// the processor's cache as the block just read is.
//
// Files are looked for in $TRIMBROOK_BENCH_DATA (default /tmp/trimbrook-bench).

#include "blockio.h"
#include "lamecrc.h"
#include "mp3cut.h"
#include "mp3header.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using trimbrook::CrcMethodAvailable;
using trimbrook::DefaultBlockSize;
using trimbrook::LameTagCrc;
using trimbrook::LameTagCrcBy;
using trimbrook::TCrcMethod;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;

namespace {

constexpr int32_t CutSeconds = 10;
constexpr const char* BenchFiles[] = {"hour-cbr320.mp3", "hour-vbr.mp3", "big-cbr320.mp3"};
constexpr int CutPositionsPercent[] = {0, 50, 100};

fs::path DataFolder()
{
  const char* Folder = std::getenv("TRIMBROOK_BENCH_DATA");
  return Folder && *Folder ? fs::path(Folder) : fs::path("/tmp/trimbrook-bench");
}

void Analyse(benchmark::State& State, const std::string& Path)
{
  for (auto _ : State) {
    TMP3 Mp3(Path);
    benchmark::DoNotOptimize(Mp3.Duration());
  }
}

void CutTenSeconds(benchmark::State& State, const std::string& Path, int PositionPercent)
{
  TMP3 Mp3(Path);
  const int32_t LastStart = static_cast<int32_t>(Mp3.Duration()) - CutSeconds;
  const int32_t Start = static_cast<int32_t>(int64_t{LastStart} * PositionPercent / 100);
  const std::string Target = (DataFolder() / "engine-bench-cut.mp3").string();
  for (auto _ : State) {
    try {
      Mp3.SaveSegment(Target, Start, Start + CutSeconds, false);
    } catch (const std::exception& Error) {
      State.SkipWithError(Error.what());
      break;
    }
  }
  std::error_code Ignored;
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(fs::file_size(Target, Ignored)));
  fs::remove(Target, Ignored);
}

// A second and later cut of 10 s at the end of an opened file; the first
// one is not timed.
void CutOpenedAgain(benchmark::State& State, const std::string& Path)
{
  TMp3Source Source(Path);
  TCutRequest Request;
  Request.Start = Source.SampleAt(Source.Duration() - CutSeconds);
  Request.Mode = TTargetMode::ReplaceExisting;
  const std::string Target = (DataFolder() / "engine-bench-again.mp3").string();
  int64_t Bytes = 0;
  try {
    Source.Cut(Request, Target);
    for (auto _ : State)
      Bytes += Source.Cut(Request, Target);
  } catch (const std::exception& Error) {
    State.SkipWithError(Error.what());
  }
  State.SetBytesProcessed(Bytes);
  std::error_code Ignored;
  fs::remove(Target, Ignored);
}

// One untimed cut first: the first cuts in a process also pay for the C
// library's heap growing to hold the copy buffers, which would otherwise be
// charged to whichever benchmark happens to run first.
void WarmUp(const std::string& Path)
{
  TMP3 Mp3(Path);
  const std::string Target = (DataFolder() / "engine-bench-warmup.mp3").string();
  Mp3.SaveSegment(Target, 0, CutSeconds, false);
  std::error_code Ignored;
  fs::remove(Target, Ignored);
}

std::vector<uint8_t> CacheBlock()
{
  std::vector<uint8_t> Block(DefaultBlockSize);
  for (size_t i = 0; i < Block.size(); ++i)
    Block[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  return Block;
}

// Each method of taking the CRC: 0 tables, 1 folding.
void MusicCrc(benchmark::State& State)
{
  const auto Method = static_cast<TCrcMethod>(State.range(0));
  if (!CrcMethodAvailable(Method)) {
    State.SkipWithError("not on this processor");
    return;
  }
  const auto Block = CacheBlock();
  for (auto _ : State)
    benchmark::DoNotOptimize(LameTagCrcBy(Method, Block));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Block.size()));
}
BENCHMARK(MusicCrc)->Arg(static_cast<int>(TCrcMethod::Tables))->Arg(static_cast<int>(TCrcMethod::Folding));

void CopyOfAsManyBytes(benchmark::State& State)
{
  const auto Block = CacheBlock();
  std::vector<uint8_t> Copy(Block.size());
  for (auto _ : State) {
    std::memcpy(Copy.data(), Block.data(), Block.size());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Block.size()));
}
BENCHMARK(CopyOfAsManyBytes);

int RegisterPresentFiles()
{
  int Registered = 0;
  for (const char* Name : BenchFiles) {
    const fs::path Path = DataFolder() / Name;
    if (!fs::exists(Path))
      continue;
    if (Registered == 0)
      WarmUp(Path.string());
    benchmark::RegisterBenchmark((std::string("Analyse/") + Name).c_str(), Analyse, Path.string())
        ->Unit(benchmark::kMicrosecond);
    for (int Percent : CutPositionsPercent)
      benchmark::RegisterBenchmark((std::string("Cut10s/") + Name + "/at" + std::to_string(Percent) + "%").c_str(),
                                   CutTenSeconds, Path.string(), Percent)
          ->Unit(benchmark::kMillisecond);
    ++Registered;
  }
  for (const char* Name : {"hour-cbr320.mp3", "hour-vbr.mp3"}) {
    const fs::path Path = DataFolder() / Name;
    if (fs::exists(Path))
      benchmark::RegisterBenchmark((std::string("CutOpenedAgain10s/") + Name + "/at100%").c_str(), CutOpenedAgain,
                                   Path.string())
          ->Unit(benchmark::kMillisecond);
  }
  return Registered;
}

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (RegisterPresentFiles() == 0) {
    std::fprintf(stderr, "No benchmark files in %s: run bench/run-bench.sh first.\n", DataFolder().c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
