// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/WidgetInput.h"

#include <QTest>

namespace WidgetInput {

// Turns list rows into points and sends mouse and key events through QTest. Item rectangles are in
// viewport coordinates, so mouse events go to the viewport and not to the view itself.
QPoint RowCentre(QAbstractItemView* view, int row) {
  return view->visualRect(view->model()->index(row, 0)).center();
}

void Click(QAbstractItemView* view, int row, Qt::KeyboardModifiers mods) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, RowCentre(view, row));
}

namespace {
void doubleClickAt(QAbstractItemView* view, QPoint p, Qt::KeyboardModifiers mods) {
  QWidget* vp = view->viewport();
  QTest::mousePress(vp, Qt::LeftButton, mods, p);
  QTest::mouseRelease(vp, Qt::LeftButton, mods, p);
  QTest::mouseDClick(vp, Qt::LeftButton, mods, p);
  // Without this release the button would still count as held.
  QTest::mouseRelease(vp, Qt::LeftButton, mods, p);
}
}  // namespace

void DoubleClick(QAbstractItemView* view, int row, Qt::KeyboardModifiers mods) {
  doubleClickAt(view, RowCentre(view, row), mods);
}

void DoubleClickBelowRows(QAbstractItemView* view) {
  // Three pixels above the bottom edge, which is blank only while the rows do not fill the
  // viewport.
  doubleClickAt(view, QPoint(5, view->viewport()->height() - 3), Qt::NoModifier);
}

void Key(QWidget* widget, int key, Qt::KeyboardModifiers mods) {
  QTest::keyClick(widget, static_cast<Qt::Key>(key), mods);
}

}  // namespace WidgetInput
