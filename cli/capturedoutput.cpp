#include "capturedoutput.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Enough to tell what went wrong; a hostile sheet can make libcue write
// megabytes.
constexpr size_t MaxKept = 4096;

// One of the process's descriptors pointed elsewhere until the end of the
// scope.
class TRedirect {
public:
  TRedirect(int Target, int Into) : FTarget(Target), FSaved(::dup(Target))
  {
    if (FSaved >= 0)
      ::dup2(Into, FTarget);
  }
  ~TRedirect()
  {
    if (FSaved < 0)
      return;
    // What stdio still holds belongs to the redirection, not to the terminal.
    std::fflush(FTarget == STDOUT_FILENO ? stdout : stderr);
    ::dup2(FSaved, FTarget);
    ::close(FSaved);
  }
  TRedirect(const TRedirect&) = delete;
  TRedirect& operator=(const TRedirect&) = delete;

private:
  int FTarget;
  int FSaved;
};

std::string ReadBack(int Handle)
{
  std::string Text(MaxKept, '\0');
  const ssize_t Got = ::pread(Handle, Text.data(), Text.size(), 0);
  Text.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
  return Text;
}

}  // namespace

std::string CapturedOutput(const std::function<void()>& Call)
{
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* const Temporary = std::tmpfile();
  const int Into = Temporary ? ::fileno(Temporary) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Into < 0) {
    Call();  // nowhere else to send it: better seen than not done
    return {};
  }
  struct TClose {
    FILE* File;
    int Handle;
    ~TClose()
    {
      if (File)
        std::fclose(File);
      else
        ::close(Handle);
    }
  } Close{Temporary, Into};
  {
    const TRedirect Out(STDOUT_FILENO, Into), Err(STDERR_FILENO, Into);
    Call();
  }
  return Temporary ? ReadBack(Into) : std::string();
}
