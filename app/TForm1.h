// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FaceHooks.h"
#include "app/FaceScale.h"
#include "platform/vcl/KeyMap.h"
#include "platform/vcl/TCanvas.h"
#include "platform/vcl/TIcon.h"
#include "platform/vcl/TObject.h"
#include "skin/SkinBitmapSet.h"
#include "skin/SkinWidgets.h"
#include "windows/MainWindowLink.h"

class QAction;
class QMenu;
class TAudioCD;
class TTaskbarIcon;

enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized };

// The player window: a borderless 275 x 116 face drawn from the current skin. It owns the CD
// device, the skin bitmap set, the 23 widgets of the current layout, the three tray icons and
// the tray component.
//
// Painting: the window owns one persistent image of its client area. Every widget paints into
// it at once through Canvas(); the touched area is marked dirty and flushed by Qt before the
// event loop waits again. Nothing ever clears the image.
//
// Contract: UI thread only; constructed once, through CreateForm, with Services filled. The
// widget fields (the SkinWidgets base) are valid from the end of FormCreate on, except inside
// a skin change between ReleaseSkinWidgets and the following layout.
//
// Its code is in files by concern: TForm1.cpp (life, display, what other windows and a later
// launch reach), TForm1Commands.cpp (commands, menu, keys, tray), TForm1Pointer.cpp (the
// pointer), TForm1Scale.cpp (the face scale).
class TForm1 : public QWidget,
               public TObject,
               public SkinWidgets,
               public SkinBitmapSet,
               public MainWindowLink {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 275;
  static constexpr int kClientHeight = 116;

  TForm1();
  ~TForm1() override;

  TCanvas* Canvas() { return &canvas_; }
  const QImage& Surface() const { return surface_; }

  // Display (refreshed after every poll and on every full paint).
  void FormPaint();
  void UpdateTitle();
  void UpdateTime();
  void UpdateTray();
  void AudioCDChange(TObject* Sender);
  // Runs first in AudioCDChange, before the title line is drawn: the disc's names give the
  // tracks their titles there (DiscNamesLink).
  std::function<void()> BeforeRefresh;
  void SyncToggles();
  // The full repaint after a skin change: FormPaint, then the window is painted at once.
  void RepaintNow();

  // Commands.
  void PlayCD() override;
  void PauseCD();
  void StopCD();
  void NextTrack();
  void PreviousTrack();
  void ToggleShuffle();
  void ToggleRepeat();
  void ToggleAlwaysOnTop();

  // Handlers of the form and its components.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormKeyUp(TObject* Sender, TWord& Key, TShiftState Shift);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Velmora1Click(TObject* Sender);
  void SelectskinALTS1Click(TObject* Sender);
  void Repeat1Click(TObject* Sender);
  void Shuffle1Click(TObject* Sender);
  void PlaySelectedTracksT1Click(TObject* Sender);
  void AlwaysOnTopCtrlA1Click(TObject* Sender);
  void Easymove1Click(TObject* Sender);
  void TaskbarIcon1LButtonDown(TObject* Sender);
  void TaskbarIcon1LButtonDblClk(TObject* Sender);
  void TaskbarIcon1RButtonDown(TObject* Sender);
  void TaskbarIcon1RButtonDblClk(TObject* Sender);

  // Window state as the commands see it.
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  void Show();
  void Hide();

  bool dragging = false;
  int dragOriginX = 0;
  int dragOriginY = 0;
  std::unique_ptr<TIcon> pauseIcon, playIcon, stopIcon;
  std::unique_ptr<TAudioCD> audioCD;

  // Components from the form data.
  QMenu* PopupMenu1 = nullptr;
  QAction *Velmora1 = nullptr, *N1 = nullptr, *PlayFile1 = nullptr;
  QAction *SelectskinALTS1 = nullptr, *N2 = nullptr, *Repeat1 = nullptr, *Shuffle1 = nullptr;
  QAction *PlaySelectedTracksT1 = nullptr, *N3 = nullptr, *AlwaysOnTopCtrlA1 = nullptr;
  QAction *Easymove1 = nullptr, *Playback1 = nullptr, *PreviousZ1 = nullptr, *PlayX1 = nullptr;
  QAction *PauseC1 = nullptr, *StopV1 = nullptr, *NextB1 = nullptr;
  std::unique_ptr<TTaskbarIcon> TaskbarIcon1;

  // What the secondary windows reach (MainWindowLink).
  TAudioCD& AudioCD() override { return *audioCD; }
  bool PlaySelectedTracks() const override;
  void SetPlaySelectedTracks(bool checked) override;
  void ApplyBuiltInSkin() override;
  void ApplySkinDirectory(const QString& folder) override;
  // A skin archive (.wsz or .zip): load, release the widgets, lay out, repaint at once. An
  // archive that cannot be used raises before anything changes. (Skins from a path or a drop
  // go through SkinPaths to these three.)
  void ApplySkinArchive(const QString& path) override;

  // ---- A later launch (and the media control, through MediaControlBridge) ----
  // Puts the disc image DISC or the drive DEVICE in the place of the disc in use: playback
  // stops and the new disc is read at once. False with a message when it cannot be used; the
  // player keeps its disc then.
  bool SwitchDisc(const std::string& disc, const std::string& device, std::string& error);
  // As a PLAY argument does: the disc from track 1.
  void PlayFromStart();

  // ---- Face scale ----
  // The scale the face is drawn at and the pixel arithmetic that goes with it. The face
  // stays a 275 x 116 grid: every pointer position is mapped back to it before the handlers
  // see it.
  const FaceScale& Scale() const { return scale_; }
  // Takes the scale from Services.scale when set (1..4), else from the screen's ratio, and
  // sizes the window for it. Run at creation, at every show and when the screen changes.
  void ApplyScale();

  // ---- Keyboard focus and accessibility ----
  // The link that takes Tab, the focused control's keys, the focus frame's paint and the end
  // of every key or pointer command; nullptr for none.
  void SetFaceHooks(FaceHooks* hooks) { access_ = hooks; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab move the focus over the face's controls (FaceAccessibility).
  bool focusNextPrevChild(bool next) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Watches the native window's pointer events for their unrounded positions.
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // After every refresh that follows a poll of the drive (the end of AudioCDChange): what
  // watches the window's state (the media control, the state dump) reads it from here.
  void Refreshed();

 private:
  struct MenuRow;
  struct HitRow;
  struct ReleaseRow;
  struct KeyRow;
  static const MenuRow kMenu[];
  static const HitRow kHitOrder[];
  static const ReleaseRow kReleaseOrder[];
  static const KeyRow kPlainKeys[];
  static const KeyRow kCtrlKeys[];
  static const KeyRow kAltKeys[];
  // Looks of playStatusIndicator, by meaning.
  enum Symbol { kBlank, kStopped, kPaused, kPlaying };

  void buildMenu();
  void menuChosen(QAction* item, void (TForm1::*handler)(TObject*));
  // Runs the press-and-move cascade; the row of the first widget hit, or -1.
  int cascade(int x, int y);
  bool runKey(const KeyRow* table, std::size_t count, TWord key);
  void showStatus(int symbol);
  void lightTitleBar(bool lit);

  // Release actions that are not commands of their own.
  void closeReleased();
  void minimizeReleased();
  void ejectReleased();
  void positionBarReleased();
  void volumeKnobReleased();
  void playListReleased();
  void showSkinChooser();
  void toggleEasyMove();

  QImage surface_;
  TCanvas canvas_;
  // The face at scale k (device pixels), kept up to date with surface_ when k > 1.
  FaceScale scale_;
  QImage device_;
  bool screenWatched_ = false;
  void surfaceChanged(const TRect& r);
  QPoint facePoint(const QMouseEvent* event);
  QPointF windowPointer_;
  bool windowPointerValid_ = false;
  void moveByFacePixels(int dx, int dy);
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  bool trayAvailable_ = true;
  bool created_ = false;
  // The face's keyboard focus and accessibility (FaceAccessLink), when one is linked.
  FaceHooks* access_ = nullptr;
};

// The one main window, stored by CreateForm before its constructor runs.
extern TForm1* Form1;
