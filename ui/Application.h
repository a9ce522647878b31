// The application object with the program's default error handler.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& Argc, char** Argv);

  // The last line of defence: an exception that escapes the delivery of an
  // event is shown as an error (see ErrorHandler.h) and the program goes on.
  bool notify(QObject* Receiver, QEvent* Event) override;
};
