// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include "platform/vcl/TObject.h"

class QFrame;
class QPushButton;
class TDirectoryListBox;
class TListBox;

// The skin chooser: lists the skins of a skins directory (its sub-folders and its .wsz and .zip
// archives, see SkinFolders::Skins) after the entry "none" (the built-in skin, entry 0, known
// by its position) and applies the chosen one to the main window through MainWindow. A panel with a
// directory tree, over the whole client area when shown, picks another skins directory for the
// current showing only: every showing starts again at the default directory.
//
// The window sizes its controls from its outer height, as designed for the class library's
// tool-window frame; that frame (kFrameWidth x kFrameHeight) is taken as the outer size
// minus the client area whatever frame the window system draws, so the layout does not
// depend on the decorations of the desktop in use.
//
// A skin that fails to load leaves ApplySkin and the handler with Exception: the handler
// boundary reports it, the window stays shown, and the main window keeps its widgets.
//
// Contract: UI thread; created once at start-up.
class TForm2 : public QWidget, public TObject {
  Q_OBJECT
 public:
  static constexpr int kFrameWidth = 8;
  static constexpr int kFrameHeight = 28;
  static constexpr int kOuterWidth = 228;
  static constexpr int kOuterHeight = 274;

  explicit TForm2(QWidget* parent = nullptr);

  void Show();
  void Hide();
  // Shows the window and returns when it hides; the program's other windows take no input
  // meanwhile. Returns 0.
  int ShowModal();

  void ListSkins();
  void ApplySkin();
  // The window's outer height in the design's terms: client height plus the design frame.
  int OuterHeight() const { return height() + kFrameHeight; }

  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void ListBox1DblClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);

  // The folder whose skins are listed; ends with '/' once the window has set it.
  QString skinsDirectory;

  TListBox* ListBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QFrame* Panel1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void placePanel();
  // Tab skips the list and its buttons while the directory panel covers them.
  void panelCovers(bool covered);
};

// The one instance, created at start-up.
extern TForm2* Form2;
