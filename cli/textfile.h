// Reading the small text files the cutter takes (cue sheets, track lists).
#pragma once

#include <string>
#include <vector>

// The bytes of a small regular file. Throws std::runtime_error when the file
// cannot be read, is no regular file (a FIFO, a device, a folder: none of
// them is opened for reading, so none can block or feed the cutter without
// end) or is too big for a text the cutter takes.
std::string ReadSmallFile(const std::string& FileName);

// The lines of a text, as UTF-8 and without their line ends: LF, CRLF and a
// lone CR (old Mac files) all end a line. The bytes may be UTF-8 (with or
// without a byte-order mark) or UTF-16 with a byte-order mark (as some
// Windows editors save); anything else that is not valid UTF-8 is taken as
// Latin-1, as older rippers write cue sheets. Throws EInputError at the line
// of a NUL byte or of UTF-16 that is broken; FileName names the text there.
std::vector<std::string> TextLines(const std::string& Bytes, const std::string& FileName);
