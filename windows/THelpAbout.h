// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "platform/vcl/TObject.h"

class QLabel;
class QPushButton;

// The about box: the maker's logo, the program's name and version, credits and OK. A tool
// window without a close box, shown modally; OK is its only way out (Escape does nothing,
// and a close request from the window system is refused; the program quitting still closes
// it). It keeps its content for the
// whole run and shows it unchanged each time.
//
// Contract: UI thread; created once at start-up with the embedded artwork registered (the
// logo is read from it; a missing logo raises Exception from the constructor).
class THelpAbout : public QWidget, public TObject {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 197;
  static constexpr int kClientHeight = 260;
  static constexpr int mrOk = 1;

  explicit THelpAbout(QWidget* parent = nullptr);

  void Show();
  void Hide();
  // Shows the box and returns its modal result once OK has closed it (0 when the program
  // quits meanwhile). The program's other windows take no input meanwhile.
  int ShowModal();

  void Button1Click(TObject* Sender);

  QLabel* Image1 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;

  int ModalResult() const { return modalResult_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int modalResult_ = 0;
};

// The one instance, created at start-up.
extern THelpAbout* HelpAbout;
