// Temporary files that a terminating signal must not leave behind: once the
// program has asked for it, SIGINT (Ctrl+C), SIGTERM, SIGHUP and SIGXFSZ (a
// file size limit) remove the registered files, then the registered folders
// (the last registered first, and only when empty), and then end the program
// as the signal would have. Signals that the program ignores or handles
// itself are left alone, and so are all of them until it asks. POSIX only;
// elsewhere registering does nothing.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace trimbrook {

// Installs the cleanup on each of those signals that is at its default
// action; more calls do nothing. The programs' call for it, also declared
// in mp3cut.h.
void RemoveTempFilesOnSignals();

// Registers Name in the folder whose handle is Folder (both must stay valid
// until unregistered). Returns the slot to unregister, or -1 when Name is
// too long or memory runs out (the file is then only removed by its owner).
// There is no limit on how many files are registered at once.
int RegisterTempFile(int Folder, const char* Name);
void UnregisterTempFile(int Slot);

// The same for a folder the program created, by its path; a signal removes
// it only if it is empty by then. Returns the slot, or -1.
int RegisterTempFolder(const char* Path);
void UnregisterTempFolder(int Slot);

// Holds the cleanup signals back while it lives: between creating a file
// and registering it, a signal would leave it behind; while files are being
// named, one would leave some named and some not. Blocked in this thread;
// one that another thread receives meanwhile is put aside, for
// TakePendingCleanupSignal or for the end of the last hold.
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

// A cleanup signal that arrived while held (in this thread, or put aside
// by another), taken off the pending signals so that it is not delivered
// when the hold ends; 0 when none is pending. Only
// signals with the cleanup installed are taken: the others are the
// program's, delivered as it wants them when the hold ends.
int TakePendingCleanupSignal();

}  // namespace trimbrook
