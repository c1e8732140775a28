// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

#include "platform/vcl/TObject.h"
#include "platform/vcl/TTimer.h"

class QPushButton;
class TListBox;

// The play list window: one line per track of the disc in the drive; plays from one chosen
// track, or only a chosen selection. Item i always stands for track i + 1. It reads and
// writes the CD device and the "Play Selected Tracks" check mark through MainWindow, and
// starts playback with the main window's PlayCD.
//
// Timer1 runs only while the window is shown; each tick refills the list when the disc's
// presence changed since the tick before (lastMediaPresent).
//
// Contract: UI thread; created once at start-up. Without MainWindow the list stays empty
// and the buttons only hide the window.
class TPlayListForm : public QWidget, public TObject {
  Q_OBJECT
 public:
  explicit TPlayListForm(QWidget* parent = nullptr);
  ~TPlayListForm() override;

  void Show();
  void Hide();
  // Shows the window and returns when it hides; the program's other windows take no input
  // meanwhile. Returns 0.
  int ShowModal();

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void FillTrackList();
  // The tracks' titles changed (the disc's names arrived): the lines follow, the selection
  // stays.
  void RetitleTracks();
  void ListBox1Click(TObject* Sender);
  void UpdatePlayButton();
  void Button1Click(TObject* Sender);
  void ListBox1DblClick(TObject* Sender);
  void Button2Click(TObject* Sender);

  TListBox* ListBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  std::unique_ptr<TTimer> Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Button1Click and ListBox1DblClick: they differ only in what a multiple selection does to
  // the check mark (set it, or invert it).
  void playSelection(bool invertMark);
};

// The one instance, created at start-up.
extern TPlayListForm* PlayListForm;

// The disc presence the last Timer1 tick saw; false at program start. Only Timer1Timer
// writes it.
extern bool lastMediaPresent;
