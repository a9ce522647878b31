// The window program's command line: trimbrook [FILE], as a launcher's
// "Open with" or a double click on an MP3 file starts it, and --help and
// --version.
#pragma once

#include <QString>

class QCommandLineParser;

// Sets Parser up for the program's command line.
void DescribeCommandLine(QCommandLineParser& Parser);

// The file the parsed command line names, as an absolute path (a relative
// one from the current folder); empty when it names none.
QString FileNamedOnCommandLine(const QCommandLineParser& Parser);
