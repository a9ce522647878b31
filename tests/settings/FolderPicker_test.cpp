// The folder picker, answered the way a user would: by cancelling it or by
// choosing a folder in Qt's own dialog.
#include "ssSysUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Waits (boundedly) for the picker to come up, then lets Answer act on it.
// Should the picker never appear, the test fails instead of hanging on it.
void WhenPickerShows(std::function<void(QFileDialog&)> Answer)
{
  auto* Poll = new QTimer;
  auto Attempts = std::make_shared<int>(0);
  QObject::connect(Poll, &QTimer::timeout, [Poll, Attempts, Answer] {
    if (auto* Picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      Poll->deleteLater();
      Answer(*Picker);
    } else if (++*Attempts > 200) {
      Poll->deleteLater();
      ADD_FAILURE() << "the folder picker did not show";
    }
  });
  Poll->start(10);
}

void ChooseFolder(QFileDialog& Picker, const QString& Folder)
{
  Picker.setDirectory(Folder);
  static_cast<QDialog&>(Picker).accept();  // as pressing its Choose button
}

}  // namespace

TEST(FolderPicker, CancelKeepsThePath)
{
  QString Path = "/kept/as/it/was/";
  WhenPickerShows([](QFileDialog& Picker) { Picker.reject(); });
  EXPECT_FALSE(SelectDirectory(Path, "Output folder"));
  EXPECT_EQ(Path, "/kept/as/it/was/");
}

TEST(FolderPicker, OpensAtTheCurrentFolder)
{
  QTemporaryDir Scratch;
  const QString Music = Scratch.filePath("Music");
  ASSERT_TRUE(QDir().mkpath(Music));
  QString Shown;
  WhenPickerShows([&Shown](QFileDialog& Picker) {
    Shown = Picker.directory().absolutePath();
    Picker.reject();
  });
  QString Path = Music + "/";
  EXPECT_FALSE(SelectDirectory(Path, "Output folder"));
  EXPECT_EQ(Shown, QDir(Music).absolutePath());
}

TEST(FolderPicker, ChosenFolderEndsInTheSeparator)
{
  QTemporaryDir Scratch;
  const QString Music = Scratch.filePath("Music");
  ASSERT_TRUE(QDir().mkpath(Music));
  for (const QString& Chosen : {Music, QStringLiteral("/")}) {
    QString Path;
    WhenPickerShows([&](QFileDialog& Picker) { ChooseFolder(Picker, Chosen); });
    EXPECT_TRUE(SelectDirectory(Path, "Output folder"));
    EXPECT_EQ(Path, Chosen == "/" ? "/" : Music + "/");
  }
}

TEST(FolderPicker, ShowsTheTitleAndBelongsToTheOwner)
{
  QWidget Owner;
  Owner.show();
  QString Title, Path;
  QWidget* Parent = nullptr;
  WhenPickerShows([&](QFileDialog& Picker) {
    Title = Picker.windowTitle();
    Parent = Picker.parentWidget();
    Picker.reject();
  });
  EXPECT_FALSE(BrowseForFolder(Path, "Choose the output folder", &Owner));
  EXPECT_EQ(Title, "Choose the output folder");
  EXPECT_EQ(Parent, &Owner);
}
