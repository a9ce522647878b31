// Temporary files that a terminating signal must not leave behind: SIGINT
// (Ctrl+C), SIGTERM, SIGHUP and SIGXFSZ (a file size limit) remove the
// registered files and then end the program as the signal would have.
// Signals that the program ignores or handles itself are left alone. POSIX
// only; elsewhere registering does nothing.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

// Registers Name in the folder whose handle is Folder (both must stay valid
// until unregistered). Returns the slot to unregister, or -1 when all slots
// are taken (the file is then only removed by its owner).
int RegisterTempFile(int Folder, const char* Name);
void UnregisterTempFile(int Slot);

// Holds the cleanup signals back in this thread while it lives: between
// creating a file and registering it, a signal would leave it behind.
class TCleanupSignalsHeld {
public:
  TCleanupSignalsHeld();
  ~TCleanupSignalsHeld();
  TCleanupSignalsHeld(const TCleanupSignalsHeld&) = delete;
  TCleanupSignalsHeld& operator=(const TCleanupSignalsHeld&) = delete;

private:
#ifndef _WIN32
  sigset_t FSaved;  // the thread's signal mask before
#endif
};
