#include "QtMediaPlayer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  SelectMediaBackend();  // as the program does, before the application object
  QCoreApplication App(argc, argv);
  return RUN_ALL_TESTS();
}
