// Trimbrook: cuts a stretch out of an MP3 file without re-encoding it.
#include "AppFonts.h"
#include "Application.h"
#include "FormMain.h"
#include "QtMediaPlayer.h"
#include "TrackEditor.h"
#include "mp3cut.h"
#include "uGlobal.h"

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
  LoadApplicationFonts();
  TQtMediaPlayer Player;
  TFrmMain FrmMain(Player);
  // The track editor plays through a player of its own, so the main
  // window's playback and position stay as they are.
  TQtMediaPlayer EditorPlayer;
  TTrackEditor Editor(EditorPlayer, &FrmMain);
  QObject::connect(&FrmMain, &TFrmMain::SplitIntoTracks, &Editor, &TTrackEditor::ShowFile);
  FrmMain.show();
  return Application.exec();
}
