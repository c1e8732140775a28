// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// A scratch folder tree for one test, removed afterwards.
class TestFolders {
 public:
  TestFolders();
  QString Path(const QString& relative = QString()) const;
  // Creates a folder (and its parents); returns its path.
  QString Folder(const QString& relative) const;
  // Creates a file with the given bytes; returns its path.
  QString File(const QString& relative, const QByteArray& bytes = "x") const;
  // Creates a symbolic link relative -> target.
  void Link(const QString& relative, const QString& target) const;
  bool Valid() const { return dir_.isValid(); }

 private:
  QTemporaryDir dir_;
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value);  // a null value unsets it
  ~ScopedEnv();

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};
