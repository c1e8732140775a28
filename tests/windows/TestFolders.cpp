// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Builds paths, files and links under one temporary directory, and swaps an environment variable
// for the length of a scope.
TestFolders::TestFolders() = default;

QString TestFolders::Path(const QString& relative) const {
  return relative.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + relative;
}

QString TestFolders::Folder(const QString& relative) const {
  QDir().mkpath(Path(relative));
  return Path(relative);
}

QString TestFolders::File(const QString& relative, const QByteArray& bytes) const {
  const QString path = Path(relative);
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

void TestFolders::Link(const QString& relative, const QString& target) const {
  QFile::link(target, Path(relative));
}

// The old state is read in the initialisers, before the body changes it. Only the pointer to name
// is kept, so the text must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
  if (value.isNull())
    qunsetenv(name);
  else
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
  // had_ tells a variable that was unset from one that was set to nothing.
  if (had_)
    qputenv(name_, old_);
  else
    qunsetenv(name_);
}
