#include "platform/vcl/TIcon.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include "platform/vcl/Exception.h"

void TIcon::LoadFromResourceName(const QString& name) {
  const QString path = QStringLiteral(":/icons/%1.png").arg(name);
  if (!QFile::exists(path))
    throw Exception(QStringLiteral("Icon resource %1 not found").arg(name).toStdString());
  // Decoded as PNG by name: a QIcon made from the path would have Qt probe every image
  // format plugin for it, which costs start-up time.
  QImage image;
  if (!image.load(path, "PNG"))
    throw Exception(QStringLiteral("Icon resource %1 is not a valid PNG").arg(name).toStdString());
  icon_ = QIcon(QPixmap::fromImage(image));
  // The smaller and larger drawings, where present, keep the icon crisp in a 16 or 22 pixel
  // tray instead of being scaled down from 32.
  for (const char* size : {"16", "22", "48"}) {
    QImage sized;
    if (sized.load(QStringLiteral(":/icons/%1-%2.png").arg(name, QLatin1String(size)), "PNG"))
      icon_.addPixmap(QPixmap::fromImage(sized));
  }
  name_ = name;
}
