// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QPoint>

// Pointer input as the window system delivers it to a list: press, release, double click,
// release for a double click.
namespace WidgetInput {
QPoint RowCentre(QAbstractItemView* view, int row);
void Click(QAbstractItemView* view, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
void DoubleClick(QAbstractItemView* view, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
// A double click on the list's empty area below its rows.
void DoubleClickBelowRows(QAbstractItemView* view);
void Key(QWidget* widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
}  // namespace WidgetInput
