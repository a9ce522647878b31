/*
 * Declares the options on a parser and, once the caller has parsed the arguments, reads the file
 * name back.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

void DescribeCommandLine(QCommandLineParser& Parser)
{
  Parser.setApplicationDescription("Cuts a stretch out of an MP3 file without re-encoding it.");
  Parser.addHelpOption();
  Parser.addVersionOption();
  Parser.addPositionalArgument("file", "The MP3 file to open, as Open MP3 File opens it.", "[FILE]");
}

QString FileNamedOnCommandLine(const QCommandLineParser& Parser)
{
  const QStringList Files = Parser.positionalArguments();
  // Further names are ignored: started in /music, a.mp3 b.mp3 gives /music/a.mp3.
  if (Files.isEmpty() || Files.constFirst().isEmpty())
    return {};
  return QFileInfo(Files.constFirst()).absoluteFilePath();
}
