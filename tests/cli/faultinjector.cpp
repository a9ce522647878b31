// A fault injector for the cutter's tests, loaded with LD_PRELOAD: it lets
// the Nth call of one kind fail with an errno, or sends the program a
// signal at that call (and then lets the call go through). Faults are
// separated by ';'.
//
//   TRIMBROOK_TEST_FAULT="linkat 3 ENOSPC"     the 3rd linkat fails with ENOSPC
//   TRIMBROOK_TEST_FAULT="renameat2 2 SIGTERM" SIGTERM at the 2nd renameat2
//   TRIMBROOK_TEST_FAULT="tmpfile 0 EOPNOTSUPP" every O_TMPFILE open fails
//   TRIMBROOK_TEST_FAULT_DIR=/path/to/folder   the folder whose files count
//
// Kinds: write (into a file in the folder), fsync (of such a file), dirsync
// (fsync of the folder itself), close (of such a file: the handle is closed
// all the same, as NFS does), openat (one that creates a file, anywhere),
// tmpfile (an openat with O_TMPFILE, as on a file system that cannot make
// unnamed files; it then does not count as an openat), linkat, renameat2
// (any of these). The 0th call stands for every call.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TFault {
  std::string Kind;
  long Nth = 0;
  int Errno = 0;  // or
  int Signal = 0;
  long Seen = 0;
};

struct TFaults {
  std::vector<TFault> List;
  std::string Folder;
};

int Number(const std::string& Name)
{
  static const struct {
    const char* Name;
    int Value;
  } Names[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},         {"EDQUOT", EDQUOT},
               {"EINVAL", EINVAL}, {"SIGINT", SIGINT},   {"SIGTERM", SIGTERM},
               {"SIGHUP", SIGHUP}, {"SIGKILL", SIGKILL}, {"EOPNOTSUPP", EOPNOTSUPP}};
  for (const auto& Known : Names)
    if (Name == Known.Name)
      return Known.Value;
  return std::atoi(Name.c_str());
}

TFaults& Faults()
{
  static TFaults Parsed = [] {
    TFaults Faults;
    const char* Text = std::getenv("TRIMBROOK_TEST_FAULT");
    for (const char* Next = Text; Next && *Next;) {
      TFault Fault;
      char Kind[32] = {}, Action[32] = {};
      int Used = 0;
      if (std::sscanf(Next, " %31s %ld %31[^; ]%n", Kind, &Fault.Nth, Action, &Used) != 3)
        break;
      Fault.Kind = Kind;
      (std::strncmp(Action, "SIG", 3) == 0 ? Fault.Signal : Fault.Errno) = Number(Action);
      Faults.List.push_back(Fault);
      Next += Used;
      while (*Next == ';' || *Next == ' ')
        ++Next;
    }
    if (const char* Folder = std::getenv("TRIMBROOK_TEST_FAULT_DIR")) {
      char Resolved[PATH_MAX];
      Faults.Folder = realpath(Folder, Resolved) ? Resolved : Folder;
    }
    return Faults;
  }();
  return Parsed;
}

// What Handle is open on, as /proc tells.
std::string PathOfHandle(int Handle)
{
  char Link[64], Path[PATH_MAX];
  std::snprintf(Link, sizeof Link, "/proc/self/fd/%d", Handle);
  const ssize_t Length = ::readlink(Link, Path, sizeof Path - 1);
  return Length > 0 ? std::string(Path, static_cast<size_t>(Length)) : std::string();
}

bool InFolder(int Handle)
{
  const std::string& Folder = Faults().Folder;
  return !Folder.empty() && PathOfHandle(Handle).starts_with(Folder + "/");
}

bool IsFolder(int Handle)
{
  return !Faults().Folder.empty() && PathOfHandle(Handle) == Faults().Folder;
}

// Whether this call of Kind is one to fail: errno is then set. A signal is
// sent instead where one is asked for, and the call goes on.
bool Strikes(const char* Kind)
{
  for (TFault& Fault : Faults().List) {
    if (Fault.Kind != Kind || (++Fault.Seen != Fault.Nth && Fault.Nth != 0))
      continue;
    if (Fault.Signal != 0) {
      // To the program, as kill(1) sends it: in a program of many threads
      // the system hands it to any thread that does not block it.
      ::kill(::getpid(), Fault.Signal);
      return false;
    }
    errno = Fault.Errno;
    return true;
  }
  return false;
}

template <typename TFunction>
TFunction* Real(const char* Name)
{
  return reinterpret_cast<TFunction*>(::dlsym(RTLD_NEXT, Name));
}

}  // namespace

extern "C" {

ssize_t write(int Handle, const void* Buffer, size_t Count)
{
  static auto* Next = Real<ssize_t(int, const void*, size_t)>("write");
  if (InFolder(Handle) && Strikes("write"))
    return -1;
  return Next(Handle, Buffer, Count);
}

int fsync(int Handle)
{
  static auto* Next = Real<int(int)>("fsync");
  if ((InFolder(Handle) && Strikes("fsync")) || (IsFolder(Handle) && Strikes("dirsync")))
    return -1;
  return Next(Handle);
}

int close(int Handle)
{
  static auto* Next = Real<int(int)>("close");
  const bool Fails = InFolder(Handle) && Strikes("close");
  const int Error = errno;
  const int Result = Next(Handle);
  if (Fails)
    errno = Error;
  return Fails ? -1 : Result;
}

int openat(int Folder, const char* Name, int Flags, ...)
{
  static auto* Next = Real<int(int, const char*, int, mode_t)>("openat");
  mode_t Mode = 0;
  if ((Flags & O_CREAT) || (Flags & O_TMPFILE) == O_TMPFILE) {
    va_list Arguments;
    va_start(Arguments, Flags);
    Mode = static_cast<mode_t>(va_arg(Arguments, int));
    va_end(Arguments);
    if ((Flags & O_TMPFILE) == O_TMPFILE && Strikes("tmpfile"))
      return -1;
    if (Strikes("openat"))
      return -1;
  }
  return Next(Folder, Name, Flags, Mode);
}

int linkat(int FromFolder, const char* From, int ToFolder, const char* To, int Flags)
{
  static auto* Next = Real<int(int, const char*, int, const char*, int)>("linkat");
  if (Strikes("linkat"))
    return -1;
  return Next(FromFolder, From, ToFolder, To, Flags);
}

int renameat2(int FromFolder, const char* From, int ToFolder, const char* To, unsigned Flags)
{
  static auto* Next = Real<int(int, const char*, int, const char*, unsigned)>("renameat2");
  if (Strikes("renameat2"))
    return -1;
  return Next(FromFolder, From, ToFolder, To, Flags);
}

}  // extern "C"
