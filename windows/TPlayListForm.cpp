#include "windows/TPlayListForm.h"

#include <QEventLoop>
#include <QPointer>

TPlayListForm* PlayListForm = nullptr;

TPlayListForm::TPlayListForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Velmora Play List"));
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(320, 240);
}

void TPlayListForm::Show() {
  show();
  raise();
  activateWindow();
}

void TPlayListForm::Hide() {
  hide();
}

int TPlayListForm::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  Show();
  QPointer<TPlayListForm> self(this);
  QEventLoop loop;
  while (self && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (self) setWindowModality(Qt::NonModal);
  return 2;  // closed without a choice
}
