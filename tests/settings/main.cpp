#include "TestHome.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests))  // test discovery at build time: no display, no files
    return RUN_ALL_TESTS();
  TestHome::Enter();
  // The picker tests drive Qt's own folder dialog, whatever the desktop offers.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication App(argc, argv);
  return RUN_ALL_TESTS();
}
