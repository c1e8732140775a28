#include "windows/THelpAbout.h"

#include <QEventLoop>
#include <QPointer>

THelpAbout* HelpAbout = nullptr;

THelpAbout::THelpAbout(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Velmora Help About"));
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(320, 240);
}

void THelpAbout::Show() {
  show();
  raise();
  activateWindow();
}

void THelpAbout::Hide() {
  hide();
}

int THelpAbout::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  Show();
  QPointer<THelpAbout> self(this);
  QEventLoop loop;
  while (self && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (self) setWindowModality(Qt::NonModal);
  return 2;  // closed without a choice
}
