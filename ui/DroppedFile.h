// File names between the windows and the engine, and the MP3 file a drag
// carries: the same rules in every window.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QObject;

// File names as the engine takes them: the bytes of the name on POSIX, UTF-8
// on Windows, where the engine turns them into the wide names it opens.
std::string EngineFileName(const QString& Path);
QString FileNameFromEngine(const std::string& Name);

// The one local MP3 file that a drag carries, or nothing: files of other
// kinds, several files and anything but files are not for the windows.
QString DroppedMp3File(const QMimeData* Data);

// Accepts a drag that carries an MP3 file and refuses any other, so that the
// pointer shows whether the window takes it.
void AnswerMp3Drag(QDragMoveEvent* Event);

// Takes a dropped MP3 file and hands it to Open once the drop has returned,
// in Receiver's thread: an error box must never run its event loop inside
// the platform's drag and drop, which still holds the drag's data and is not
// made to be reentered. Anything else dropped is refused.
void TakeMp3Drop(QDropEvent* Event, QObject* Receiver, std::function<void(const QString&)> Open);
