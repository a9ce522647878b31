#include "SampleDecoder.h"

#include "mpg123decoder.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <memory>

TSampleDecoder::TSampleDecoder(QObject* Parent) : QObject(Parent), FThread([this] { Run(); }) {}

TSampleDecoder::~TSampleDecoder()
{
  {
    std::lock_guard Lock(FMutex);
    FQuit = true;
    ++FLatest;
  }
  FWake.notify_one();
  FThread.join();
}

void TSampleDecoder::Open(const std::string& FileName)
{
  FFileName = FileName;
  std::lock_guard Lock(FMutex);
  FPending.reset();
  FLatest = ++FSerial;  // whatever is being decoded is of no use now
  FBusy = false;
}

void TSampleDecoder::Request(int64_t First, int64_t End)
{
  if (FFileName.empty() || End <= First)
    return;
  {
    std::lock_guard Lock(FMutex);
    FPending = TRequest{++FSerial, FFileName, First, End};
    FLatest = FSerial;
  }
  FBusy = true;
  FWake.notify_one();
}

bool TSampleDecoder::Superseded(uint64_t Serial)
{
  std::lock_guard Lock(FMutex);
  return Serial != FLatest || FQuit;
}

void TSampleDecoder::Run()
{
  // The decoder stays open from one request to the next, and with it its
  // index of the frames: a seek back or a little further finds its place
  // without walking the file again.
  TOpenDecoder Decoder;
  for (;;) {
    TRequest Next;
    {
      std::unique_lock Lock(FMutex);
      FWake.wait(Lock, [this] { return FQuit || FPending; });
      if (FQuit)
        return;
      Next = std::move(*FPending);
      FPending.reset();
    }
    std::optional<TDecodedStretch> Stretch;
    try {
      Stretch = Decode(Next, Decoder);
    } catch (const std::exception&) {
      // A stretch that cannot be decoded stays drawn from the levels.
      Stretch = TDecodedStretch{Next.First, 0, {}};
    }
    if (!Stretch)
      continue;
    QMetaObject::invokeMethod(
        this,
        [this, Serial = Next.Serial, Stretch = std::move(*Stretch)] {
          if (Serial != FSerial)
            return;  // a later request is on its way
          FBusy = false;
          emit Decoded(Stretch);
        },
        Qt::QueuedConnection);
  }
}

// Nothing, when a later request came meanwhile.
std::optional<TDecodedStretch> TSampleDecoder::Decode(const TRequest& Request, TOpenDecoder& Open)
{
  if (!Open.Decoder || Open.FileName != Request.FileName) {
    Open.Decoder.reset();
    Open.Decoder = std::make_unique<TMpg123Decoder>(Request.FileName, TMpg123Decoder::TSeeking::Exact);
    Open.FileName = Request.FileName;
  }
  TMpg123Decoder& Decoder = *Open.Decoder;
  TDecodedStretch Stretch;
  Stretch.From = Decoder.SeekTo(std::max<int64_t>(Request.First, 0));
  TMpg123Decoder::TFrame Frame;
  while (Stretch.From + Stretch.Count() < Request.End && Decoder.NextFrame(Frame)) {
    if (Superseded(Request.Serial))
      return std::nullopt;
    if (Stretch.Channels == 0)
      Stretch.Channels = Frame.Channels;
    if (Frame.Channels != Stretch.Channels)
      break;  // the stream changes its channels: the stretch ends there
    Stretch.Samples.insert(Stretch.Samples.end(), Frame.Samples, Frame.Samples + Frame.Values);
  }
  return Stretch;
}
