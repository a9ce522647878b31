// A flat panel framed by two one-pixel bevels, as the About window draws its box.
#pragma once

#include <QWidget>

class TBevelPanel : public QWidget {
  Q_OBJECT

public:
  explicit TBevelPanel(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};
