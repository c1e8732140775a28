// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/THelpAbout.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "platform/vcl/TApplication.h"
#include "platform/vcl/TBitmap.h"
#include "platform/vcl/WindowFrame.h"
#include "windows/ModalLoop.h"

THelpAbout* HelpAbout = nullptr;

namespace {

QFont fontOf(const char* family, int pixelHeight, bool bold = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixelHeight);
  f.setBold(bold);
  return f;
}

QLabel* creditLabel(QWidget* parent, const char* name, const QString& text, QRect place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

}  // namespace

THelpAbout::THelpAbout(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Form data: thin caption, no border icons, 197 x 260 fixed client, screen centre.
  setObjectName(QStringLiteral("HelpAbout"));
  setWindowTitle(tr("Velmora Help About"));
  setAttribute(Qt::WA_QuitOnClose, false);
  ModalLoop::Enlist(this);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(fontOf("MS Sans Serif", 11));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));

  TBitmap logo;
  logo.LoadFromResourceName(QStringLiteral("ABOUTLOGO"));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(QPixmap::fromImage(logo.Image()));
  // Aligned to the top and sized to its picture.
  Image1->setGeometry(0, 0, kClientWidth, logo.Height());

  Label4 = creditLabel(this, "Label4", QStringLiteral("Velmora v1.b2"), QRect(0, 112, 201, 19));
  Label4->setFont(fontOf("Arial", 16, true));
  QPalette maroon = Label4->palette();
  maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));  // clMaroon
  Label4->setPalette(maroon);
  Label4->setWordWrap(false);

  Label2 =
      creditLabel(this, "Label2", QStringLiteral("Maltrevi Technologies"), QRect(0, 136, 201, 33));
  Label3 = creditLabel(this, "Label3", tr("Compact disc player for the Linux desktop"),
                       QRect(0, 176, 201, 33));
  Label1 =
      creditLabel(this, "Label1", tr("Plays audio CDs and disc images. Skins: classic BMP sets."),
                  QRect(0, 216, 145, 41));

  Button1 = new QPushButton(tr("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(144, 224, 49, 22);
  Button1->setFont(fontOf("MS Sans Serif", 11));
  QPalette black = Button1->palette();
  black.setColor(QPalette::ButtonText, Qt::black);
  Button1->setPalette(black);
  Button1->setAutoDefault(true);  // Enter, like Space, presses it while it has the focus
  Button1->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(Button1);  // the only control that takes the focus
  Button1->setAccessibleName(Button1->text());
  connect(Button1, &QPushButton::clicked, this, [this] {
    modalResult_ = mrOk;
    HandlerGuard([this] { Button1Click(this); });
  });
}

void THelpAbout::Show() {
  setWindowState(windowState() & ~Qt::WindowMinimized);  // a minimized window comes back
  show();
  raise();
  activateWindow();
}

void THelpAbout::Hide() {
  hide();
}

int THelpAbout::ShowModal() {
  modalResult_ = 0;
  setWindowState(windowState() & ~Qt::WindowMinimized);
  ModalLoop::Run(this, ModalLoop::ProgramWindows(this));
  return modalResult_;
}

void THelpAbout::Button1Click(TObject*) {
  Hide();
}

void THelpAbout::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WindowFrame::CaptionWithoutButtons(this, false);
}

void THelpAbout::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Window managers may offer to minimize the box even without a button for it; minimized,
  // it would leave the program's other windows disabled with nothing to click. Bring it back.
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  QTimer::singleShot(0, this, [this] {
    if (!isVisible() || !isMinimized()) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
  });
}

void THelpAbout::keyPressEvent(QKeyEvent* event) {
  // Button1 is no cancel button: Escape, like every other key the button does not take,
  // stops here instead of reaching a parent.
  event->accept();
}

void THelpAbout::closeEvent(QCloseEvent* event) {
  // The window system's close request (a spontaneous event) is refused: only OK closes the
  // box. The program's own close of every window when it quits is let through, or the
  // box would veto the quit.
  if (event->spontaneous())
    event->ignore();
  else
    event->accept();
}
