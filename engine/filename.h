// File names travel through the program as UTF-8 strings: from the window,
// the command line and cue sheets to the engine and the level analysis, and
// back into messages. These two functions are the one place where they meet
// the system's own form: UTF-16 on Windows; on POSIX systems the name's
// bytes as they are, whatever they hold.
#pragma once

#include <filesystem>
#include <string>

namespace trimbrook {

// The path that Name (UTF-8) stands for.
std::filesystem::path NativePath(const std::string& Name);
// The name of Path as UTF-8, for messages and for handing on.
std::string Utf8Name(const std::filesystem::path& Path);

}  // namespace trimbrook
