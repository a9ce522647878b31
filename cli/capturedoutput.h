// What a library prints on its own (libcue writes its complaints to stderr),
// kept from the user's terminal and handed to the caller instead.
#pragma once

#include <functional>
#include <string>

// Runs Call with the process's stdout and stderr sent to a temporary file,
// and returns the start of what was written to them. Both are restored
// however Call ends. Where no temporary file can be made, the output goes
// to /dev/null and nothing is returned. Not for programs that print from
// other threads meanwhile.
std::string CapturedOutput(const std::function<void()>& Call);
