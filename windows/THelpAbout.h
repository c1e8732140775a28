#pragma once

#include <QWidget>

// Placeholder: a hidden window with its caption until its content is built.
class THelpAbout : public QWidget {
  Q_OBJECT
 public:
  explicit THelpAbout(QWidget* parent = nullptr);

  void Show();
  void Hide();
  // Shows the window and returns when it is closed; other windows take no input meanwhile.
  int ShowModal();
};

// The one instance, created at start-up.
extern THelpAbout* HelpAbout;
