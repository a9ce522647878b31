// Exact levels kept on disk, so that a file opened again shows its exact
// overview at once instead of after a full decoding.
//
//   #include "levelcache.h"
//
//   const TLevelCache Cache(Folder);          // the windows: WindowLevelCache() (ui/WindowLevels.h)
//   const int64_t Bin = SampleRate / 100;     // 10 ms bins, as the windows' overviews have them
//
//   // On the window's thread, at once (a few milliseconds for an hour):
//   if (std::optional<TLevelEnvelope> Kept = Cache.Find("album.mp3", Bin))
//     Show(*Kept);
//
//   // On a thread of its own: the kept levels, or DecodeLevels' (on every
//   // core) with the same Cancel and Progress, kept for the next time.
//   TLevelEnvelope Levels = Cache.Levels("album.mp3", Bin, &Cancel, Progress);
//
// What it keeps, and when it is kept:
// - One entry per file and bin size, a file of its own in Folder (made when
//   first needed), named after the file's path. It holds the path, size,
//   modification time and inode the file had when it was decoded: a file
//   that has changed in any of these since is decoded again, and its entry
//   replaced. (Two windows that are to share entries ask for the same bin.)
// - An entry is written only for a decoding that ran to the end, of a file
//   that did not change while it was decoded. It is written whole under a
//   name of its own and then given the entry's name in one step, on the
//   disk before the step (engine/atomicfile.h): no one ever reads half an
//   entry, whatever happens meanwhile. Two programs that keep levels in the
//   same folder at once each read whole entries; the last one written wins.
// - An entry that is not one (cut short, changed by hand, written by
//   another version of the program, of another file whose path has the
//   same short name) is passed over as if it were not there, and replaced
//   by the next decoding of the file.
// - All entries together take at most MaxBytes: once more are kept, those
//   read or written longest ago are removed, down to the bound.
// - The cache only saves time: where its folder cannot be made, read or
//   written, Levels decodes as DecodeLevels does, and says nothing of it.
//
// Standard C++ and POSIX (the inode); file names are UTF-8 (engine/filename.h).
#pragma once

#include "audiolevels.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TLevelCache {
public:
  // Room for the levels of some 180 hours of audio in 10 ms bins.
  static constexpr int64_t DefaultMaxBytes = int64_t{256} << 20;

  explicit TLevelCache(std::string Folder, int64_t MaxBytes = DefaultMaxBytes);

  const std::string& Folder() const { return FFolder; }

  // The levels kept of FileName as it is now, in bins of SamplesPerBin; none
  // when there are none (or none that can be read).
  std::optional<TLevelEnvelope> Find(const std::string& FileName, int64_t SamplesPerBin) const;

  // The levels kept of FileName, or the ones DecodeLevels gives (and then
  // keeps). Progress and Cancel as DecodeLevels takes them: for kept levels,
  // Progress hears of them once. Throws what DecodeLevels throws.
  TLevelEnvelope Levels(const std::string& FileName, int64_t SamplesPerBin, const std::atomic<bool>* Cancel = nullptr,
                        const std::function<void(const TLevelEnvelope&)>& Progress = {}) const;

private:
  std::string FFolder;
  int64_t FMaxBytes;
};
