// A masked HH:MM:SS field that keeps its time in whole seconds beside its text.
#pragma once

#include <QLineEdit>
#include <optional>

class TTimeEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TTimeEdit(QWidget* Parent = nullptr);

  // The text as the user sees it, with a blank for every empty digit
  // position: "1 :  :  " for a field showing 1_:__:__. QLineEdit::text()
  // would drop the blanks and give "1::", which shifts the fields.
  QString TimeText() const;

  // Writes a new text without moving the caret, so that filling in a blank
  // while the user edits does not throw the caret to the end.
  void ReplaceTextKeepingCaret(const QString& Text);

  // The field's time in whole seconds, kept in step with the text by the
  // window's change handling.
  int Tag() const { return FTag; }
  void SetTag(int Seconds) { FTag = Seconds; }

signals:
  // The keyboard focus moved to another control of the same window.
  void Left();

protected:
  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

private:
  bool UserHasTyped() const { return FTextBeforeTyping.has_value(); }

  int FTag = 0;
  // The text before the user's first keystroke since the field was entered;
  // Esc brings it back.
  std::optional<QString> FTextBeforeTyping;
};
