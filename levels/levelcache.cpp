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
#include <iterator>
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

uint64_t Fnv1a(const unsigned char* Bytes, size_t Count)
{
  uint64_t Hash = 0xcbf29ce484222325ULL;
  size_t I = 0;
  for (; I + 8 <= Count; I += 8) {
    uint64_t Word = 0;
    std::memcpy(&Word, Bytes + I, 8);
    Hash = (Hash ^ Word) * 0x100000001b3ULL;
  }
  for (; I < Count; ++I)
    Hash = (Hash ^ Bytes[I]) * 0x100000001b3ULL;
  return Hash;
}

// The entry's name: the path's hash, and the bin size.
std::string EntryName(const TSourceKey& Key, int64_t SamplesPerBin)
{
  const uint64_t Hash = Fnv1a(reinterpret_cast<const unsigned char*>(Key.Path.data()), Key.Path.size());
  char Name[64];
  std::snprintf(Name, sizeof Name, "%016llx-%lld%s", static_cast<unsigned long long>(Hash),
                static_cast<long long>(SamplesPerBin), EntryExtension);
  return Name;
}

class TWriter {
public:
  void Bytes(const void* Data, size_t Count)
  {
    const auto* From = static_cast<const unsigned char*>(Data);
    FBytes.insert(FBytes.end(), From, From + Count);
  }
  void U32(uint32_t Value)
  {
    for (int I = 0; I < 4; ++I)
      FBytes.push_back(static_cast<unsigned char>(Value >> (8 * I)));
  }
  void U64(uint64_t Value)
  {
    for (int I = 0; I < 8; ++I)
      FBytes.push_back(static_cast<unsigned char>(Value >> (8 * I)));
  }
  void I64(int64_t Value) { U64(static_cast<uint64_t>(Value)); }
  std::vector<unsigned char> Finish()
  {
    U64(Fnv1a(FBytes.data(), FBytes.size()));
    return std::move(FBytes);
  }

private:
  std::vector<unsigned char> FBytes;
};

// Reads what TWriter wrote; a read past the end leaves it failed.
class TReader {
public:
  explicit TReader(const std::vector<unsigned char>& Bytes) : FBytes(Bytes) {}
  bool Failed() const { return FFailed; }
  size_t Left() const { return FBytes.size() - FAt; }
  bool Take(void* Data, size_t Count)
  {
    if (FFailed || Count > Left())
      return !(FFailed = true);
    std::memcpy(Data, FBytes.data() + FAt, Count);
    FAt += Count;
    return true;
  }
  uint64_t U(int Bytes)
  {
    unsigned char Data[8] = {};
    if (!Take(Data, static_cast<size_t>(Bytes)))
      return 0;
    uint64_t Value = 0;
    for (int I = Bytes - 1; I >= 0; --I)
      Value = Value << 8 | Data[I];
    return Value;
  }
  uint32_t U32() { return static_cast<uint32_t>(U(4)); }
  uint64_t U64() { return U(8); }
  int64_t I64() { return static_cast<int64_t>(U(8)); }

private:
  const std::vector<unsigned char>& FBytes;
  size_t FAt = 0;
  bool FFailed = false;
};

std::vector<unsigned char> Encode(const TSourceKey& Key, const TLevelEnvelope& Levels)
{
  TWriter Entry;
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
  return Entry.Finish();
}

// The envelope an entry holds, if it is one of this file in these bins,
// whole and as DecodeLevels makes them.
std::optional<TLevelEnvelope> Decode(const std::vector<unsigned char>& Bytes, const TSourceKey& Key,
                                     int64_t SamplesPerBin)
{
  if (Bytes.size() < sizeof(uint64_t))
    return std::nullopt;
  const size_t Body = Bytes.size() - sizeof(uint64_t);
  uint64_t Checksum = 0;
  for (size_t I = Bytes.size(); I > Body; --I)
    Checksum = Checksum << 8 | Bytes[I - 1];
  if (Checksum != Fnv1a(Bytes.data(), Body))
    return std::nullopt;

  TReader Entry(Bytes);
  char Start[sizeof Magic];
  if (!Entry.Take(Start, sizeof Start) || std::memcmp(Start, Magic, sizeof Magic) != 0 || Entry.U32() != FormatVersion)
    return std::nullopt;
  TSourceKey Kept;
  Kept.Path.resize(std::min<size_t>(Entry.U32(), Entry.Left()));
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
      Entry.Left() != Peaks * 4 + Damages * 16 + sizeof(uint64_t))
    return std::nullopt;
  Levels.Peak.resize(Peaks);
  for (float& Peak : Levels.Peak) {
    Peak = std::bit_cast<float>(Entry.U32());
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
  return Levels;
}

std::optional<std::vector<unsigned char>> ReadEntry(const fs::path& Path)
{
  std::error_code Error;
  const uintmax_t Size = fs::file_size(Path, Error);
  if (Error || Size > LargestEntry)
    return std::nullopt;
  std::ifstream File(Path, std::ios::binary);
  std::vector<unsigned char> Bytes(static_cast<size_t>(Size));
  if (!File.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size())) ||
      File.peek() != std::ifstream::traits_type::eof())
    return std::nullopt;
  return Bytes;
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
  const std::vector<unsigned char> Bytes = Encode(Key, Levels);
  if (Bytes.size() > static_cast<size_t>(MaxBytes))
    return;
  try {
    std::error_code Error;
    fs::create_directories(Folder, Error);
    trimbrook::TAtomicFile Entry(Utf8Name(Folder / EntryName(Key, Levels.SamplesPerBin)));
    Entry.Stream().WriteExact(Bytes.data(), Bytes.size());
    Entry.Commit(true);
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
  const std::optional<std::vector<unsigned char>> Bytes = ReadEntry(Path);
  if (!Bytes)
    return std::nullopt;
  std::optional<TLevelEnvelope> Levels = Decode(*Bytes, *Key, SamplesPerBin);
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
