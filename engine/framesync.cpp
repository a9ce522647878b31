#include "framesync.h"

#include <algorithm>
#include <cstring>

namespace trimbrook {

namespace {

// The longest stretch a frame check needs: a whole frame and the next header.
constexpr size_t FrameWithNextHeader = MaxFrameLength + FrameHeaderSize;
// How much the sync search scans per look at the reader. Far smaller than a
// block, so that stepping past a failed candidate finds the next window
// still held: the reader refills once per block, and the search stays linear
// in the bytes it passes over, even over long runs of 0xFF.
constexpr size_t ScanWindow = 4 * 1024;

}  // namespace

std::optional<TFrameHeader> ConfirmedFrameAt(TBlockReader& Reader, int64_t Offset, const TFrameHeader* Reference)
{
  const auto View = Reader.Peek(Offset, FrameWithNextHeader);
  if (View.size() < FrameHeaderSize)
    return std::nullopt;
  const auto Header = DecodeFrameHeader(View.data());
  if (!Header || (Reference && !Header->SameStream(*Reference)))
    return std::nullopt;
  if (Offset + Header->FrameLength == Reader.End())
    return Header;
  if (static_cast<size_t>(Header->FrameLength) + FrameHeaderSize > View.size())
    return std::nullopt;
  const auto Following = DecodeFrameHeader(View.data() + Header->FrameLength);
  if (!Following || !Following->SameStream(*Header))
    return std::nullopt;
  return Header;
}

namespace {

// Where in Bytes[0, Count) a frame header may begin: a 0xFF byte that begins
// a valid header. Within a run of 0xFF only the last byte can (a second byte
// of 0xFF names Layer I), so a long run costs one comparison a byte. Count
// when there is none.
size_t NextCandidate(const uint8_t* Bytes, size_t Count)
{
  size_t At = 0;
  while (At < Count) {
    const void* Hit = std::memchr(Bytes + At, 0xFF, Count - At);
    if (!Hit)
      return Count;
    At = static_cast<size_t>(static_cast<const uint8_t*>(Hit) - Bytes);
    while (At + 1 < Count && Bytes[At + 1] == 0xFF)
      ++At;
    if (DecodeFrameHeader(Bytes + At))
      return At;
    ++At;
  }
  return Count;
}

}  // namespace

std::optional<TFrameSpan> FindFrame(TBlockReader& Reader, int64_t From, const TFrameHeader* Reference, int64_t Until)
{
  int64_t Position = From;
  for (;;) {
    if (Position >= Until)
      return std::nullopt;
    const auto View = Reader.Peek(Position, ScanWindow);
    if (View.size() < FrameHeaderSize)
      return std::nullopt;
    // Only positions with room for a whole header are candidates.
    const size_t Candidates = std::min<size_t>(View.size() - (FrameHeaderSize - 1),
                                               static_cast<size_t>(std::min<int64_t>(Until - Position, INT32_MAX)));
    const size_t At = NextCandidate(View.data(), Candidates);
    Position += static_cast<int64_t>(At);
    if (At == Candidates)
      continue;
    // Confirming may read on, which leaves View behind.
    if (const auto Header = ConfirmedFrameAt(Reader, Position, Reference))
      return TFrameSpan{Position, *Header};
    ++Position;
  }
}

TFrameWalker::TFrameWalker(TBlockReader& Reader, int64_t Start, const TFrameHeader& Reference)
    : FReader(Reader), FNext(Start), FReference(Reference)
{
}

bool TFrameWalker::NextIsHeld() const
{
  return FReader.Holds(FNext, FrameWithNextHeader);
}

void TFrameWalker::Tell(TFrameObserver& Observer, int64_t Number)
{
  FObserver = &Observer;
  FNumber = Number;
}

std::optional<TFrameSpan> TFrameWalker::Next()
{
  auto Frame = Step();
  if (Frame && FObserver)
    FObserver->Saw(FNumber++, Frame->Offset);
  return Frame;
}

std::optional<TFrameSpan> TFrameWalker::Step()
{
  const auto View = FReader.Peek(FNext, FrameWithNextHeader);
  if (View.size() < FrameHeaderSize)
    return std::nullopt;
  auto Header = DecodeFrameHeader(View.data());
  if (Header && Header->SameStream(FReference) && static_cast<size_t>(Header->FrameLength) <= View.size()) {
    const TFrameSpan Frame{FNext, *Header};
    FNext = Frame.End();
    return Frame;
  }
  const auto Found = FindFrame(FReader, FNext + 1, &FReference);
  if (!Found)
    return std::nullopt;
  // Hold the found frame's bytes for the caller, as for a chained frame.
  FReader.Peek(Found->Offset, FrameWithNextHeader);
  FNext = Found->End();
  return Found;
}

}  // namespace trimbrook
