#include "signalcleanup.h"

#ifdef _WIN32

int RegisterTempFile(int, const char*) { return -1; }
void UnregisterTempFile(int) {}
TCleanupSignalsHeld::TCleanupSignalsHeld() {}
TCleanupSignalsHeld::~TCleanupSignalsHeld() {}

#else

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int Free = -1;
constexpr int Filling = -2;

// The handler may run at any moment in any thread, so a slot is published
// by storing its folder last, and read through lock-free atomics only.
struct TSlot {
  std::atomic<int> Folder{Free};
  char Name[64] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

TSlot Slots[64];

extern "C" void RemoveTempFilesAndDie(int Signal)
{
  const int SavedErrno = errno;
  for (TSlot& Slot : Slots) {
    const int Folder = Slot.Folder.load();
    if (Folder >= 0)
      ::unlinkat(Folder, Slot.Name, 0);
  }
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
    if (::sigaction(Signal, nullptr, &Current) != 0 || (Current.sa_flags & SA_SIGINFO) ||
        Current.sa_handler != SIG_DFL)
      continue;
    struct sigaction Cleanup = {};
    Cleanup.sa_handler = RemoveTempFilesAndDie;
    sigemptyset(&Cleanup.sa_mask);
    Cleanup.sa_flags = SA_RESTART;
    ::sigaction(Signal, &Cleanup, nullptr);
  }
}

} // namespace

int RegisterTempFile(int Folder, const char* Name)
{
  static std::once_flag Installed;
  std::call_once(Installed, InstallHandlers);
  if (Folder < 0 || std::strlen(Name) >= sizeof(TSlot::Name))
    return -1;
  for (int i = 0; i < static_cast<int>(std::size(Slots)); ++i) {
    int Expected = Free;
    if (!Slots[i].Folder.compare_exchange_strong(Expected, Filling))
      continue;
    std::strcpy(Slots[i].Name, Name);
    Slots[i].Folder.store(Folder);
    return i;
  }
  return -1;
}

void UnregisterTempFile(int Slot)
{
  if (Slot >= 0 && Slot < static_cast<int>(std::size(Slots)))
    Slots[Slot].Folder.store(Free);
}

TCleanupSignalsHeld::TCleanupSignalsHeld()
{
  sigset_t Held;
  sigemptyset(&Held);
  for (const int Signal : CleanupSignals)
    sigaddset(&Held, Signal);
  pthread_sigmask(SIG_BLOCK, &Held, &FSaved);
}

TCleanupSignalsHeld::~TCleanupSignalsHeld()
{
  pthread_sigmask(SIG_SETMASK, &FSaved, nullptr);
}

#endif
