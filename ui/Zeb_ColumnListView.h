#pragma once

#include "core/Zeb_ColumnLayout.h"

#include <QStringList>

class QTreeWidget;

// The operations on text-filled list views (report style: a header, one line
// per item, no tree decoration). Column 0 is the item's caption, column k its
// sub-item k.

// Clears and rebuilds the columns.
void SetListViewColumns(QTreeWidget *view, const QString &spec, QChar separator, TColumnAlign defaultAlign);
// Columns from `spec` (left aligned by default), optionally without the old
// items, then one item per row text.
void FillListView(QTreeWidget *view, const QStringList &rows, QChar separator, bool clear, const QString &spec);
// Value 1 becomes the caption, values 2..n the sub-items (n = number of columns).
void AddListViewRow(QTreeWidget *view, const QString &text, QChar separator);
QString GetListViewCell(QTreeWidget *view, int row, int column);
void SetListViewCell(QTreeWidget *view, int row, int column, const QString &text);
// Check boxes in front of every item.
void SetListViewCheckBoxes(QTreeWidget *view, bool on);
bool ListViewHasCheckBoxes(QTreeWidget *view);
QString GetListViewSpec(QTreeWidget *view, bool withLayout, QChar separator);
QString ListViewRowText(QTreeWidget *view, int row, QChar separator);
void ListViewCaptions(QTreeWidget *view, QStringList &list);
// A text file: GetListViewSpec without layout, then ListViewRowText of every item.
bool SaveListView(QTreeWidget *view, const QString &fileName, QChar separator);
