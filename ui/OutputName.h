// Names of the segment files written into the output folder:
// the source's base name, "(", a running number, ").mp3".
#pragma once

#include <QString>

// The folder text with a separator appended when it lacks one, so that a file
// name can be joined to it directly. An empty text stays empty: a bare file
// name then lands in the current folder.
QString WithTrailingSeparator(const QString& Folder);

// The source's file name without its folder and without its extension (the
// part from the last "." on): "live.set.mp3" gives "live.set", "track" gives
// "track", ".mp3" gives "".
QString OutputBaseName(const QString& SourcePath);

// Folder (with a separator added where needed) + base name + "(N).mp3".
QString OutputFileName(const QString& Folder, const QString& SourcePath, int Number);

// The smallest number from From upward whose output file does not exist, so
// gaps in the numbering are filled before higher numbers are used.
int FirstFreeOutputNumber(const QString& Folder, const QString& SourcePath, int From = 1);
