// Large-block reading and writing over a TFileStream, so that walking and
// copying frames costs a few system calls per mebibyte, not one per frame,
// with memory that does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "filestream.h"

namespace trimbrook {

// Small enough that a block just read is still in the processor's cache
// while its frames are checked, its music CRC taken and it is written out
// (with a mebibyte, those passes read main memory again), large enough that
// system calls stay few and the file system gets the copy in large writes
// (with 128 KiB, the final sync took longer).
constexpr size_t DefaultBlockSize = size_t{256} << 10;

// Reads the byte range [0, End) of a stream through one block buffer.
class TBlockReader {
public:
  TBlockReader(TFileStream& Stream, int64_t End, size_t BlockSize = DefaultBlockSize);
  TBlockReader(const TBlockReader&) = delete;
  TBlockReader& operator=(const TBlockReader&) = delete;

  // Up to Count bytes from Offset; fewer only where End comes first, none at
  // or past End. Count must not exceed the block size. The bytes stay valid
  // until the next call.
  std::span<const uint8_t> Peek(int64_t Offset, size_t Count);
  // Whether Peek(Offset, Count) would be served without reading, so that
  // the bytes of earlier peeks stay valid.
  bool Holds(int64_t Offset, size_t Count) const;
  int64_t End() const { return FEnd; }
  TFileStream& Stream() { return FStream; }

private:
  size_t Available(int64_t Offset, size_t Count) const;

  TFileStream& FStream;
  int64_t FEnd;
  size_t FBlockSize;
  std::unique_ptr<uint8_t[]> FBlock;  // not zeroed first: every byte used is read
  int64_t FBlockStart = 0;
  size_t FBlockLength = 0;
};

// Writes in few system calls without copying much: small pieces (tags,
// built frames) are gathered in a buffer, large ones (runs of frames still
// in the reader's block) go to the file straight from where they are. Every
// few mebibytes it has the system start writing them to the disk, so that
// the disk works while the copy goes on (the stream starts empty).
class TBlockWriter {
public:
  explicit TBlockWriter(TFileStream& Stream);

  void Write(std::span<const uint8_t> Bytes);
  void Flush();
  // Bytes written so far, the buffered ones included.
  int64_t Position() const { return FFlushed + static_cast<int64_t>(FBuffer.size()); }

private:
  void WroteOut(size_t Count);

  TFileStream& FStream;
  std::vector<uint8_t> FBuffer;
  int64_t FFlushed = 0;
  int64_t FWritebackFrom = 0;  // the bytes before went to the disk's queue already
};

// Copies the source bytes [Offset, Offset + Length) to Writer in blocks.
void CopyBytes(TFileStream& Source, int64_t Offset, int64_t Length, TBlockWriter& Writer);

}  // namespace trimbrook
