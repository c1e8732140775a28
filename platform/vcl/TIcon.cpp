#include "platform/vcl/TIcon.h"

#include <QFile>

#include "platform/vcl/Exception.h"

void TIcon::LoadFromResourceName(const QString& name) {
  const QString path = QStringLiteral(":/icons/%1.png").arg(name);
  if (!QFile::exists(path))
    throw Exception(QStringLiteral("Icon resource %1 not found").arg(name).toStdString());
  icon_ = QIcon(path);
  name_ = name;
}
