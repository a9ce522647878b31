/*
 * Routes event delivery through a try block; exceptions not derived from std::exception pass
 * through it uncaught.
 */
#include "Application.h"

#include "ErrorHandler.h"

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& Error) {
    ShowException(Error);
    return false;
  }
}
