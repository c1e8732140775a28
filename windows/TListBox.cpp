// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TListBox.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "platform/vcl/TApplication.h"

namespace {

// Every row gets the list's item height, whatever the font would ask for.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
  }

 private:
  int height_;
};

}  // namespace

TListBox::TListBox(QWidget* parent, int itemHeight) : QListWidget(parent), itemHeight_(itemHeight) {
  // The view does not own its delegate; the parent given here is what deletes it with the list.
  setItemDelegate(new FixedHeightDelegate(this, itemHeight));
  // Lets the view measure one row for all, which holds because the delegate fixes the height.
  setUniformItemSizes(true);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int TListBox::SelCount() const {
  int n = 0;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) ++n;
  return n;
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class goes first, so its own handling is done before OnDblClick runs. The position is
  // not checked: a left double click below the last row calls it too.
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton || !OnDblClick) return;
  HandlerGuard([this] { OnDblClick(this); });
}
