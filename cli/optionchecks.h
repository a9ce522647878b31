// Checks of the values options take, for CLI11's check(): each returns what
// is wrong with the value in one line (CLI11 puts the option's name in
// front), or nothing when it is fine.
#pragma once

#include <string>

// --count: a whole number of pieces, 1 or more.
std::string PieceCountFault(const std::string& Text);

// --every: a length of more than nothing (a time, but not 'end').
std::string PieceLengthFault(const std::string& Text);

// FILE of the commands that read their files by name (their tags, their
// levels, their names for the pieces): not "-", standard input.
std::string NamedFileFault(const std::string& File);

// --threshold: a level in dBFS a file can have, -150 to 0.
std::string ThresholdFault(const std::string& Text);

// --out: a folder, or a name where one can be made (no file in its way).
std::string OutFolderFault(const std::string& Path);
