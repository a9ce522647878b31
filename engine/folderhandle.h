// A folder that files are written in and named in, held open while they
// are: names are looked up, given and taken back in it, so that a file
// never lands somewhere else when the folder's path changes meanwhile, and
// the folder itself can be locked and synced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trimbrook {

// What holds a name in the folder; a symbolic link is not followed.
struct TFolderEntry {
  enum class TKind { RegularFile, SymbolicLink, Other } Kind = TKind::Other;
  int Permissions = 0;  // the permission bits (0777)
  uint64_t Device = 0, Inode = 0;
};

class TFolderHandle {
public:
  // Opens the folder Path ("" for the current one). Throws
  // 'Cannot create file "<ShownName>". <reason>'.
  TFolderHandle(const std::string& Path, const std::string& ShownName);
  ~TFolderHandle();
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  const std::string& Path() const { return FPath; }
  // The path of Name in the folder, for messages.
  std::string PathOf(const std::string& Name) const;
  int Handle() const { return FHandle; }  // POSIX; -1 elsewhere

  std::optional<TFolderEntry> Entry(const std::string& Name) const;
  // Each returns false with the system's error set; a rename never
  // replaces a name that is taken.
  bool Rename(const std::string& From, const std::string& To) const;
  // Swaps what the two names hold in one step, where the system and the
  // file system can.
  enum class TExchange { Done, Unsupported, Failed };
  TExchange Exchange(const std::string& First, const std::string& Second) const;
  bool Remove(const std::string& Name) const;
  // Whether the last of these that failed, failed because the name it was
  // to give was taken.
  static bool NameWasTaken();

  // Waits until no other program that locks the folder this way is naming
  // files in it, and keeps them waiting until Unlock. A folder that cannot
  // be locked (one we may write but not list, or a network file system
  // without locks) is used unlocked.
  void Lock();
  void Unlock();
  // Puts the folder's entries on the disk. Throws
  // 'Cannot sync folder "<Path>". <reason>'; a file system that says it
  // cannot sync a folder at all is taken at its word.
  void Sync() const;

private:
  std::string FPath;
#ifdef _WIN32
  void* FFolder = nullptr;  // held for its identity, and so that its path cannot move
  void* FLock = nullptr;    // the folder's mutex while locked
  uint64_t FVolume = 0, FIndex = 0;
#endif
  int FHandle = -1;
  bool FListable = false;  // opened for reading: it can be locked and synced
  bool FLocked = false;
};

}  // namespace trimbrook
