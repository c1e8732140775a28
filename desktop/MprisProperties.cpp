// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisProperties.h"

#include <QDBusError>
#include <QMetaProperty>

#include "desktop/MprisHost.h"
#include "desktop/MprisPlayer.h"

// Serves property reads and writes for the other adaptors on the same object through Qt's
// meta-object data, so a new Q_PROPERTY there needs no change here. Each call first finds its
// target with adaptor(), then the property by name. Set does all its checks before it enters
// host_.Command, and each failed check answers through host_.Refuse and returns.
MprisProperties::MprisProperties(QObject* parent, MprisHost& host)
    : QDBusAbstractAdaptor(parent), host_(host) {}

QObject* MprisProperties::adaptor(const QString& interface) {
  for (QObject* child : parent()->children()) {
    const QMetaObject* meta = child->metaObject();
    const int info = meta->indexOfClassInfo("D-Bus Interface");
    // Skipping this object means a request for the Properties interface's own properties ends in
    // UnknownInterface.
    if (child != this && info >= 0 && interface == QLatin1String(meta->classInfo(info).value()))
      return child;
  }
  host_.Refuse(QDBusError::UnknownInterface,
               QStringLiteral("No interface %1 at this object").arg(interface));
  return nullptr;
}

QDBusVariant MprisProperties::Get(const QString& interface, const QString& name) {
  QObject* target = adaptor(interface);
  if (!target) return {};
  const QMetaObject* meta = target->metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  // Catches both an unknown name (index -1) and properties inherited from QObject, such as
  // objectName, which lie below the offset.
  if (index < meta->propertyOffset()) {
    host_.Refuse(QDBusError::UnknownProperty, QStringLiteral("No property %1").arg(name));
    return {};
  }
  return QDBusVariant(meta->property(index).read(target));
}

QVariantMap MprisProperties::GetAll(const QString& interface) {
  QVariantMap all;
  QObject* target = adaptor(interface);
  if (!target) return all;
  const QMetaObject* meta = target->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    all.insert(QLatin1String(meta->property(i).name()), meta->property(i).read(target));
  return all;
}

void MprisProperties::Set(const QString& interface, const QString& name,
                          const QDBusVariant& value) {
  QObject* target = adaptor(interface);
  if (!target) return;
  const QMetaObject* meta = target->metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  if (index < meta->propertyOffset()) {
    host_.Refuse(QDBusError::UnknownProperty, QStringLiteral("No property %1").arg(name));
    return;
  }
  const QMetaProperty property = meta->property(index);
  // Without this check the write below would fail unnoticed, as its result is not looked at.
  if (!property.isWritable()) {
    host_.Refuse(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                 QStringLiteral("%1 is read-only").arg(name));
    return;
  }
  QVariant v = value.variant();
  // Converts v in place to the declared type: an integer 1 sent for Volume becomes the double 1.0.
  if (!v.convert(property.metaType())) {
    host_.Refuse(QDBusError::InvalidArgs,
                 QStringLiteral("%1 takes a %2").arg(name, property.typeName()));
    return;
  }
  if (qobject_cast<MprisPlayer*>(target) && name == QLatin1String("LoopStatus")) {
    QString why;
    const QDBusError::ErrorType refusal = MprisPlayer::RefuseLoopStatus(v.toString(), why);
    if (refusal != QDBusError::NoError) {
      host_.Refuse(refusal, why);
      return;
    }
  }
  // Running the setter inside Command refuses it while a dialog is open and lets the reply go out
  // early if one opens.
  host_.Command([&] { property.write(target, v); });
}
