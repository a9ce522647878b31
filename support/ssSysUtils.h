// Folder helpers.
#pragma once

#include <QStandardPaths>
#include <QString>

class QWidget;

// Shows the folder picker owned by Owner, opened at Path when it names a
// folder. true: the user chose a folder and Path holds it (with a trailing
// separator); false: cancelled, Path unchanged.
bool BrowseForFolder(QString& Path, const QString& Title, QWidget* Owner);

// BrowseForFolder owned by the application's active window.
bool SelectDirectory(QString& Path, const QString& Title);

// Path with the platform's folder separator appended unless it is empty or
// already ends in a separator; whether the folder exists is not looked at.
QString IncludeTrailingSeparator(const QString& Path);

// Appends the platform's folder separator ("/" on Linux, "\" on Windows) to a
// path that names an existing folder and lacks one; any other path is returned
// unchanged.
QString IncludeBackslashIfExists(const QString& Path);

// The writable path of a standard location, created when missing; empty when
// the platform has none.
QString GetSpecialFolderPath(QStandardPaths::StandardLocation Location);

// Blank text: false, nothing created. Otherwise creates Path with its missing
// parents and reports whether it exists afterwards.
bool EnsureDirectory(const QString& Path);
