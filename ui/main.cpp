// Trimbrook: cuts a stretch out of an MP3 file without re-encoding it.
#include <QCommandLineParser>

#include "AppFonts.h"
#include "Application.h"
#include "CommandLine.h"
#include "FormMain.h"
#include "QtMediaPlayer.h"
#include "TrackEditor.h"
#include "mp3cut.h"
#include "uGlobal.h"

#include <memory>

int main(int argc, char* argv[])
{
  // A cut interrupted while it writes leaves no file behind.
  trimbrook::RemoveTempFilesOnSignals();
  // The media backend is chosen from the environment when the application
  // object starts, so it has to be settled first.
  SelectMediaBackend();
  // The default output folder exists before any window can offer it.
  InitGlobals();
  TApplication Application(argc, argv);
  TApplication::setApplicationVersion(AppVersion);
  QCommandLineParser Parser;
  DescribeCommandLine(Parser);
  Parser.process(Application);  // --help, --version and a wrong option end here
  LoadApplicationFonts();
  TQtMediaPlayer Player;
  TFrmMain FrmMain(Player);
  // The track editor is made the first time it is asked for. It plays
  // through a player of its own, so the main window's playback and position
  // stay as they are; both go before the main window, their parent.
  std::unique_ptr<TQtMediaPlayer> EditorPlayer;
  std::unique_ptr<TTrackEditor> Editor;
  QObject::connect(&FrmMain, &TFrmMain::SplitIntoTracks, &FrmMain, [&](const QString& FileName) {
    if (!Editor) {
      EditorPlayer = std::make_unique<TQtMediaPlayer>();
      Editor = std::make_unique<TTrackEditor>(*EditorPlayer, &FrmMain);
    }
    Editor->ShowFile(FileName);
  });
  FrmMain.show();
  if (const QString File = FileNamedOnCommandLine(Parser); !File.isEmpty())
    FrmMain.OpenFileFromCommandLine(File);
  return Application.exec();
}
