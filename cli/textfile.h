// Reading the small text files the cutter takes (cue sheets, track lists).
#pragma once

#include <string>
#include <vector>

// The bytes of a small file. Throws std::runtime_error when the file cannot
// be read or is too big for a text the cutter takes.
std::string ReadSmallFile(const std::string& FileName);

// The text as UTF-8: a byte-order mark is dropped, and a text that is not
// valid UTF-8 is taken as Latin-1 (as older rippers write cue sheets) and
// converted.
std::string TextToUtf8(std::string Bytes);

// The lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string> SplitLines(const std::string& Text);
