// "-" as the target of a cut: the piece goes to standard output. Its header
// frame is filled in last, so the piece is made whole in an unnamed
// temporary file first and copied out then: nothing reaches the output
// when the cut fails. There is no rename to make the output complete or
// absent, though: a failure while it is copied leaves part of the piece.
#pragma once

#include <cstdint>

#include "mp3cut.h"

// What messages call standard output.
constexpr const char* StandardOutputShown = "standard output";

// Throws EUsage when standard output is a terminal: an MP3 there is noise,
// and no one meant it.
void RefuseTerminalOutput();

// Writes the piece to standard output and returns its size. Throws as
// RefuseTerminalOutput and TMp3Source::CutInto do, and
// std::runtime_error('Cannot write to standard output: <reason>').
int64_t CutToStandardOutput(trimbrook::TMp3Source& Source, const trimbrook::TCutRequest& Request);
