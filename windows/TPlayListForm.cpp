// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TPlayListForm.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>

#include "cd/TAudioCD.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/TApplication.h"
#include "platform/vcl/WindowFrame.h"
#include "windows/MainWindowLink.h"
#include "windows/ModalLoop.h"
#include "windows/TListBox.h"

TPlayListForm* PlayListForm = nullptr;
bool lastMediaPresent = false;

namespace {

QFont arial11() {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  return f;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(place);
  b->setFont(arial11());
  QPalette p = b->palette();
  p.setColor(QPalette::ButtonText, Qt::black);
  b->setPalette(p);
  b->setAutoDefault(true);  // Enter presses the button that has the focus
  return b;
}

}  // namespace

TPlayListForm::TPlayListForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Form data: sizeable tool window without border icons, at (462, 208) as designed; its
  // 193 x 289 outer size is a 185 x 261 client area inside the design's frame.
  setObjectName(QStringLiteral("PlayListForm"));
  setWindowTitle(tr("Velmora Play List"));
  setAttribute(Qt::WA_QuitOnClose, false);
  ModalLoop::Enlist(this);
  QFont formFont(QStringLiteral("MS Sans Serif"));
  formFont.setPixelSize(11);
  setFont(formFont);
  move(462, 208);
  resize(185, 261);

  ListBox1 = new TListBox(this, 14);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(0, 0, width(), 233);
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setFont(arial11());
  QPalette lp = ListBox1->palette();
  lp.setColor(QPalette::Base, Qt::black);
  lp.setColor(QPalette::Text, Qt::white);
  ListBox1->setPalette(lp);
  ListBox1->OnDblClick = TNotifyEvent(this, &TPlayListForm::ListBox1DblClick);
  // The list's click event: any change of the selection by the user.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this,
          [this] { HandlerGuard([this] { ListBox1Click(ListBox1); }); });

  Button1 = button(this, "Button1", tr("Play"), QRect(8, 240, 97, 17));
  Button2 = button(this, "Button2", tr("Cancel"), QRect(120, 240, 57, 17));
  connect(Button1, &QPushButton::clicked, this,
          [this] { HandlerGuard([this] { Button1Click(this); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { HandlerGuard([this] { Button2Click(this); }); });
  // For a screen reader: the list is "Tracks"; the buttons are named by their captions (the
  // play button's follows its caption as the selection changes it). Tab: list, Play, Cancel.
  ListBox1->setAccessibleName(tr("Tracks"));
  Button2->setAccessibleName(Button2->text());
  setTabOrder(ListBox1, Button1);
  setTabOrder(Button1, Button2);

  Timer1 = std::make_unique<TTimer>();
  Timer1->SetInterval(1000);
  Timer1->OnTimer = TNotifyEvent(this, &TPlayListForm::Timer1Timer);
  FormCreate(this);
}

TPlayListForm::~TPlayListForm() = default;

void TPlayListForm::Show() {
  setWindowState(windowState() & ~Qt::WindowMinimized);  // a minimized window comes back
  show();
  raise();
  activateWindow();
}

void TPlayListForm::Hide() {
  hide();
}

int TPlayListForm::ShowModal() {
  ModalLoop::Run(this, ModalLoop::ProgramWindows(this));
  return 0;
}

// ---- Handlers --------------------------------------------------------------------------

void TPlayListForm::FormCreate(TObject*) {
  Timer1->SetEnabled(false);
}

void TPlayListForm::FormShow(TObject*) {
  FillTrackList();
  Timer1->SetEnabled(true);
}

void TPlayListForm::FormHide(TObject*) {
  Timer1->SetEnabled(false);
}

void TPlayListForm::Timer1Timer(TObject*) {
  const bool present = MainWindow && MainWindow->AudioCD().mediaPresent;
  if (present != lastMediaPresent) FillTrackList();
  lastMediaPresent = present;
}

void TPlayListForm::FillTrackList() {
  ListBox1->clear();
  if (MainWindow) {
    const TAudioCD& cd = MainWindow->AudioCD();
    if (cd.mediaPresent) {
      // Bounded by the table as well as by the count, should the two ever disagree.
      const int n = std::min<int>(cd.trackCount, static_cast<int>(cd.tracks.size()));
      for (int i = 0; i < n; ++i) ListBox1->addItem(AnsiCodePage::ToUnicode(cd.tracks[i]->title));
    }
  }
  ListBox1->scrollToTop();
  UpdatePlayButton();
}

void TPlayListForm::RetitleTracks() {
  if (!MainWindow) return;
  const TAudioCD& cd = MainWindow->AudioCD();
  const int n = std::min<int>(ListBox1->count(), static_cast<int>(cd.tracks.size()));
  for (int i = 0; i < n; ++i)
    ListBox1->item(i)->setText(AnsiCodePage::ToUnicode(cd.tracks[i]->title));
}

void TPlayListForm::ListBox1Click(TObject*) {
  UpdatePlayButton();
}

void TPlayListForm::UpdatePlayButton() {
  const int selected = ListBox1->SelCount();
  if (selected == 0) {
    Button1->setEnabled(false);  // the caption stays what it was
    return;
  }
  Button1->setEnabled(true);
  Button1->setText(selected == 1 ? tr("Play from...") : tr("Play selection"));
}

void TPlayListForm::Button1Click(TObject*) {
  playSelection(false);
}

void TPlayListForm::ListBox1DblClick(TObject*) {
  playSelection(true);
}

void TPlayListForm::Button2Click(TObject*) {
  Hide();
}

void TPlayListForm::playSelection(bool invertMark) {
  const int selected = ListBox1->SelCount();
  if (MainWindow && selected > 0) {
    TAudioCD& cd = MainWindow->AudioCD();
    int first = 0;  // tested from index 0 upwards
    while (!ListBox1->item(first)->isSelected()) ++first;
    if (selected >= 2) {
      // Every track of the table takes its item's selection; a track without an item (the
      // disc changed since the last refill) is not selected.
      for (std::size_t i = 0; i < cd.tracks.size(); ++i) {
        const QListWidgetItem* line = ListBox1->item(static_cast<int>(i));
        cd.tracks[i]->selected = line && line->isSelected();
      }
      MainWindow->SetPlaySelectedTracks(invertMark ? !MainWindow->PlaySelectedTracks() : true);
    }
    cd.currentTrack = first + 1;
    MainWindow->PlayCD();
  }
  Hide();
}

// ---- Qt events -------------------------------------------------------------------------

void TPlayListForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WindowFrame::CaptionWithoutButtons(this, true);
  // A window system restoring the window is no new showing.
  if (event->spontaneous()) return;
  HandlerGuard([this] { FormShow(this); });
}

void TPlayListForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  HandlerGuard([this] { FormHide(this); });
}

void TPlayListForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ListBox1->resize(width(), ListBox1->height());  // aligned to the top edge
}
