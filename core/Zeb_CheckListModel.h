#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The items of a check list as plain data: names (each optionally written with
// ":" and a number in the input lists), their check marks and order, and the
// filter that limits which of them are shown. The check list frame is a view
// of this model.
class TCheckListModel {
public:
    enum class Mark { Unchecked, Checked, Greyed };

    struct Item {
        QString name;
        int number = 0;
        Mark mark = Mark::Unchecked;
        bool disabled = false;
    };

    // The names of the order list first, in their order and unchecked; then
    // every name of the check list: a name already there is checked (greyed
    // instead when a grey list is given and holds it), a new name is appended
    // unchecked. Every name the disabled list holds is disabled, ticked or not.
    void SetCheckItems(const QStringList &checkList, const QStringList &orderList, const QStringList &disabledList = {},
                       const QStringList &greyList = {});

    // Only names that begin with the filter (letter case ignored) are shown.
    // Check marks and order set meanwhile are kept.
    void SetFilter(const QString &filter);
    QString Filter() const { return filter_; }

    // The shown items, in order.
    QList<Item> Shown() const;
    int ShownCount() const;
    // Index into all items of the shown item `row`; -1 when out of range.
    int ItemIndexOfShown(int row) const;

    // Check marks of shown rows. A disabled item keeps its mark.
    void SetChecked(int row, bool checked);
    bool IsChecked(int row) const;
    // Every shown, enabled item.
    void SetAllChecked(bool checked);

    // Exchanges the shown item `row` with its shown neighbour above (-1) or
    // below (+1); returns the row it ends on, or `row` when it cannot move.
    int Move(int row, int direction);

    // The checked items (every item with allItems) in order, each in `quote`
    // and, unless withoutNumbers, followed by ":" and its number when
    // `reference` gives the name a number other than 0; joined by `separator`.
    // Items hidden by the filter count too, so a filter never drops a choice.
    QString GetCheckedItems(const QString &quote, const QStringList &reference, bool allItems, bool withoutNumbers,
                            QChar separator = QLatin1Char(',')) const;

    const QList<Item> &AllItems() const { return items_; }

    // "Name:30" -> ("Name", 30); without ":" or number, 0.
    static QString NameOf(const QString &entry);
    static int NumberOf(const QString &entry);

private:
    bool isShown(const Item &item) const;
    int indexOfName(const QString &name) const;

    QList<Item> items_;
    QString filter_;
};

// Columns of a check list in a frame of this width (135 pixels a column, at least one).
int CheckListColumns(int widthPixels);
