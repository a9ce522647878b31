// The About window: product name, version, company, a website link, a support
// link, and a hidden animation for those who find it.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>
#include <vector>

class QDropEvent;
class QLabel;
class QPushButton;
class QTimer;
class TBevelPanel;

// Registers the About window's pictures. The window does it itself; programs
// that want the pictures before that may call it too.
void InitAboutResources();

class TFrmAbout : public QDialog {
  Q_OBJECT

public:
  explicit TFrmAbout(QWidget* Owner = nullptr);

  // How the links open their addresses: the desktop's default handler.
  // Replaceable so that a test can see what would have been opened.
  static std::function<bool(const QUrl&)> OpenUrl;

public slots:
  // One step of the hidden animation; the timer calls it every 100 ms once
  // the animation runs.
  void Timer1Timer();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // A label that jitters sideways during the animation. Step is the
  // distance of its next jump, -4 to 4; 0 until one has been drawn.
  struct TJitteringLabel {
    QLabel* Label;
    int Step;
  };

  QLabel* CreateLabel(const char* name, int left, int top, int width, int height, const QString& text = {});
  QLabel* CreateLink(const char* name, int left, int top, int width, int height);
  void CreateControls();

  void FormShow();
  void lblAppWebsiteClick();
  void lblAppSupportClick();
  void lblAppWebsiteMouseEnter(QLabel* link);
  void lblAppWebsiteMouseLeave(QLabel* link);
  void ProgramIconDblClick();
  void ProgramIconMouseDown();
  void btnOKDragOver(QDropEvent* event);
  void btnOKDragDrop(QDropEvent* event);
  void StartAnimation();

  bool LinkEvent(QLabel* link, QEvent* event);
  bool ProgramIconEvent(QEvent* event);
  bool btnOKEvent(QEvent* event);
  bool IsProgramIconDrag(const QDropEvent* event) const;
  void FlashProductName();
  void JitterLabels();

  TBevelPanel* Panel1 = nullptr;
  QLabel* ProgramIcon = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblCopyright = nullptr;
  QLabel* lblAppWebsiteC = nullptr;
  QLabel* lblAppSupportC = nullptr;
  QPushButton* btnOK = nullptr;
  QLabel* lblAppcustom = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblProductName = nullptr;
  QLabel* lblAppWebsite = nullptr;
  QLabel* lblAppSupport = nullptr;
  QTimer* Timer1 = nullptr;
  QLabel* imgEggs = nullptr;

  // The animation's state: OK's next vertical step (+2 or -2; the product
  // name changes colour on the ticks where it is positive), every text
  // label in creation order with its step, and whether the icon can be
  // dragged yet.
  int FOkStep = 2;
  std::vector<TJitteringLabel> FLabels;
  bool FIconDraggable = false;
};
