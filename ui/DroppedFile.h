// File names between the windows and the engine, and the MP3 file a drag
// carries: the same rules in every window.
#pragma once

#include <QString>
#include <string>

class QMimeData;

// File names as the engine takes them: the bytes of the name on POSIX, UTF-8
// on Windows, where the engine turns them into the wide names it opens.
std::string EngineFileName(const QString& Path);
QString FileNameFromEngine(const std::string& Name);

// The one local MP3 file that a drag carries, or nothing: files of other
// kinds, several files and anything but files are not for the windows.
QString DroppedMp3File(const QMimeData* Data);
