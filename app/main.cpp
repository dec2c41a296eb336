// tavoli: the desktop window. One instance per user; a second start ends at once, silently.
#include <iostream>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QString>

#include "app/Appearance.h"
#include "app/InstanceLock.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
  using tavoli::app::InstanceLock;
  // Taken before Qt starts, so that a second start shows nothing and prints nothing. Held until
  // the process ends.
  const InstanceLock lock =
      InstanceLock::acquire(tavoli::app::instanceLockPath(tavoli::app::kProgramTitle));
  switch (lock.state()) {
    case InstanceLock::State::HeldElsewhere:
      return 0;
    case InstanceLock::State::Failed:
      std::cerr << "tavoli: " << lock.error() << '\n';
      return 1;
    case InstanceLock::State::Acquired:
      break;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(tavoli::app::kProgramTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("tavoli"));
  tavoli::app::installSongtiSubstitutes();
  QApplication::setFont(tavoli::app::songtiFont(12));
  tavoli::app::applySkyLook(application);

  tavoli::app::TForm1 form;
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tavoli/tavoli.png")));
  form.show();
  return QApplication::exec();
}
