// The two per-user settings, kept with QSettings (organisation "Varnholt",
// application "Trimbrook", native format: the registry key
// HKEY_CURRENT_USER\Software\Varnholt\Trimbrook on Windows,
// ~/.config/Varnholt/Trimbrook.conf on Linux).
//
// Each call opens the store, reads or writes one value and closes it again.
// Failures raise ESettingsError whose what() is the message the user sees.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

class ESettingsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The store's path names something that is not a regular file (a folder, a
// FIFO, a device): nothing is read from it or written to it, so that neither
// blocks. The caller goes on with the defaults.
class ESettingsNotAFile : public ESettingsError {
public:
  using ESettingsError::ESettingsError;
};

namespace SettingsStore {

// The stored output folder, or nothing when no value is stored. An empty
// stored text is returned as an empty text, not as nothing.
std::optional<QString> ReadOutputDir();

// The stored tag setting (any non-zero integer is true), or nothing when no
// value is stored. A value that is not an integer raises
// "Invalid data type for 'IncludeID3'".
std::optional<bool> ReadIncludeID3();

// Store a value at once; a failed write raises "Failed to set data for '%s'".
// The previous store is never left half-written. A value equal to the stored
// one is not written again (a store the user made read-only stays quiet).
void WriteOutputDir(const QString& Folder);
void WriteIncludeID3(bool Include);

}  // namespace SettingsStore
