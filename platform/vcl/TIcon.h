// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// An icon; copied by Assign, never shared.
class TIcon {
 public:
  // Loads the embedded icon resource NAME (":/icons/NAME.png"). Raises Exception if missing.
  void LoadFromResourceName(const QString& name);
  void Assign(const TIcon& other) {
    icon_ = other.icon_;
    name_ = other.name_;
  }
  bool Empty() const { return icon_.isNull(); }
  const QIcon& Handle() const { return icon_; }
  // The resource it was loaded from, so tests and the tray can tell icons apart.
  const QString& Name() const { return name_; }

 private:
  QIcon icon_;
  QString name_;
};
