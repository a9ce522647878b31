// The program's one way of telling the user that something failed.
//
// Every failure is an exception carrying the user's message. A handler that
// fails stops where it failed; the message is shown in a modal error box and
// the program goes on.
#pragma once

#include <QString>
#include <exception>

// The caption of error boxes: the program file's name without its extension.
QString ErrorCaption();

// The message with a full stop appended when its last character sorts after
// ".": "Stream read error" gets one, "Done!" and "x (y)" do not.
QString WithFullStop(const QString& Message);

// Shows the message of Error in a modal box with an error icon and one OK
// button, centred on the screen.
void ShowException(const std::exception& Error);

// Runs one handler of the user interface; an exception stops the handler and
// is shown, so it never unwinds through the toolkit's event delivery.
template <class Handler>
void RunHandler(Handler&& Run)
{
  try {
    Run();
  } catch (const std::exception& Error) {
    ShowException(Error);
  }
}
