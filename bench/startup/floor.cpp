// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the start-up and idle figures: the least a Qt 6 program with Velmora's
// presence costs. A frameless 275 x 116 window that blits one image, a tray icon and a
// one-second timer that repaints a small area, as the player's poll does.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class FloorWindow : public QWidget {
 public:
  FloorWindow()
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
        image_(275, 116, QImage::Format_RGB32) {
    setFixedSize(275, 116);
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(Qt::darkGray);
  }
  void Tick() {
    ++ticks_;
    QPainter p(&image_);
    p.fillRect(48, 26, 48, 13, ticks_ % 2 ? Qt::green : Qt::darkGreen);
    update(48, 26, 48, 13);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.drawImage(e->rect(), image_, e->rect());
    if (!marked_) {
      marked_ = true;
      markFirstPaint();
    }
  }

 private:
  static void markFirstPaint() {
    const QByteArray path = qgetenv("VELMORA_FIRST_PAINT_FILE");
    if (path.isEmpty()) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::WriteOnly))
      f.write(QByteArray::number(ts.tv_sec) + "." +
              QByteArray::number(ts.tv_nsec).rightJustified(9, '0') + "\n");
  }
  QImage image_;
  int ticks_ = 0;
  bool marked_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FloorWindow w;
  QImage iconImage(16, 16, QImage::Format_ARGB32);
  iconImage.fill(Qt::red);
  QSystemTrayIcon tray(QIcon(QPixmap::fromImage(iconImage)));
  tray.setToolTip(QStringLiteral("floor"));
  tray.show();
  QTimer timer;
  timer.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    w.Tick();
    tray.setToolTip(QStringLiteral("floor %1").arg(QDateTime::currentSecsSinceEpoch() % 100));
  });
  timer.start(1000);
  w.show();
  return app.exec();
}
