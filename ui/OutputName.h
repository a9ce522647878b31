// Names of the segment files written into the output folder:
// the source's base name, "(", a running number, ").mp3".
#pragma once

#include <QString>

// The source's file name without its folder and without its extension (the
// part from the last "." on): "live.set.mp3" gives "live.set", "track" gives
// "track", ".mp3" gives "".
QString OutputBaseName(const QString& SourcePath);

// Folder + base name + "(N).mp3". A folder text that lacks a final separator
// gets one, so the file lands inside the folder and not beside it; an empty
// folder text gives a bare name, which lands in the current folder.
QString OutputFileName(const QString& Folder, const QString& SourcePath, int Number);

// The smallest number from From upward whose output file does not exist, so
// gaps in the numbering are filled before higher numbers are used.
int FirstFreeOutputNumber(const QString& Folder, const QString& SourcePath, int From = 1);
