// Finding frames in a byte stream the way decoders do: a sync counts only
// when a valid Layer III header is confirmed by another one exactly where the
// next frame must begin, so stray 0xFF bytes in tags, pictures and junk are
// passed over.
#pragma once

#include <cstdint>
#include <optional>

#include "blockio.h"
#include "frameheader.h"

namespace trimbrook {

struct TFrameSpan {
  int64_t Offset = 0;
  TFrameHeader Header;
  int64_t End() const { return Offset + Header.FrameLength; }
};

// The header at Offset, when it is valid, belongs to the same stream as
// Reference (if given), and is confirmed: a valid header of the same stream
// follows it, or it ends exactly where the reader ends.
std::optional<TFrameHeader> ConfirmedFrameAt(TBlockReader& Reader, int64_t Offset, const TFrameHeader* Reference);

// The first confirmed frame at or after From, and before Until.
std::optional<TFrameSpan> FindFrame(TBlockReader& Reader, int64_t From, const TFrameHeader* Reference,
                                    int64_t Until = INT64_MAX);

// Told of the frames a walker steps onto, by their numbers in the stream.
class TFrameObserver {
public:
  virtual void Saw(int64_t Number, int64_t Offset) = 0;

protected:
  ~TFrameObserver() = default;
};

// Steps through whole frames from Start, following each header's length.
// Where the chain breaks (a corrupt or foreign header) it resynchronises on
// the next confirmed frame; the bytes in between belong to no frame. A frame
// cut short by the end of the reader is not returned.
class TFrameWalker {
public:
  TFrameWalker(TBlockReader& Reader, int64_t Start, const TFrameHeader& Reference);

  // The next frame, or none at the end of the audio. Its bytes are held by
  // the reader, so Reader.Peek(Frame.Offset, length) does not read again.
  std::optional<TFrameSpan> Next();
  // Whether the next step along an unbroken chain needs no read, so the
  // bytes of the frames returned so far stay where the reader holds them.
  bool NextIsHeld() const;
  // From now on tells Observer of every frame Next returns, the next one
  // being frame Number.
  void Tell(TFrameObserver& Observer, int64_t Number);

private:
  std::optional<TFrameSpan> Step();

  TBlockReader& FReader;
  int64_t FNext;
  TFrameHeader FReference;
  TFrameObserver* FObserver = nullptr;
  int64_t FNumber = 0;  // of the next frame, for the observer
};

}  // namespace trimbrook
