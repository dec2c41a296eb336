// Runs the window tests inside one QApplication on the offscreen platform, so they need no
// display and never block on a real dialog.
#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include "app/Appearance.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  QApplication application(argc, argv);
  tavoli::app::installSongtiSubstitutes();
  return RUN_ALL_TESTS();
}
