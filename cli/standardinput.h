// "-" as the file to read: standard input. The analysis seeks, so what
// comes in is kept in an unnamed temporary file (unnamedfile.h) first.
#pragma once

#include <memory>
#include <string>

#include "mp3cut.h"

// What stands for standard input or output where a file name goes.
constexpr const char* StandardStreamName = "-";
// What messages call standard input.
constexpr const char* StandardInputShown = "standard input";

// The source File names, analysed; for "-", standard input read to its end.
// Throws as trimbrook::TMp3Source does, EUsage when standard input is a
// terminal, and std::runtime_error('Cannot read
// standard input: <reason>') or, when the temporary file cannot take it,
// 'Cannot keep standard input in "<folder>": <reason> (TMPDIR names another
// folder)'.
std::unique_ptr<trimbrook::TMp3Source> OpenSource(const std::string& File);
