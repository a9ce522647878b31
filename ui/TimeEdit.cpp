#include "TimeEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {
// Six digit positions with fixed colons; an empty position shows as "_".
constexpr const char* TimeInputMask = "99:99:99;_";
constexpr int TimeTextLength = 8;
constexpr QChar EmptyPositionChar = u'_';

bool IsPlainEscape(const QKeyEvent* Key)
{
  return Key->key() == Qt::Key_Escape && Key->modifiers() == Qt::NoModifier;
}

bool IsCtrlX(const QKeyEvent* Key)
{
  return Key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_X);
}
}  // namespace

TTimeEdit::TTimeEdit(QWidget* Parent) : QLineEdit(Parent)
{
  setInputMask(TimeInputMask);
  setMaxLength(TimeTextLength);
  setText("00:00:00");
}

QString TTimeEdit::TimeText() const
{
  QString Shown = displayText();
  Shown.replace(EmptyPositionChar, u' ');
  return Shown;
}

void TTimeEdit::ReplaceTextKeepingCaret(const QString& Text)
{
  const int Caret = cursorPosition();
  setText(Text);
  setCursorPosition(Caret);
}

bool TTimeEdit::event(QEvent* Event)
{
  if (Event->type() == QEvent::ShortcutOverride) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    // Ctrl+X is the program's Exit command; the field must not claim it for
    // cutting text, or Exit would not work while a time field has the focus.
    if (IsCtrlX(Key)) {
      Event->ignore();
      return true;
    }
    // After typing, Esc belongs to the field (it undoes the typing) and
    // not to the window's Play/Split shortcut.
    if (IsPlainEscape(Key) && UserHasTyped()) {
      Event->accept();
      return true;
    }
  }
  return QLineEdit::event(Event);
}

void TTimeEdit::keyPressEvent(QKeyEvent* Event)
{
  if (IsPlainEscape(Event) && UserHasTyped()) {
    const QString Before = *FTextBeforeTyping;
    FTextBeforeTyping.reset();
    setText(Before);
    return;
  }
  const QString Before = TimeText();
  QLineEdit::keyPressEvent(Event);
  if (!UserHasTyped() && TimeText() != Before)
    FTextBeforeTyping = Before;
}

void TTimeEdit::focusOutEvent(QFocusEvent* Event)
{
  FTextBeforeTyping.reset();
  QLineEdit::focusOutEvent(Event);
  // Switching to another program or opening a menu or dialog keeps the
  // field current; only moving to another control of the window leaves it.
  const Qt::FocusReason Reason = Event->reason();
  if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason)
    emit Left();
}
