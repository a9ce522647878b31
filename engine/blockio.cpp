#include "blockio.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace trimbrook {

namespace {

// Pieces below this size are gathered; from it on a write goes straight out,
// since one more system call then costs less than copying the bytes.
constexpr size_t GatherLimit = 64 * 1024;
// How much is written before the system is told to start writing it to the
// disk: large enough for a few large disk writes, small enough that the disk
// starts early (a 24 MB cut then waited about 15 ms for its sync instead of 23).
constexpr int64_t WritebackStep = 4 << 20;

// -1: not yet read from the environment.
std::atomic<int> KernelCopy{-1};

#ifndef _WIN32

// The whole of [0, End) read-only, or null where the system refuses (a
// 32-bit address space too small for the file, a file system without
// mappings). Pages are read in as they are touched, ahead of a forward walk.
const uint8_t* MapFile(TFileStream& Stream, int64_t End)
{
  if (!KernelCopyEnabled() || End <= 0 || static_cast<uint64_t>(End) > SIZE_MAX)
    return nullptr;
  void* Mapping = ::mmap(nullptr, static_cast<size_t>(End), PROT_READ, MAP_SHARED, Stream.Handle(), 0);
  if (Mapping == MAP_FAILED)
    return nullptr;
  ::madvise(Mapping, static_cast<size_t>(End), MADV_SEQUENTIAL);
  return static_cast<const uint8_t*>(Mapping);
}

void Unmap(const uint8_t* Mapping, int64_t End)
{
  if (Mapping)
    ::munmap(const_cast<uint8_t*>(Mapping), static_cast<size_t>(End));
}

// Refusals that mean "not between these files": the caller copies instead.
bool KernelRefuses(int Error)
{
  return Error == EXDEV || Error == ENOSYS || Error == EOPNOTSUPP || Error == EINVAL;
}

#else

const uint8_t* MapFile(TFileStream&, int64_t) { return nullptr; }
void Unmap(const uint8_t*, int64_t) {}

#endif

} // namespace

void SetKernelCopyEnabled(bool Enabled)
{
  KernelCopy.store(Enabled ? 1 : 0);
}

bool KernelCopyEnabled()
{
  if (KernelCopy.load() < 0) {
    const char* On = std::getenv("TRIMBROOK_KERNEL_COPY");
    KernelCopy.store(On && *On && std::string(On) != "0" ? 1 : 0);
  }
  return KernelCopy.load() == 1;
}

// A small file needs no more than its own size.
TBlockReader::TBlockReader(TFileStream& Stream, int64_t End, size_t BlockSize)
    : FStream(Stream), FEnd(End),
      FBlockSize(static_cast<size_t>(std::clamp<int64_t>(End, 1, static_cast<int64_t>(BlockSize)))),
      FMapping(MapFile(Stream, End))
{
  if (!FMapping)
    FBlock = std::make_unique_for_overwrite<uint8_t[]>(FBlockSize);
}

TBlockReader::~TBlockReader()
{
  Unmap(FMapping, FEnd);
}

size_t TBlockReader::Available(int64_t Offset, size_t Count) const
{
  return static_cast<size_t>(std::min<int64_t>(std::min(Count, FBlockSize), FEnd - Offset));
}

bool TBlockReader::Holds(int64_t Offset, size_t Count) const
{
  if (FMapping || Offset < 0 || Offset >= FEnd)
    return true;
  return Offset >= FBlockStart &&
         Offset + static_cast<int64_t>(Available(Offset, Count)) <= FBlockStart + static_cast<int64_t>(FBlockLength);
}

std::span<const uint8_t> TBlockReader::Peek(int64_t Offset, size_t Count)
{
  if (Offset < 0 || Offset >= FEnd)
    return {};
  const size_t Wanted = Available(Offset, Count);
  if (FMapping)
    return {FMapping + Offset, Wanted};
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

#ifndef _WIN32

size_t TBlockWriter::CopyFrom(TFileStream& Source, int64_t Offset, size_t Count)
{
  if (!FKernelCopies || !KernelCopyEnabled())
    return 0;
  Flush();
  size_t Done = 0;
  while (Done < Count) {
    off_t From = static_cast<off_t>(Offset) + static_cast<off_t>(Done);
    // The target's own position moves on, as with a write.
    const ssize_t Copied = ::copy_file_range(Source.Handle(), &From, FStream.Handle(), nullptr, Count - Done, 0);
    if (Copied < 0 && errno == EINTR)
      continue;
    if (Copied < 0 && KernelRefuses(errno)) {
      FKernelCopies = false;
      break;
    }
    if (Copied == 0)  // the source ended early: it changed under us
      throw Source.EndFailure(From);
    if (Copied < 0)
      throw FStream.WriteFailure();
    Done += static_cast<size_t>(Copied);
  }
  WroteOut(Done);
  return Done;
}

#else

size_t TBlockWriter::CopyFrom(TFileStream&, int64_t, size_t)
{
  return 0;
}

#endif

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

} // namespace trimbrook
