#include "ErrorHandler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ErrorCaption()
{
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString WithFullStop(const QString& Message)
{
  if (!Message.isEmpty() && Message.back() > u'.')
    return Message + u'.';
  return Message;
}

void ShowException(const std::exception& Error)
{
  // No parent: the box is centred on the screen, not on whichever window
  // happens to be active.
  QMessageBox Box(QMessageBox::Critical, ErrorCaption(), WithFullStop(QString::fromUtf8(Error.what())),
                  QMessageBox::Ok);
  Box.exec();
}
