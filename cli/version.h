// What trimbrook-cut --version says: the program's version, and the
// libraries it reads MP3 files, tags and cue sheets with.
#pragma once

#include <string>

// "trimbrook-cut <version>", then a line for each of libmpg123, TagLib and
// libcue: the version the program was built with and the file of the
// library it runs with. None of them tells its own version at run time in
// the releases the program builds with, so the file's name, with the
// library's ABI version in it, stands in for that.
std::string VersionText();
