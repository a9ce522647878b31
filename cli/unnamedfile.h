// A temporary file without a name, for what the cutter keeps only while it
// runs: it vanishes with the program, however the program ends.
#pragma once

#include <string>

// The folder such files go to: TMPDIR, or /tmp without it.
std::string TempFolder();

// A new, empty file in TempFolder(), open for reading and writing, that has
// no name (unlinked at once where the file system cannot make it without
// one). Throws std::runtime_error('Cannot make a temporary file in
// "<folder>": <reason>').
int UnnamedTempFile();
