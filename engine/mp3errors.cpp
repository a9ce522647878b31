/*
 * Words EInterrupted's message from a signal number, which the exception also keeps for its
 * catcher.
 */
#include "mp3errors.h"

#include <csignal>

namespace trimbrook {

namespace {

const char* SignalName(int Signal)
{
  switch (Signal) {
  case SIGINT: return "SIGINT";
  case SIGTERM: return "SIGTERM";
#ifdef SIGHUP
  case SIGHUP: return "SIGHUP";
#endif
#ifdef SIGXFSZ
  case SIGXFSZ: return "SIGXFSZ";
#endif
  // Keeps the message a whole sentence for other numbers: "Interrupted by a signal while ...".
  default: return "a signal";
  }
}

}  // namespace

EInterrupted::EInterrupted(int Signal)
    : std::runtime_error(std::string("Interrupted by ") + SignalName(Signal) + " while the pieces were being named"),
      FSignal(Signal)
{
}

}  // namespace trimbrook
