#include "signalcleanup.h"

#ifdef _WIN32

namespace trimbrook {

void RemoveTempFilesOnSignals() {}
int RegisterTempFile(int, const char*)
{
  return -1;
}
void UnregisterTempFile(int) {}
int RegisterTempFolder(const char*)
{
  return -1;
}
void UnregisterTempFolder(int) {}
TCleanupSignalsHeld::TCleanupSignalsHeld() {}
TCleanupSignalsHeld::~TCleanupSignalsHeld() {}
int TakePendingCleanupSignal()
{
  return 0;
}

}  // namespace trimbrook

#else

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace trimbrook {

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int Free = -1;

// The signals whose handler is the cleanup's, as a set of bits (1 << signal).
std::atomic<uint64_t> Handled{0};

// Holds alive in any thread. A hold blocks the signals in its own thread
// only; in a program of many threads the system hands a signal to another
// one, whose handler must then leave the files alone as well: it puts the
// signal aside for the holding thread to take (TakePendingCleanupSignal),
// or for the last hold to deliver as it ends.
std::atomic<int> HoldsAlive{0};
std::atomic<int> SignalPutAside{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The handler may run at any moment, so a slot is published by storing its
// folder last, and the handler reads through lock-free atomics only.
struct TSlot {
  std::atomic<int> Folder{Free};
  char Name[256] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TSlot*>::is_always_lock_free);

// Slots come in chunks that double in size, made as they are needed and
// never freed: a split may hold thousands of files at once, and the handler
// must never see memory go away under it.
constexpr int FirstChunkSize = 64;
constexpr int ChunkCount = 24;
std::atomic<TSlot*> Chunks[ChunkCount];
std::mutex Registering;  // registrations, never the handler
int FirstMaybeFree = 0;  // under Registering

int ChunkSize(int Chunk)
{
  return FirstChunkSize << Chunk;
}

// The slot with number Slot, or nullptr when its chunk is not made.
TSlot* SlotAt(int Slot)
{
  for (int Chunk = 0; Chunk < ChunkCount; ++Chunk) {
    if (Slot < ChunkSize(Chunk)) {
      TSlot* Slots = Chunks[Chunk].load();
      return Slots ? Slots + Slot : nullptr;
    }
    Slot -= ChunkSize(Chunk);
  }
  return nullptr;
}

// Created folders, newest last; like a file's slot, published last.
struct TFolderSlot {
  std::atomic<bool> Used{false};
  char Path[4096] = {};
};
TFolderSlot Folders[16];

extern "C" void RemoveTempFilesAndDie(int Signal)
{
  if (HoldsAlive.load() > 0) {
    SignalPutAside.store(Signal);
    return;
  }
  const int SavedErrno = errno;
  for (int Chunk = 0; Chunk < ChunkCount; ++Chunk) {
    TSlot* Slots = Chunks[Chunk].load();
    for (int i = 0; Slots && i < ChunkSize(Chunk); ++i)
      if (const int Folder = Slots[i].Folder.load(); Folder >= 0)
        ::unlinkat(Folder, Slots[i].Name, 0);
  }
  for (int i = static_cast<int>(std::size(Folders)) - 1; i >= 0; --i)
    if (Folders[i].Used.load())
      ::rmdir(Folders[i].Path);
  struct sigaction Default = {};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  ::sigaction(Signal, &Default, nullptr);
  // Still blocked while the handler runs: delivered, with its default
  // action, as soon as the handler returns.
  ::raise(Signal);
  errno = SavedErrno;
}

void InstallHandlers()
{
  for (const int Signal : CleanupSignals) {
    struct sigaction Current = {};
    if (::sigaction(Signal, nullptr, &Current) != 0 || (Current.sa_flags & SA_SIGINFO) || Current.sa_handler != SIG_DFL)
      continue;
    struct sigaction Cleanup = {};
    Cleanup.sa_handler = RemoveTempFilesAndDie;
    sigemptyset(&Cleanup.sa_mask);
    Cleanup.sa_flags = SA_RESTART;
    if (::sigaction(Signal, &Cleanup, nullptr) == 0)
      Handled.fetch_or(uint64_t{1} << Signal);
  }
}

bool IsHandled(int Signal)
{
  return (Handled.load() >> Signal) & 1;
}

// A free slot, its chunk made if need be; -1 when memory runs out.
int TakeFreeSlot()
{
  int Base = 0;
  for (int Chunk = 0; Chunk < ChunkCount; Base += ChunkSize(Chunk), ++Chunk) {
    if (FirstMaybeFree >= Base + ChunkSize(Chunk))
      continue;
    TSlot* Slots = Chunks[Chunk].load();
    if (!Slots) {
      Slots = new (std::nothrow) TSlot[static_cast<size_t>(ChunkSize(Chunk))];
      if (!Slots)
        return -1;
      Chunks[Chunk].store(Slots);
    }
    for (int i = std::max(0, FirstMaybeFree - Base); i < ChunkSize(Chunk); ++i)
      if (Slots[i].Folder.load() == Free) {
        FirstMaybeFree = Base + i + 1;
        return Base + i;
      }
  }
  return -1;
}

}  // namespace

void RemoveTempFilesOnSignals()
{
  static std::once_flag Installed;
  std::call_once(Installed, InstallHandlers);
}

int RegisterTempFile(int Folder, const char* Name)
{
  if (Folder < 0 || std::strlen(Name) >= sizeof(TSlot::Name))
    return -1;
  const std::lock_guard Lock(Registering);
  const int Slot = TakeFreeSlot();
  if (Slot < 0)
    return -1;
  TSlot* Taken = SlotAt(Slot);
  std::strcpy(Taken->Name, Name);
  Taken->Folder.store(Folder);
  return Slot;
}

void UnregisterTempFile(int Slot)
{
  if (Slot < 0)
    return;
  const std::lock_guard Lock(Registering);
  if (TSlot* Taken = SlotAt(Slot)) {
    Taken->Folder.store(Free);
    FirstMaybeFree = std::min(FirstMaybeFree, Slot);
  }
}

int RegisterTempFolder(const char* Path)
{
  if (std::strlen(Path) >= sizeof(TFolderSlot::Path))
    return -1;
  const std::lock_guard Lock(Registering);
  for (int i = 0; i < static_cast<int>(std::size(Folders)); ++i) {
    if (Folders[i].Used.load())
      continue;
    std::strcpy(Folders[i].Path, Path);
    Folders[i].Used.store(true);
    return i;
  }
  return -1;
}

void UnregisterTempFolder(int Slot)
{
  if (Slot >= 0 && Slot < static_cast<int>(std::size(Folders)))
    Folders[Slot].Used.store(false);
}

TCleanupSignalsHeld::TCleanupSignalsHeld()
{
  sigset_t Held;
  sigemptyset(&Held);
  for (const int Signal : CleanupSignals)
    sigaddset(&Held, Signal);
  HoldsAlive.fetch_add(1);
  pthread_sigmask(SIG_BLOCK, &Held, &FSaved);
}

TCleanupSignalsHeld::~TCleanupSignalsHeld()
{
  pthread_sigmask(SIG_SETMASK, &FSaved, nullptr);
  if (HoldsAlive.fetch_sub(1) == 1)
    if (const int Signal = SignalPutAside.exchange(0))
      ::raise(Signal);  // handled in this thread, now that nothing is held
}

int TakePendingCleanupSignal()
{
  if (const int Signal = SignalPutAside.exchange(0))
    return Signal;
  sigset_t Pending;
  if (sigpending(&Pending) != 0)
    return 0;
  for (const int Signal : CleanupSignals) {
    if (!IsHandled(Signal) || !sigismember(&Pending, Signal))
      continue;
    sigset_t One;
    sigemptyset(&One);
    sigaddset(&One, Signal);
    const timespec Now = {0, 0};
    if (sigtimedwait(&One, nullptr, &Now) == Signal)
      return Signal;
  }
  return 0;
}

}  // namespace trimbrook

#endif
