// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TDirectoryListBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "platform/vcl/TApplication.h"
#include "windows/SkinFolders.h"

namespace {
constexpr int kItemHeight = 16;
constexpr int kPathRole = Qt::UserRole;
constexpr int kIndent = 2;  // spaces per level
}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TListBox(parent, kItemHeight) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The lines wait for the first showing: looking up the folder icons and reading the folder
  // would otherwise hold up the program's start for a list rarely opened.
  directory_ = QDir::cleanPath(QDir(QDir::currentPath()).absolutePath());
  built_ = false;
}

void TDirectoryListBox::SetDirectory(const QString& path) {
  directory_ = QDir::cleanPath(QDir(path).absolutePath());
  rebuild();
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
  if (!built_) rebuild();
  TListBox::showEvent(event);
}

void TDirectoryListBox::OpenCurrent() {
  const QListWidgetItem* line = currentItem();
  if (!line) return;
  SetDirectory(line->data(kPathRole).toString());
}

QString TDirectoryListBox::LinePath(int row) const {
  const QListWidgetItem* line = item(row);
  return line ? line->data(kPathRole).toString() : QString();
}

void TDirectoryListBox::rebuild() {
  built_ = true;
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
  auto addLine = [this](const QString& text, const QString& path, int level, const QIcon& icon) {
    auto* line = new QListWidgetItem(icon, QString(level * kIndent, QLatin1Char(' ')) + text);
    line->setData(kPathRole, path);
    addItem(line);
  };

  // The root, then each folder on the way down to the opened one.
  const QStringList parts = directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  addLine(QStringLiteral("/"), QStringLiteral("/"), 0, open);
  QString path;
  for (int i = 0; i < parts.size(); ++i) {
    path += QLatin1Char('/') + parts[i];
    addLine(parts[i], path, i + 1, open);
  }
  const int openedRow = count() - 1;

  // Sub-folders by the rule the skin list uses, so every folder shown there is reachable here.
  const QStringList names = SkinFolders::List(directory_);
  const QString base = directory_ == QLatin1String("/") ? QString() : directory_;
  for (const QString& name : names)
    addLine(name, base + QLatin1Char('/') + name, static_cast<int>(parts.size()) + 1, closed);

  setCurrentRow(openedRow);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  TListBox::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  QListWidgetItem* line = itemAt(event->position().toPoint());
  if (!line) return;
  setCurrentItem(line);
  HandlerGuard([this] { OpenCurrent(); });
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    HandlerGuard([this] { OpenCurrent(); });
    event->accept();
    return;
  }
  TListBox::keyPressEvent(event);
}
