#include "SettingsStore.h"

#include "uGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>

namespace {

[[noreturn]] void Fail(const char* Format, const char* ValueName)
{
  throw ESettingsError(QString::fromLatin1(Format).arg(QLatin1String(ValueName)).toStdString());
}

[[noreturn]] void FailToSet(const char* ValueName)
{
  Fail("Failed to set data for '%1'", ValueName);
}

// Where QSettings keeps the store. Constructing a QSettings already reads its
// file, so on Linux the path is put together as QSettings does it, without one.
QString StoreFileName()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
         QLatin1String(AppSettingsOrganization) + u'/' + QLatin1String(AppSettingsApplication) + ".conf";
#else
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppSettingsOrganization, AppSettingsApplication)
      .fileName();
#endif
}

// QSettings opens whatever the path names, and a FIFO there blocks the
// program before any window appears. Only a regular file (or none) is a store.
void RefuseStoreThatIsNoFile()
{
#ifndef Q_OS_WIN
  const QFileInfo Store(StoreFileName());
  if (Store.exists() && !Store.isFile())
    throw ESettingsNotAFile(QStringLiteral("The settings in '%1' are not a file; the defaults are used")
                                .arg(QDir::toNativeSeparators(Store.filePath()))
                                .toStdString());
#endif
}

// Reads one value; status() is only known after the read, since QSettings
// parses a section when it is first used.
QVariant ReadValue(const char* ValueName)
{
  RefuseStoreThatIsNoFile();
  QSettings Settings(QSettings::NativeFormat, QSettings::UserScope, AppSettingsOrganization, AppSettingsApplication);
  // The program's own store only: without this QSettings would also answer
  // from an organisation-wide file and from the system's folders.
  Settings.setFallbacksEnabled(false);
  const QVariant Value = Settings.value(QLatin1String(ValueName));
  const QString Where = QDir::toNativeSeparators(Settings.fileName());
  switch (Settings.status()) {
  case QSettings::NoError: return Value;
  case QSettings::AccessError:
    throw ESettingsError(QStringLiteral("Cannot read the settings in '%1'").arg(Where).toStdString());
  case QSettings::FormatError:
    throw ESettingsError(QStringLiteral("The settings in '%1' are malformed").arg(Where).toStdString());
  }
  return Value;
}

#ifdef Q_OS_WIN

// The registry sets a value in one step; nothing can be left half-written.
void WriteValue(const char* ValueName, const QVariant& Value)
{
  QSettings Settings(QSettings::NativeFormat, QSettings::UserScope, AppSettingsOrganization, AppSettingsApplication);
  Settings.setValue(QLatin1String(ValueName), Value);
  Settings.sync();
  if (Settings.status() != QSettings::NoError)
    FailToSet(ValueName);
}

#else

using TValueMap = QMap<QString, QVariant>;

TValueMap AllValues(const QSettings& Settings)
{
  TValueMap Values;
  for (const QString& Key : Settings.allKeys())
    Values.insert(Key, Settings.value(Key));
  return Values;
}

// Unbuffered, so that a short write (full disk, file size limit) shows in
// write()'s count instead of disappearing into a later flush.
bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes)
{
  QFile File(FileName);
  return File.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && File.write(Bytes) == Bytes.size() && File.flush();
}

// The store's bytes as they are now, copied into the draft.
bool CopyStore(const QString& Store, const QString& Draft)
{
  QByteArray Bytes;
  if (QFileInfo::exists(Store)) {
    QFile File(Store);
    if (!File.open(QIODevice::ReadOnly))
      return false;
    Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
      return false;
  }
  return WriteWholeFile(Draft, Bytes);
}

// Sets the value in the draft through QSettings. Expected receives every
// value the draft should hold afterwards, as they read back from the text.
bool SetInDraft(const QString& Draft, const QString& Name, const QVariant& Value, TValueMap& Expected)
{
  QSettings Writer(Draft, QSettings::IniFormat);
  Expected = AllValues(Writer);
  // A store that cannot be parsed is kept for the user to repair rather
  // than overwritten with the part that could be read.
  if (Writer.status() != QSettings::NoError)
    return false;
  Writer.setValue(Name, Value);
  Writer.sync();
  Expected.insert(Name, Value.toString());
  return Writer.status() == QSettings::NoError;
}

// Reads the draft back under a name QSettings has not seen, so it parses the
// file rather than answering from what it has just written.
bool ReadsBackAs(const QString& Draft, const QString& Checked, const TValueMap& Expected)
{
  if (!QFile::rename(Draft, Checked))
    return false;
  QSettings Reader(Checked, QSettings::IniFormat);
  return AllValues(Reader) == Expected && Reader.status() == QSettings::NoError;
}

// Puts the checked draft in the store's place in one rename, so readers see
// the old store or the new one. QSettings trusts a store whose size and time
// stamp are unchanged, and the file system clock may not move between two
// quick writes; so the new store always gets a later time stamp.
bool ReplaceStore(const QString& Checked, const QString& Store)
{
  namespace fs = std::filesystem;
  std::error_code Error;
  const fs::path From = QFile::encodeName(Checked).constData();
  const fs::path To = QFile::encodeName(Store).constData();
  if (fs::exists(To, Error)) {
    QFile::setPermissions(Checked, QFile::permissions(Store));
    const auto Previous = fs::last_write_time(To, Error);
    if (!Error && fs::last_write_time(From, Error) <= Previous + std::chrono::milliseconds(1))
      fs::last_write_time(From, Previous + std::chrono::milliseconds(2), Error);
  }
  fs::rename(From, To, Error);
  return !Error;
}

// QSettings (Qt 6.4) can replace its file with a cut-short copy when the disk
// fills during the write, and still report success. So the value is written
// through QSettings into a draft next to the store, the draft is read back
// and compared, and only a draft that holds every previous value and the new
// one replaces the store. Anything short of that leaves the store as it was.
void WriteValue(const char* ValueName, const QVariant& Value)
{
  const QString Store = StoreFileName();
  if (QFileInfo::exists(Store) && !QFileInfo(Store).isFile())
    FailToSet(ValueName);
  const QString Folder = QFileInfo(Store).absolutePath();
  if (!QDir().mkpath(Folder))
    FailToSet(ValueName);
  QTemporaryDir Work(Folder + QStringLiteral("/.Trimbrook-XXXXXX"));  // removed on return
  const QString Draft = Work.filePath(QStringLiteral("draft.conf"));
  const QString Checked = Work.filePath(QStringLiteral("checked.conf"));
  TValueMap Expected;
  const bool Written = Work.isValid() && CopyStore(Store, Draft) &&
                       SetInDraft(Draft, QLatin1String(ValueName), Value, Expected) &&
                       ReadsBackAs(Draft, Checked, Expected) && ReplaceStore(Checked, Store);
  if (!Written)
    FailToSet(ValueName);
}

#endif

}  // namespace

namespace SettingsStore {

std::optional<QString> ReadOutputDir()
{
  const QVariant Value = ReadValue(RegValueOutputDir);
  if (!Value.isValid())
    return std::nullopt;
  // Every text reads as a string, also one of digits; a list or a byte
  // array is not a folder.
  if (Value.typeId() != QMetaType::QString)
    Fail("Invalid data type for '%1'", RegValueOutputDir);
  return Value.toString();
}

std::optional<bool> ReadIncludeID3()
{
  const QVariant Value = ReadValue(RegValueIncludeID3);
  if (!Value.isValid())
    return std::nullopt;
  // The registry keeps a number; a text file keeps its digits.
  bool IsInteger = false;
  qlonglong Number = 0;
  switch (Value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::QString: Number = Value.toLongLong(&IsInteger); break;
  default: break;
  }
  if (!IsInteger)
    Fail("Invalid data type for '%1'", RegValueIncludeID3);
  // The value is a 4-byte integer; anything wider is not data this program
  // wrote.
  if (Number < INT32_MIN || Number > qlonglong(UINT32_MAX))
    Fail("Failed to get data for '%1'", RegValueIncludeID3);
  return Number != 0;
}

// A value the store cannot give back as it should is written over.
template <typename TValue>
bool IsStored(std::optional<TValue> (*Read)(), const TValue& Value)
{
  try {
    return Read() == Value;
  } catch (const ESettingsError&) {
    return false;
  }
}

void WriteOutputDir(const QString& Folder)
{
  if (!IsStored(ReadOutputDir, Folder))
    WriteValue(RegValueOutputDir, Folder);
}

// Any non-zero number reads as ticked, so a stored 2 already says true.
void WriteIncludeID3(bool Include)
{
  if (!IsStored(ReadIncludeID3, Include))
    WriteValue(RegValueIncludeID3, Include ? 1 : 0);
}

}  // namespace SettingsStore
