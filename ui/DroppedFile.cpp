/*
 * Accepts a drag or drop only when it carries one local MP3 file. Hovering and dropping share that
 * test, so they agree on what is taken. Paths are also converted between QString and the engine's
 * std::string.
 */
#include "DroppedFile.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

namespace {
constexpr const char* Mp3Suffix = "mp3";
}

// The bytes are UTF-8 on Windows and the file system's encoding elsewhere.
std::string EngineFileName(const QString& Path)
{
#ifdef Q_OS_WIN
  return Path.toStdString();
#else
  return QFile::encodeName(Path).toStdString();
#endif
}

QString FileNameFromEngine(const std::string& Name)
{
#ifdef Q_OS_WIN
  return QString::fromStdString(Name);
#else
  return QFile::decodeName(QByteArray::fromStdString(Name));
#endif
}

QString DroppedMp3File(const QMimeData* Data)
{
  if (!Data || !Data->hasUrls())
    return {};
  // urls() builds a new list on each call: keep it while its item is used.
  const QList<QUrl> Urls = Data->urls();
  if (Urls.size() != 1 || !Urls.constFirst().isLocalFile())
    return {};
  const QString Path = Urls.constFirst().toLocalFile();
  // Only the name is tested, by its last suffix: song.v2.MP3 passes.
  return QFileInfo(Path).suffix().compare(Mp3Suffix, Qt::CaseInsensitive) == 0 ? Path : QString();
}

void AnswerMp3Drag(QDragMoveEvent* Event)
{
  if (DroppedMp3File(Event->mimeData()).isEmpty())
    Event->ignore();
  else
    Event->acceptProposedAction();
}

void TakeMp3Drop(QDropEvent* Event, QObject* Receiver, std::function<void(const QString&)> Open)
{
  const QString Path = DroppedMp3File(Event->mimeData());
  if (Path.isEmpty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  // Queued, so Open runs after the drop handler returns; the call is discarded if Receiver is
  // destroyed first.
  QMetaObject::invokeMethod(
      Receiver, [Open = std::move(Open), Path] { Open(Path); }, Qt::QueuedConnection);
}
