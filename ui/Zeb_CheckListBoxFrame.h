#pragma once

#include "core/Zeb_CheckListModel.h"
#include "ui/Zeb_BaseFrame.h"

#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// A check list of names with a filter, up/down buttons that move the selected
// name, and buttons that check or uncheck every name. Used where the user
// picks and orders entries of a list (main tabs, field lists).
class TCheckListBoxFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TCheckListBoxFrame(QWidget *parent = nullptr);

    // Fills the list (see TCheckListModel::SetCheckItems); `onChange` is
    // called after every change the user makes.
    void SetCheckItems(const QStringList &checkList, const QStringList &orderList, std::function<void()> onChange = {},
                       const QStringList &disabledList = {}, const QStringList &greyList = {});
    QString GetCheckedItems(const QString &quote, const QStringList &reference, bool allItems, bool withoutNumbers,
                            QChar separator = QLatin1Char(',')) const;

    // Moves the selected name one place up (-1) or down (+1).
    void MoveSelected(int direction);
    void SetAllChecked(bool checked);

    const TCheckListModel &Model() const { return model_; }
    QListWidget *List() const { return list_; }
    QLineEdit *FilterEdit() const { return filter_; }
    QPushButton *SelectAllButton() const { return selectAll_; }
    QPushButton *DeselectAllButton() const { return deselectAll_; }
    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }
    int Columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(int selectRow);
    void itemChanged(QListWidgetItem *item);
    void changed();
    void applyColumns();

    TCheckListModel model_;
    std::function<void()> onChange_;
    QListWidget *list_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QPushButton *selectAll_ = nullptr;
    QPushButton *deselectAll_ = nullptr;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
    bool filling_ = false;
    int columns_ = 1;
};
