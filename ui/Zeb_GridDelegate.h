#pragma once

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>

// The titles of the data grid: the caption of each column (broken into lines
// where it is wide) under a band with the group title of its field; columns
// side by side with the same group title share one band.
class TXDGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TXDGridHeader(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString titleOf(int logicalIndex) const;
    bool hasTitles() const;
    int bandHeight() const;
};

// The in-place editors of the data grid: a pick list for fields with
// INPUTDEFAULTS, a masked edit with the field's picture for the others.
// Check boxes toggle on a click and memos open the memo editor, so those
// columns get no in-place editor.
class TXDGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// The memo editor: the text in a window under the mouse, read-only unless
// `editable` (then on `editColour`), blue bold text. True when the user
// confirmed a change.
bool EditMemoText(QWidget *parent, const QString &caption, QString &text, bool editable, const QColor &editColour);
