// SPDX-License-Identifier: GPL-3.0-or-later
// velmora_drag_source PATH...: a small window titled "velmora-drag-source"; a press on it
// starts a real drag (XDND on X11) of the paths as file URLs, which ends where the pointer
// is released. Prints the drop action ("copy" or "ignored") and exits.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("velmora-drag-source"));
    resize(120, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::CopyAction ? "copy" : "ignored");
    std::fflush(stdout);
    // The target fetches the data after the drop: stay for it.
    QTimer::singleShot(1500, qApp, &QApplication::quit);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  Source source(urls);
  source.move(0, 0);
  source.show();
  return app.exec();
}
