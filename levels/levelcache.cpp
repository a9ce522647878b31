// TLevelCache: envelopes in files of their own, each with the identity of
// the file it was decoded from and a checksum over all of it.
//
// An entry, every number little-endian:
//   "TBLEVELS", format version (u32)
//   the file: path length (u32), path (UTF-8), size, modification time (ns), inode (u64 each)
//   samples per bin, sample rate, sample count (i64, i32, i64)
//   peak count, damage count (u64 each)
//   peaks (IEEE 754 single, as u32), damage (Start, End: i64 each)
//   checksum (u64): FNV-1a over the 8-byte words of all that comes before
// It is written and read in pieces, so that the envelope is never held
// twice in memory.
#include "levelcache.h"

#include "atomicfile.h"
#include "filename.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>

using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

namespace fs = std::filesystem;

constexpr char Magic[8] = {'T', 'B', 'L', 'E', 'V', 'E', 'L', 'S'};
constexpr uint32_t FormatVersion = 1;
constexpr char EntryExtension[] = ".levels";
// Files that a writer killed at the wrong moment may leave behind
// (engine/tempfile.h), removed once surely no one writes them any more.
constexpr char HiddenPrefix[] = ".tb";
constexpr auto HiddenLifetime = std::chrono::hours(24);
// No entry is larger: the levels of 500 hours in 1 ms bins.
constexpr uint64_t LargestEntry = uint64_t{1} << 30;

// What tells one state of a file from another.
struct TSourceKey {
  std::string Path;  // absolute, with symbolic links and "." and ".." resolved
  int64_t Size = 0;
  int64_t Modified = 0;  // nanoseconds
  uint64_t Inode = 0;
  bool operator==(const TSourceKey&) const = default;
};

std::optional<TSourceKey> KeyOf(const std::string& FileName)
{
  std::error_code Error;
  const fs::path Path = fs::weakly_canonical(fs::absolute(NativePath(FileName), Error), Error);
  if (Error)
    return std::nullopt;
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
    return std::nullopt;
  return TSourceKey{Utf8Name(Path), static_cast<int64_t>(Info.st_size),
                    static_cast<int64_t>(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec,
                    static_cast<uint64_t>(Info.st_ino)};
}

constexpr uint64_t FnvBasis = 0xcbf29ce484222325ULL;
constexpr uint64_t FnvPrime = 0x100000001b3ULL;

// FNV-1a over 8-byte words, and over the bytes one by one that make no
// whole word at the end: the same however the bytes come in.
class TChecksum {
public:
  void Add(const unsigned char* Bytes, size_t Count)
  {
    while (Count > 0 && (FCarried > 0 || Count < 8)) {
      FCarry[FCarried++] = *Bytes++;
      --Count;
      if (FCarried == 8)
        Word(FCarry);
    }
    for (; Count >= 8; Bytes += 8, Count -= 8)
      Word(Bytes);
    while (Count > 0) {
      FCarry[FCarried++] = *Bytes++;
      --Count;
    }
  }
  uint64_t Value() const
  {
    uint64_t Hash = FHash;
    for (size_t I = 0; I < FCarried; ++I)
      Hash = (Hash ^ FCarry[I]) * FnvPrime;
    return Hash;
  }

private:
  void Word(const unsigned char* Bytes)
  {
    uint64_t Value = 0;
    std::memcpy(&Value, Bytes, 8);
    FHash = (FHash ^ Value) * FnvPrime;
    FCarried = 0;
  }

  uint64_t FHash = FnvBasis;
  unsigned char FCarry[8] = {};
  size_t FCarried = 0;
};

// The entry's name: the path's hash, and the bin size.
std::string EntryName(const TSourceKey& Key, int64_t SamplesPerBin)
{
  TChecksum Hash;
  Hash.Add(reinterpret_cast<const unsigned char*>(Key.Path.data()), Key.Path.size());
  char Name[64];
  std::snprintf(Name, sizeof Name, "%016llx-%lld%s", static_cast<unsigned long long>(Hash.Value()),
                static_cast<long long>(SamplesPerBin), EntryExtension);
  return Name;
}

// The bytes of an entry in front of its peaks.
size_t HeadBytes(const TSourceKey& Key)
{
  return sizeof Magic + 4 + 4 + Key.Path.size() + 3 * 8 + 8 + 4 + 8 + 2 * 8;
}

size_t EntryBytes(const TSourceKey& Key, const TLevelEnvelope& Levels)
{
  return HeadBytes(Key) + 4 * Levels.Peak.size() + 16 * Levels.Damage.size() + 8;
}

// Writes an entry through a buffer of its own to Write, the checksum last.
class TEntryWriter {
public:
  explicit TEntryWriter(std::function<void(const unsigned char*, size_t)> Write) : FWrite(std::move(Write))
  {
    FBuffer.reserve(BufferBytes + 64);
  }
  void Bytes(const void* Data, size_t Count)
  {
    const auto* From = static_cast<const unsigned char*>(Data);
    FBuffer.insert(FBuffer.end(), From, From + Count);
    if (FBuffer.size() >= BufferBytes)
      Flush();
  }
  void U32(uint32_t Value) { Number(Value, 4); }
  void U64(uint64_t Value) { Number(Value, 8); }
  void I64(int64_t Value) { Number(static_cast<uint64_t>(Value), 8); }
  void Finish()
  {
    Flush();
    const uint64_t Sum = FChecksum.Value();
    Number(Sum, 8);
    FWrite(FBuffer.data(), FBuffer.size());
  }

private:
  static constexpr size_t BufferBytes = 64 * 1024;
  void Number(uint64_t Value, int Bytes)
  {
    unsigned char Data[8];
    for (int I = 0; I < Bytes; ++I)
      Data[I] = static_cast<unsigned char>(Value >> (8 * I));
    this->Bytes(Data, static_cast<size_t>(Bytes));
  }
  void Flush()
  {
    FChecksum.Add(FBuffer.data(), FBuffer.size());
    FWrite(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
  }

  std::function<void(const unsigned char*, size_t)> FWrite;
  std::vector<unsigned char> FBuffer;
  TChecksum FChecksum;
};

void WriteEntry(TEntryWriter& Entry, const TSourceKey& Key, const TLevelEnvelope& Levels)
{
  Entry.Bytes(Magic, sizeof Magic);
  Entry.U32(FormatVersion);
  Entry.U32(static_cast<uint32_t>(Key.Path.size()));
  Entry.Bytes(Key.Path.data(), Key.Path.size());
  Entry.I64(Key.Size);
  Entry.I64(Key.Modified);
  Entry.U64(Key.Inode);
  Entry.I64(Levels.SamplesPerBin);
  Entry.U32(static_cast<uint32_t>(Levels.SampleRate));
  Entry.I64(Levels.SampleCount);
  Entry.U64(Levels.Peak.size());
  Entry.U64(Levels.Damage.size());
  for (const float Peak : Levels.Peak)
    Entry.U32(std::bit_cast<uint32_t>(Peak));
  for (const TDamage& Damage : Levels.Damage) {
    Entry.I64(Damage.Start);
    Entry.I64(Damage.End);
  }
  Entry.Finish();
}

// Reads what TEntryWriter wrote, Left bytes in all; a read past them, or one
// that fails, leaves it failed.
class TEntryReader {
public:
  TEntryReader(std::istream& Stream, uint64_t Bytes) : FStream(Stream), FLeft(Bytes) {}
  bool Failed() const { return FFailed; }
  uint64_t Left() const { return FLeft; }
  bool Take(void* Data, size_t Count, bool Summed = true)
  {
    if (FFailed || Count > FLeft || !FStream.read(static_cast<char*>(Data), static_cast<std::streamsize>(Count)))
      return !(FFailed = true);
    FLeft -= Count;
    if (Summed)
      FChecksum.Add(static_cast<const unsigned char*>(Data), Count);
    return true;
  }
  uint64_t Number(int Bytes, bool Summed = true)
  {
    unsigned char Data[8] = {};
    if (!Take(Data, static_cast<size_t>(Bytes), Summed))
      return 0;
    uint64_t Value = 0;
    for (int I = Bytes - 1; I >= 0; --I)
      Value = Value << 8 | Data[I];
    return Value;
  }
  uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
  uint64_t U64() { return Number(8); }
  int64_t I64() { return static_cast<int64_t>(Number(8)); }
  // The checksum stored last agrees with the bytes before it.
  bool Whole() { return Number(8, false) == FChecksum.Value() && !FFailed && FLeft == 0; }

private:
  std::istream& FStream;
  uint64_t FLeft;
  bool FFailed = false;
  TChecksum FChecksum;
};

// The envelope an entry holds, if it is one of this file in these bins,
// whole and as DecodeLevels makes them.
std::optional<TLevelEnvelope> ReadEntry(const fs::path& Path, const TSourceKey& Key, int64_t SamplesPerBin)
{
  std::error_code Error;
  const uintmax_t Size = fs::file_size(Path, Error);
  if (Error || Size > LargestEntry)
    return std::nullopt;
  std::ifstream File(Path, std::ios::binary);
  TEntryReader Entry(File, Size);
  char Start[sizeof Magic];
  if (!Entry.Take(Start, sizeof Start) || std::memcmp(Start, Magic, sizeof Magic) != 0 || Entry.U32() != FormatVersion)
    return std::nullopt;
  TSourceKey Kept;
  const uint32_t PathBytes = Entry.U32();
  if (PathBytes > Entry.Left())
    return std::nullopt;
  Kept.Path.resize(PathBytes);
  Entry.Take(Kept.Path.data(), Kept.Path.size());
  Kept.Size = Entry.I64();
  Kept.Modified = Entry.I64();
  Kept.Inode = Entry.U64();
  TLevelEnvelope Levels;
  Levels.SamplesPerBin = Entry.I64();
  Levels.SampleRate = static_cast<int32_t>(Entry.U32());
  Levels.SampleCount = Entry.I64();
  const uint64_t Peaks = Entry.U64();
  const uint64_t Damages = Entry.U64();
  if (Entry.Failed() || !(Kept == Key) || Levels.SamplesPerBin != SamplesPerBin || Levels.SampleRate <= 0 ||
      Levels.SampleCount <= 0 ||
      Peaks != static_cast<uint64_t>((Levels.SampleCount + SamplesPerBin - 1) / SamplesPerBin) ||
      Entry.Left() != Peaks * 4 + Damages * 16 + 8)
    return std::nullopt;
  // The peaks straight into their place, then from little-endian.
  Levels.Peak.resize(Peaks);
  if (!Entry.Take(Levels.Peak.data(), Peaks * 4))
    return std::nullopt;
  for (float& Peak : Levels.Peak) {
    uint32_t Bits = 0;
    std::memcpy(&Bits, &Peak, 4);
    if constexpr (std::endian::native == std::endian::big)
      Bits = (Bits >> 24) | ((Bits >> 8) & 0xff00) | ((Bits << 8) & 0xff0000) | (Bits << 24);
    Peak = std::bit_cast<float>(Bits);
    if (!(Peak >= 0.0f && Peak <= 1.0f))
      return std::nullopt;
  }
  Levels.Damage.resize(Damages);
  int64_t Behind = 0;
  for (TDamage& Damage : Levels.Damage) {
    Damage.Start = Entry.I64();
    Damage.End = Entry.I64();
    if (Damage.Start < Behind || Damage.End < Damage.Start || Damage.End > Levels.SampleCount)
      return std::nullopt;
    Behind = Damage.Start;
  }
  if (!Entry.Whole())
    return std::nullopt;
  return Levels;
}

bool EndsWith(const std::string& Text, const std::string& End)
{
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// Removes the entries read or written longest ago until all of them take at
// most MaxBytes, and what writers that were killed left behind.
void Trim(const fs::path& Folder, int64_t MaxBytes)
{
  struct TEntry {
    fs::path Path;
    fs::file_time_type Used;
    uintmax_t Size;
  };
  std::vector<TEntry> Entries;
  uintmax_t Total = 0;
  const auto Now = fs::file_time_type::clock::now();
  std::error_code Error;
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder, Error)) {
    const std::string Name = Utf8Name(Item.path().filename());
    std::error_code ItemError;
    const auto Used = Item.last_write_time(ItemError);
    const uintmax_t Size = Item.file_size(ItemError);
    if (ItemError || !Item.is_regular_file(ItemError))
      continue;
    if (Name.rfind(HiddenPrefix, 0) == 0 && Now - Used > HiddenLifetime)
      fs::remove(Item.path(), ItemError);
    else if (EndsWith(Name, EntryExtension)) {
      Entries.push_back({Item.path(), Used, Size});
      Total += Size;
    }
  }
  std::sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) { return A.Used < B.Used; });
  for (const TEntry& Entry : Entries) {
    if (Total <= static_cast<uintmax_t>(MaxBytes))
      break;
    fs::remove(Entry.Path, Error);  // another program may have removed it first
    Total -= Entry.Size;
  }
}

// Keeps the levels; a folder that cannot take them is left as it is.
void Keep(const fs::path& Folder, int64_t MaxBytes, const TSourceKey& Key, const TLevelEnvelope& Levels)
{
  if (EntryBytes(Key, Levels) > static_cast<size_t>(MaxBytes))
    return;
  try {
    std::error_code Error;
    fs::create_directories(Folder, Error);
    trimbrook::TAtomicFile File(Utf8Name(Folder / EntryName(Key, Levels.SamplesPerBin)));
    TEntryWriter Entry([&](const unsigned char* Bytes, size_t Count) { File.Stream().WriteExact(Bytes, Count); });
    WriteEntry(Entry, Key, Levels);
    File.Commit(true);
    Trim(Folder, MaxBytes);
  } catch (const std::exception&) {
    // Not kept: the next time the file is decoded again.
  }
}

}  // namespace

TLevelCache::TLevelCache(std::string Folder, int64_t MaxBytes) : FFolder(std::move(Folder)), FMaxBytes(MaxBytes) {}

std::optional<TLevelEnvelope> TLevelCache::Find(const std::string& FileName, int64_t SamplesPerBin) const
{
  const std::optional<TSourceKey> Key = KeyOf(FileName);
  if (!Key || SamplesPerBin <= 0)
    return std::nullopt;
  const fs::path Path = NativePath(FFolder) / EntryName(*Key, SamplesPerBin);
  std::optional<TLevelEnvelope> Levels = ReadEntry(Path, *Key, SamplesPerBin);
  if (Levels) {
    // Read now: kept the longest when the cache is trimmed.
    std::error_code Error;
    fs::last_write_time(Path, fs::file_time_type::clock::now(), Error);
  }
  return Levels;
}

TLevelEnvelope TLevelCache::Levels(const std::string& FileName, int64_t SamplesPerBin, const std::atomic<bool>* Cancel,
                                   const std::function<void(const TLevelEnvelope&)>& Progress) const
{
  if (std::optional<TLevelEnvelope> Kept = Find(FileName, SamplesPerBin)) {
    if (Progress)
      Progress(*Kept);
    return std::move(*Kept);
  }
  const std::optional<TSourceKey> Before = KeyOf(FileName);
  TLevelEnvelope Levels = DecodeLevels(FileName, SamplesPerBin, Cancel, Progress);
  const bool Whole = !(Cancel && Cancel->load());
  if (Before && Whole && KeyOf(FileName) == Before)
    Keep(NativePath(FFolder), FMaxBytes, *Before, Levels);
  return Levels;
}
