// Large-block reading and writing over a TFileStream, so that walking and
// copying frames costs a few system calls per mebibyte, not one per frame,
// with memory that does not grow with the file.
//
// Optionally (Linux) the reader maps the source instead, so that walking
// frames and taking the music CRC read the page cache without copying it,
// and runs of frames go to the target through the kernel (copy_file_range),
// never through the program's memory; where either is refused the block
// reads and writes serve. It is off by default, since it costs more than it
// saves: the walk and the CRC then read memory that the caches and
// prefetchers serve worse than a block just read (twice the CPU time of a
// CBR cut, four times a VBR cut's; see bench/results.md), and a source cut
// short by another program while mapped would end the program with SIGBUS
// instead of a read error.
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
  ~TBlockReader();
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
  // Whether the bytes come from a mapping of the file, so that copying them
  // through the kernel saves copying them through this program.
  bool Mapped() const { return FMapping != nullptr; }
  TFileStream& Stream() { return FStream; }

private:
  size_t Available(int64_t Offset, size_t Count) const;

  TFileStream& FStream;
  int64_t FEnd;
  size_t FBlockSize;
  const uint8_t* FMapping = nullptr;  // of bytes [0, End)
  std::unique_ptr<uint8_t[]> FBlock;  // without a mapping; not zeroed first: every byte used is read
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
  // Has the kernel copy up to Count bytes of Source from Offset on; returns
  // how many it copied, which falls short where the kernel or the file
  // systems refuse, so the caller writes the rest itself. Throws "Stream
  // write error" when the copy fails otherwise.
  size_t CopyFrom(TFileStream& Source, int64_t Offset, size_t Count);
  void Flush();
  // Bytes written so far, the buffered ones included.
  int64_t Position() const { return FFlushed + static_cast<int64_t>(FBuffer.size()); }

private:
  void WroteOut(size_t Count);

  TFileStream& FStream;
  std::vector<uint8_t> FBuffer;
  int64_t FFlushed = 0;
  int64_t FWritebackFrom = 0;  // the bytes before went to the disk's queue already
  bool FKernelCopies = true;   // until the kernel refuses once
};

// Copies the source bytes [Offset, Offset + Length) to Writer in blocks.
void CopyBytes(TFileStream& Source, int64_t Offset, int64_t Length, TBlockWriter& Writer);

// Whether readers map files and writers copy through the kernel. Off by
// default, on with TRIMBROOK_KERNEL_COPY=1 in the environment (for the
// benchmark); tests switch it to compare both ways.
void SetKernelCopyEnabled(bool Enabled);
bool KernelCopyEnabled();

} // namespace trimbrook
