#pragma once

#include <QWidget>

// Placeholder: a hidden window with its caption until its content is built.
class TPlayListForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPlayListForm(QWidget* parent = nullptr);

  void Show();
  void Hide();
  // Shows the window and returns when it is closed; other windows take no input meanwhile.
  int ShowModal();
};

// The one instance, created at start-up.
extern TPlayListForm* PlayListForm;
