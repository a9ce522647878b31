#include "blockio.h"

#include <algorithm>

namespace {

// Up to this much the writer's block grows with what is written.
constexpr size_t SmallWrites = 64 * 1024;

} // namespace

// A small file needs no more than its own size.
TBlockReader::TBlockReader(TFileStream& Stream, int64_t End, size_t BlockSize)
    : FStream(Stream), FEnd(End),
      FBlockSize(static_cast<size_t>(std::clamp<int64_t>(End, 1, static_cast<int64_t>(BlockSize)))),
      FBlock(std::make_unique_for_overwrite<uint8_t[]>(FBlockSize))
{
}

std::span<const uint8_t> TBlockReader::Peek(int64_t Offset, size_t Count)
{
  if (Offset < 0 || Offset >= FEnd)
    return {};
  const size_t Wanted = static_cast<size_t>(std::min<int64_t>(std::min(Count, FBlockSize), FEnd - Offset));
  const bool Held = Offset >= FBlockStart && Offset + static_cast<int64_t>(Wanted) <= FBlockStart + static_cast<int64_t>(FBlockLength);
  if (!Held) {
    // Refill from Offset: walks and copies move forward, so the block that
    // starts here serves the next mebibyte of requests.
    FBlockStart = Offset;
    FBlockLength = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(FBlockSize), FEnd - Offset));
    FStream.Seek(Offset);
    FStream.ReadExact(FBlock.get(), FBlockLength);
  }
  return {FBlock.get() + (Offset - FBlockStart), Wanted};
}

TBlockWriter::TBlockWriter(TFileStream& Stream, size_t BlockSize) : FStream(Stream), FBlockSize(BlockSize) {}

void TBlockWriter::Write(std::span<const uint8_t> Bytes)
{
  // A short segment keeps a small block; a long one takes the whole block at
  // once instead of growing it step by step.
  if (FBlock.size() + Bytes.size() > FBlock.capacity() && FBlock.size() + Bytes.size() > SmallWrites)
    FBlock.reserve(FBlockSize);
  while (!Bytes.empty()) {
    const size_t Room = FBlockSize - FBlock.size();
    const size_t Taken = std::min(Room, Bytes.size());
    FBlock.insert(FBlock.end(), Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Taken));
    Bytes = Bytes.subspan(Taken);
    if (FBlock.size() == FBlockSize)
      Flush();
  }
}

void TBlockWriter::Flush()
{
  if (FBlock.empty())
    return;
  FStream.WriteExact(FBlock.data(), FBlock.size());
  FFlushed += static_cast<int64_t>(FBlock.size());
  FBlock.clear();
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
