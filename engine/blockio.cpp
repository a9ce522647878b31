#include "blockio.h"

#include <algorithm>

namespace trimbrook {

namespace {

// Pieces below this size are gathered; from it on a write goes straight out,
// since one more system call then costs less than copying the bytes.
constexpr size_t GatherLimit = 64 * 1024;
// How much is written before the system is told to start writing it to the
// disk: large enough for a few large disk writes, small enough that the disk
// starts early (a 24 MB cut then waited about 15 ms for its sync instead of 23).
constexpr int64_t WritebackStep = 4 << 20;

}  // namespace

// A small file needs no more than its own size.
TBlockReader::TBlockReader(TFileStream& Stream, int64_t End, size_t BlockSize)
    : FStream(Stream), FEnd(End),
      FBlockSize(static_cast<size_t>(std::clamp<int64_t>(End, 1, static_cast<int64_t>(BlockSize)))),
      FBlock(std::make_unique_for_overwrite<uint8_t[]>(FBlockSize))
{
}

size_t TBlockReader::Available(int64_t Offset, size_t Count) const
{
  return static_cast<size_t>(std::min<int64_t>(std::min(Count, FBlockSize), FEnd - Offset));
}

bool TBlockReader::Holds(int64_t Offset, size_t Count) const
{
  if (Offset < 0 || Offset >= FEnd)
    return true;
  return Offset >= FBlockStart &&
         Offset + static_cast<int64_t>(Available(Offset, Count)) <= FBlockStart + static_cast<int64_t>(FBlockLength);
}

std::span<const uint8_t> TBlockReader::Peek(int64_t Offset, size_t Count)
{
  if (Offset < 0 || Offset >= FEnd)
    return {};
  const size_t Wanted = Available(Offset, Count);
  if (!Holds(Offset, Count)) {
    // Refill from Offset: walks and copies move forward, so the block that
    // starts here serves the next mebibyte of requests.
    FBlockStart = Offset;
    FBlockLength = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(FBlockSize), FEnd - Offset));
    FStream.Seek(Offset);
    FStream.ReadExact(FBlock.get(), FBlockLength);
  }
  return {FBlock.get() + (Offset - FBlockStart), Wanted};
}

TBlockWriter::TBlockWriter(TFileStream& Stream) : FStream(Stream) {}

void TBlockWriter::Write(std::span<const uint8_t> Bytes)
{
  if (FBuffer.size() + Bytes.size() > GatherLimit)
    Flush();
  if (Bytes.size() >= GatherLimit) {
    FStream.WriteExact(Bytes.data(), Bytes.size());
    WroteOut(Bytes.size());
    return;
  }
  FBuffer.insert(FBuffer.end(), Bytes.begin(), Bytes.end());
}

void TBlockWriter::Flush()
{
  if (FBuffer.empty())
    return;
  FStream.WriteExact(FBuffer.data(), FBuffer.size());
  WroteOut(FBuffer.size());
  FBuffer.clear();
}

void TBlockWriter::WroteOut(size_t Count)
{
  FFlushed += static_cast<int64_t>(Count);
  if (FFlushed - FWritebackFrom >= WritebackStep) {
    FStream.StartWriteback(FWritebackFrom);
    FWritebackFrom = FFlushed;
  }
}

void CopyBytes(TFileStream& Source, int64_t Offset, int64_t Length, TBlockWriter& Writer)
{
  std::vector<uint8_t> Block(static_cast<size_t>(std::min<int64_t>(Length, DefaultBlockSize)));
  Source.Seek(Offset);
  while (Length > 0) {
    const size_t Count = static_cast<size_t>(std::min<int64_t>(Length, static_cast<int64_t>(Block.size())));
    Source.ReadExact(Block.data(), Count);
    Writer.Write({Block.data(), Count});
    Length -= static_cast<int64_t>(Count);
  }
}

}  // namespace trimbrook
