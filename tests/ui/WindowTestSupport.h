// Helpers for driving the real windows in tests: real MP3 files made by the
// real encoders, answers to modal message boxes, and a recorder of the
// addresses the program asks the desktop to open.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <vector>

// Runs a shell command line; returns what it printed on both channels, or a
// note when it did not finish cleanly.
inline QString RunShell(const QString& CommandLine)
{
  QProcess Shell;
  Shell.setProcessChannelMode(QProcess::MergedChannels);
  Shell.start("sh", {"-c", CommandLine});
  if (!Shell.waitForFinished(60000) || Shell.exitStatus() != QProcess::NormalExit || Shell.exitCode() != 0)
    return "command failed: " + CommandLine + "\n" + QString::fromLocal8Bit(Shell.readAll());
  return QString::fromLocal8Bit(Shell.readAll());
}

inline QString Quoted(const QString& Path)
{
  return "'" + QString(Path).replace("'", "'\\''") + "'";
}

// Encodes Seconds of a sine tone with lame and the given options (such as
// "-b 128" for CBR, "-V 4" for VBR, "--tt Title --add-id3v2" for tags).
// Empty on success, else the encoders' complaint.
inline QString MakeMp3(const QString& Path, double Seconds, const QString& LameOptions)
{
  const QString Output = RunShell(QString("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=%1 -ac 2 -ar 44100 "
                                          "-f wav - | lame --quiet %2 - %3")
                                      .arg(Seconds)
                                      .arg(LameOptions, Quoted(Path)));
  return Output.trimmed();
}

// What a real decoder has to say about a file: nothing for a clean MP3.
inline QString DecoderComplaints(const QString& Path)
{
  return RunShell("ffmpeg -v error -i " + Quoted(Path) + " -f null - 2>&1").trimmed();
}

// Answers every modal message box that comes up with Answer, after noting
// what it showed, so that tests never block on one.
class TMessageBoxAnswerer : public QObject {
public:
  struct TShown {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
  };

  QMessageBox::StandardButton Answer = QMessageBox::No;
  std::vector<TShown> Shown;

  TMessageBoxAnswerer()
  {
    FPoll.setInterval(5);
    connect(&FPoll, &QTimer::timeout, this, [this] { AnswerOpenBox(); });
    FPoll.start();
  }

private:
  void AnswerOpenBox()
  {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Box || !Box->isVisible())
      return;
    TShown Seen;
    Seen.Title = Box->windowTitle();
    Seen.Text = Box->text();
    Seen.Icon = Box->icon();
    Seen.Buttons = Box->standardButtons();
    if (Box->defaultButton())
      Seen.Default = Box->standardButton(Box->defaultButton());
    Shown.push_back(Seen);
    QAbstractButton* Chosen = Box->button(Answer);
    if (!Chosen)
      Chosen = Box->buttons().value(0);
    Chosen->click();
  }

  QTimer FPoll;
};

// Receives what the program hands to QDesktopServices::openUrl.
class TUrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> Opened;
public slots:
  void Open(const QUrl& Url) { Opened << Url; }
};
