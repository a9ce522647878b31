// DecodeInChunks: the file cut into chunks, each decoded by a thread of its
// own into its part of the envelope, the parts joined in order.
//
// The calling thread walks the file's frames (TMpg123Decoder::SkipFrame,
// some fifty times as fast as decoding) and decides where the chunks begin
// and how each warms up (chunkplan.h); the first chunk is decoded from the
// start of the file, as the whole file would be, while the walk goes on.
// A chunk ends in front of the next one's first frame, and its decoder
// goes on some frames past it (TCheckWindow): the next chunk's part is
// taken only where its own first frames are those, sample for sample, and
// where it starts from the very state (sample count, bitrates seen) that the
// chunk before it ends in. Where a chunk's start does not agree, the chunk
// before it is decoded once more, this time to the end of the file: the
// envelope is always the whole file's decoding.
//
// The parts are joined as they come, in order, and Progress sees the
// envelope grow from the start on.
#include "chunkeddecoding.h"

#include "checkwindow.h"
#include "chunkplan.h"
#include "envelopebuilder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// How often Progress hears of the envelope while the decoding goes on, and
// how often at least the calling thread looks whether it is cancelled.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr auto CancelInterval = std::chrono::milliseconds(5);

// The chunks' size when the caller leaves it open: a few for each thread,
// so that threads that finish first take more; long enough that the
// warm-up and the check (some twenty frames) cost next to nothing; short
// enough that the envelope grows in steps of seconds of decoding at most.
constexpr int64_t ChunksPerThread = 8;
constexpr int64_t MinChunkFrames = 2000;
constexpr int64_t MaxChunkFrames = 20000;
constexpr int64_t SmallestChunkFrames = 64;

// The walk stops to join the chunks' parts once in this many frames.
constexpr int64_t WalkStep = 256;

constexpr int64_t Unbounded = std::numeric_limits<int64_t>::max();

bool IsSet(const std::atomic<bool>* Flag)
{
  return Flag && Flag->load(std::memory_order_relaxed);
}

struct TChunk {
  TChunkStart Start;
  bool FromFileStart = false;  // the first chunk: no warm-up, decoded as the whole file is
  // Set by the walk: the next chunk's first frame, and where the checks of
  // this chunk's start and of the next one's give up: the chunks' first
  // frames one and two further on. A check that reaches over a whole chunk
  // of digital silence this way still finds sound to tell by, while one
  // over a file of silence ends in time.
  std::atomic<int64_t> End = Unbounded;
  std::atomic<int64_t> HeadEnd = Unbounded;
  std::atomic<int64_t> TailEnd = Unbounded;
  std::atomic<bool> Abandoned = false;

  // The rest under the decoding's lock.
  enum class TStatus { Queued, Running, Done } Status = TStatus::Queued;
  // Known once its first frames are decoded.
  bool HeadKnown = false;
  bool StartedRight = false;  // its first frame was Start.Frame
  TEnvelopeState StartState;
  TCheckWindow Head;
  // Known once it is done.
  std::optional<TEnvelopeBuilder> Levels;
  TCheckWindow Tail;  // the first frames of the next chunk, as this chunk's decoder went on
  TEnvelopeState EndState;
  bool Ended = false;  // the audio ended (or could not be decoded on) before End
  std::exception_ptr Failure;
};

class TChunkedDecoding {
public:
  TChunkedDecoding(std::shared_ptr<TMpg123Decoder::TFile> File, int64_t SamplesPerBin, int64_t FramesPerChunk,
                   const std::atomic<bool>* Cancel, const TLevelProgress& Progress)
      : FFile(std::move(File)), FSamplesPerBin(SamplesPerBin), FFramesPerChunk(FramesPerChunk), FCancel(Cancel),
        FProgress(Progress)
  {
    FWhole.SamplesPerBin = SamplesPerBin;
  }
  ~TChunkedDecoding();
  TChunkedDecoding(const TChunkedDecoding&) = delete;
  TChunkedDecoding& operator=(const TChunkedDecoding&) = delete;

  TLevelEnvelope Run(int Threads, int64_t ExpectedFrames, TDecodeReport* Outcome);

private:
  void Work();
  TChunk* NextQueued();
  void Decode(TChunk& Chunk);
  void Publish(const std::function<void()>& Fill);
  bool Stopping(const TChunk& Chunk) const { return IsSet(FCancel) || Chunk.Abandoned || FShutdown; }
  void AwaitPlan(const TChunk& Chunk, int64_t Frame);
  void Walk();
  void Plan(const TChunkStart& Start);
  void Stitch();
  bool Agree(const TChunk& Before, const TChunk& After) const;
  void DecodeToTheEnd(size_t Index);
  void Append(TChunk& Chunk);
  void Report(bool Finished);

  const std::shared_ptr<TMpg123Decoder::TFile> FFile;
  const int64_t FSamplesPerBin;
  const int64_t FFramesPerChunk;
  const std::atomic<bool>* const FCancel;
  const TLevelProgress& FProgress;

  std::mutex FLock;
  std::condition_variable FQueued;        // a chunk waits for a thread, or the work ends
  std::condition_variable FNews;          // a chunk's head or part is known
  std::condition_variable FPlanned;       // the walk went on
  std::deque<TChunk> FChunks;             // in the file's order; a deque keeps them in place as it grows
  std::atomic<int64_t> FPlannedUpTo = 0;  // every chunk boundary in front of this frame is known
  std::atomic<bool> FPlanDone = false;    // and every boundary there will be
  bool FNoMoreChunks = false;             // since a chunk is decoded to the end
  std::atomic<bool> FShutdown = false;
  size_t FJoined = 0;  // chunks whose parts are in FWhole
  bool FFinished = false;
  std::exception_ptr FFailure;

  // The coordinator's alone.
  TLevelEnvelope FWhole;
  int64_t FReported = 0;  // the envelope's samples when Progress last heard of it
  TClock::time_point FNextReport = TClock::now() + ProgressInterval;

  std::vector<std::jthread> FThreads;  // last: they go first, once the destructor has told them to
};

TChunkedDecoding::~TChunkedDecoding()
{
  {
    const std::lock_guard Hold(FLock);
    FShutdown = true;
    FPlanDone = true;
  }
  FQueued.notify_all();
  FPlanned.notify_all();
}

TLevelEnvelope TChunkedDecoding::Run(int Threads, int64_t ExpectedFrames, TDecodeReport* Outcome)
{
  FWhole.Peak.reserve(static_cast<size_t>(std::max<int64_t>(ExpectedFrames, 0) * 1152 / FSamplesPerBin + 2));
  FChunks.emplace_back().FromFileStart = true;
  for (int I = 0; I < Threads; ++I)
    FThreads.emplace_back([this] { Work(); });
  Walk();
  std::unique_lock Hold(FLock);
  while (!FFinished && !IsSet(FCancel)) {
    FNews.wait_for(Hold, CancelInterval);
    Stitch();
    Hold.unlock();
    Report(false);
    Hold.lock();
  }
  if (Outcome)
    *Outcome = {static_cast<int64_t>(FChunks.size()), static_cast<int64_t>(FJoined), FNoMoreChunks};
  Hold.unlock();
  if (FFailure)
    std::rethrow_exception(FFailure);
  if (FWhole.SampleCount == 0 && !IsSet(FCancel))
    throw EDecodeError("Cannot decode file \"" + FFile->Name() + "\": it holds no MPEG audio");
  Report(true);
  return std::move(FWhole);
}

// A thread's life: the first chunk that waits, again and again.
void TChunkedDecoding::Work()
{
  std::unique_lock Hold(FLock);
  for (;;) {
    TChunk* Chunk = nullptr;
    FQueued.wait(Hold, [&] { return FShutdown || (Chunk = NextQueued()); });
    if (FShutdown)
      return;
    Chunk->Status = TChunk::TStatus::Running;
    Hold.unlock();
    Decode(*Chunk);
    Hold.lock();
  }
}

TChunk* TChunkedDecoding::NextQueued()
{
  for (size_t I = FJoined; I < FChunks.size(); ++I)
    if (FChunks[I].Status == TChunk::TStatus::Queued && !FChunks[I].Abandoned)
      return &FChunks[I];
  return nullptr;
}

void TChunkedDecoding::Publish(const std::function<void()>& Fill)
{
  {
    const std::lock_guard Hold(FLock);
    Fill();
  }
  FNews.notify_one();
}

void TChunkedDecoding::AwaitPlan(const TChunk& Chunk, int64_t Frame)
{
  std::unique_lock Hold(FLock);
  FPlanned.wait(Hold, [&] { return FPlanDone || Frame < FPlannedUpTo || Stopping(Chunk); });
}

// Decodes the chunk from its start (after the warm-up) to its end, and on
// until the check windows at both ends are full.
void TChunkedDecoding::Decode(TChunk& Chunk)
{
  bool HeadKnown = Chunk.FromFileStart;  // the first chunk's start needs no check
  TEnvelopeState Start;
  bool StartedRight = Chunk.FromFileStart;
  TCheckWindow Head, Tail;
  const auto PublishHead = [&] {
    HeadKnown = true;
    Publish([&] {
      Chunk.HeadKnown = true;
      Chunk.StartedRight = StartedRight;
      Chunk.StartState = Start;
      Chunk.Head = Head;
    });
  };
  try {
    TMpg123Decoder Decoder(FFile);
    if (!Chunk.FromFileStart) {
      Start.Sample = Decoder.SeekToFrame(Chunk.Start.Frame, Chunk.Start.WarmupFrames, Chunk.Start.WarmupOffset,
                                         Chunk.Start.Patches);
      Start.SampleRate = Chunk.Start.SampleRate;
      Start.Bitrates = Chunk.Start.Bitrates;
    }
    TEnvelopeBuilder Levels(FSamplesPerBin, Start);
    TEnvelopeState EndState;
    bool PastEnd = false, First = true;
    TMpg123Decoder::TFrame Frame;
    for (;;) {
      if (Stopping(Chunk)) {
        FNews.notify_one();  // a cancelled decoding ends at once
        return;              // given up: no one waits for its part
      }
      bool Got = false;
      try {
        Got = Decoder.NextFrame(Frame);
      } catch (const EDecodeError&) {
        // As in DecodeWhole: an error after the audio began ends it there.
        if (Levels.Levels().SampleCount == 0)
          throw;
      }
      if (!Got)
        break;
      if (First && !Chunk.FromFileStart && Frame.Number != Chunk.Start.Frame)
        break;  // started wrong
      StartedRight = true;
      First = false;
      if (Frame.Number >= FPlannedUpTo.load(std::memory_order_acquire))
        AwaitPlan(Chunk, Frame.Number);
      const bool InChunk = Frame.Number < Chunk.End.load(std::memory_order_acquire);
      if (InChunk) {
        Levels.Add(Frame, Decoder.SampleRate());
      } else if (!PastEnd) {
        PastEnd = true;
        EndState = Levels.State();
      }
      if (!HeadKnown) {
        if (Frame.Number >= Chunk.HeadEnd.load(std::memory_order_acquire))
          Head.Cap();
        else
          Head.Add(Frame);
        if (!Head.Filling())
          PublishHead();
      }
      if (!InChunk && Tail.Filling()) {
        if (Frame.Number >= Chunk.TailEnd.load(std::memory_order_acquire))
          Tail.Cap();
        else
          Tail.Add(Frame);
      }
      if (!InChunk && HeadKnown && !Tail.Filling())
        break;
    }
    if (!PastEnd)
      EndState = Levels.State();
    Head.End();
    Tail.End();
    if (!HeadKnown)
      PublishHead();
    Publish([&] {
      Chunk.Levels = std::move(Levels);
      Chunk.Tail = Tail;
      Chunk.EndState = EndState;
      Chunk.Ended = !PastEnd;
      Chunk.Status = TChunk::TStatus::Done;
    });
  } catch (...) {
    if (!HeadKnown)
      PublishHead();
    Publish([&] {
      Chunk.Failure = std::current_exception();
      Chunk.Status = TChunk::TStatus::Done;
    });
  }
}

// The walk over the frames, on the calling thread; it stops now and then to
// join the parts that are done.
void TChunkedDecoding::Walk()
{
  try {
    TMpg123Decoder Walker(FFile);
    TChunkPlanner Planner(FFramesPerChunk);
    TMpg123Decoder::TFrame Frame;
    for (int64_t Walked = 1; !IsSet(FCancel) && Planner.Open() && Walker.SkipFrame(Frame); ++Walked) {
      if (const auto Start = Planner.Add(Frame, Walker.SampleRate()))
        Plan(*Start);
      FPlannedUpTo.store(Frame.Number + 1, std::memory_order_release);
      if (Walked % WalkStep == 0) {
        FPlanned.notify_all();
        std::unique_lock Hold(FLock);
        if (FNoMoreChunks)
          break;
        Stitch();
        Hold.unlock();
        Report(false);
      }
    }
  } catch (const EDecodeError&) {
    // The chunks end where the decoding does; the first one tells why.
  }
  {
    const std::lock_guard Hold(FLock);
    FPlanDone = true;
  }
  FPlanned.notify_all();
}

// A chunk begins at Start: the one before it ends there, and the checks of
// the two before that end there.
void TChunkedDecoding::Plan(const TChunkStart& Start)
{
  {
    const std::lock_guard Hold(FLock);
    if (FNoMoreChunks)
      return;
    const size_t Count = FChunks.size();
    FChunks[Count - 1].End = Start.Frame;
    if (Count >= 2)
      FChunks[Count - 2].HeadEnd = Start.Frame;
    if (Count >= 3)
      FChunks[Count - 3].TailEnd = Start.Frame;
    FChunks.emplace_back().Start = Start;
  }
  FQueued.notify_one();
}

// Joins the parts that follow the joined ones, as far as they are known to
// be the whole file's decoding. Under the lock.
void TChunkedDecoding::Stitch()
{
  while (!FFinished && FJoined < FChunks.size()) {
    TChunk& Chunk = FChunks[FJoined];
    if (Chunk.Status != TChunk::TStatus::Done)
      return;
    if (Chunk.Failure) {
      FFailure = Chunk.Failure;
      FFinished = true;
      return;
    }
    const int64_t End = Chunk.End;
    if (Chunk.Ended || (End == Unbounded && (FPlanDone || FNoMoreChunks))) {
      Append(Chunk);
      ++FJoined;
      FFinished = true;
      return;
    }
    if (End == Unbounded || FJoined + 1 == FChunks.size())
      return;  // the walk may still give it an end
    const TChunk& Next = FChunks[FJoined + 1];
    if (!Next.HeadKnown && Next.Status != TChunk::TStatus::Done)
      return;
    if (!Agree(Chunk, Next)) {
      DecodeToTheEnd(FJoined);
      return;
    }
    Append(Chunk);
    ++FJoined;
  }
}

bool TChunkedDecoding::Agree(const TChunk& Before, const TChunk& After) const
{
  return After.HeadKnown && !After.Failure && After.StartedRight && Before.EndState == After.StartState &&
         Before.Tail.Agrees(After.Head);
}

// Where a chunk's start does not agree with the end of the chunk before it
// (Index), that one is decoded again, to the end of the file this time:
// its start agreed with its own predecessor, so from there on it is the
// whole file's decoding. The chunks behind it are given up.
void TChunkedDecoding::DecodeToTheEnd(size_t Index)
{
  FNoMoreChunks = true;
  for (size_t I = Index + 1; I < FChunks.size(); ++I)
    FChunks[I].Abandoned = true;
  TChunk& Chunk = FChunks[Index];
  Chunk.End = Unbounded;
  Chunk.TailEnd = Unbounded;
  Chunk.Levels.reset();
  Chunk.Tail = {};
  Chunk.Ended = false;
  Chunk.Status = TChunk::TStatus::Queued;
  FQueued.notify_one();
  FPlanned.notify_all();
}

// The chunk's part joins the envelope: where both hold a bin (the one the
// boundary falls in), its peak is the larger one.
void TChunkedDecoding::Append(TChunk& Chunk)
{
  const TLevelEnvelope& Part = Chunk.Levels->Levels();
  auto Bin = static_cast<size_t>(Chunk.Levels->FirstBin());
  for (const float Peak : Part.Peak) {
    if (Bin < FWhole.Peak.size())
      FWhole.Peak[Bin] = std::max(FWhole.Peak[Bin], Peak);
    else
      FWhole.Peak.push_back(Peak);
    ++Bin;
  }
  FWhole.Damage.insert(FWhole.Damage.end(), Part.Damage.begin(), Part.Damage.end());
  FWhole.SampleCount = Part.SampleCount;
  if (FWhole.SampleRate == 0)
    FWhole.SampleRate = Part.SampleRate;
  Chunk.Levels.reset();
}

void TChunkedDecoding::Report(bool Finished)
{
  if (!FProgress)
    return;
  if (!Finished && (FWhole.SampleCount == FReported || TClock::now() < FNextReport))
    return;
  FProgress(FWhole);
  FReported = FWhole.SampleCount;
  FNextReport = TClock::now() + ProgressInterval;
}

}  // namespace

TLevelEnvelope DecodeInChunks(const std::shared_ptr<TMpg123Decoder::TFile>& File, int64_t SamplesPerBin, int Threads,
                              int64_t FramesPerChunk, const std::atomic<bool>* Cancel, const TLevelProgress& Progress,
                              TDecodeReport* Report)
{
  TMpg123Decoder Probe(File);
  const int64_t Samples = Probe.Length();
  // Frames of 1152 samples (MPEG-1); a file of MPEG-2's 576 gets fewer,
  // longer chunks.
  const int64_t ExpectedFrames = Samples > 0 ? Samples / 1152 : 0;
  if (FramesPerChunk <= 0) {
    FramesPerChunk = std::clamp(ExpectedFrames / (ChunksPerThread * Threads), MinChunkFrames, MaxChunkFrames);
    if (ExpectedFrames < 2 * FramesPerChunk)
      return DecodeWhole(Probe, SamplesPerBin, Cancel, Progress);
  }
  TChunkedDecoding Decoding(File, SamplesPerBin, std::max(FramesPerChunk, SmallestChunkFrames), Cancel, Progress);
  return Decoding.Run(Threads, ExpectedFrames, Report);
}
