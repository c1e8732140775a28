#include "windows/TForm2.h"

#include <QEventLoop>
#include <QPointer>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Skins"));
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(320, 240);
}

void TForm2::Show() {
  show();
  raise();
  activateWindow();
}

void TForm2::Hide() {
  hide();
}

int TForm2::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  Show();
  QPointer<TForm2> self(this);
  QEventLoop loop;
  while (self && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (self) setWindowModality(Qt::NonModal);
  return 2;  // closed without a choice
}
