/*
 * Holds a check list as an ordered list of items plus a filter string. Every public row number
 * counts only the items that pass the filter, and ItemIndexOfShown maps such a row to its index in
 * items_. SetCheckItems rebuilds items_ from the order list and the check list; NameOf and
 * NumberOf split an optional trailing ":" number off each entry. A filter never removes items, so
 * check marks, moves and GetCheckedItems still cover hidden ones. Every name comparison ignores
 * letter case.
 */
#include "core/Zeb_CheckListModel.h"

#include <algorithm>

namespace {

// Compares with the parsed name of each entry, so a list entry "Alpha:30" matches the item
// "alpha".
bool holdsName(const QStringList &list, const QString &name)
{
    return std::any_of(list.begin(), list.end(), [&name](const QString &entry) {
        return TCheckListModel::NameOf(entry).compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

namespace {

// The position of the ":" that introduces the entry's number; -1 when the
// entry has no number (a ":" inside a name stays part of it).
qsizetype numberColon(const QString &entry, int *number)
{
    // The last ":" is the candidate, so "A:B:7" gives name "A:B" and number 7, while in "A:B" the
    // text "B" is no integer and the whole entry stays the name.
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return -1;
    bool ok = false;
    // Blanks around the number are allowed ("Alpha : 12" gives 12); "Alpha:" fails to convert, so
    // its ":" stays in the name.
    const int value = entry.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok)
        return -1;
    if (number)
        *number = value;
    return colon;
}

} // namespace

QString TCheckListModel::NameOf(const QString &entry)
{
    const qsizetype colon = numberColon(entry, nullptr);
    return (colon < 0 ? entry : entry.left(colon)).trimmed();
}

int TCheckListModel::NumberOf(const QString &entry)
{
    int number = 0;
    // The number stays 0 when numberColon finds no number, because it writes only on success.
    numberColon(entry, &number);
    return number;
}

void TCheckListModel::SetCheckItems(const QStringList &checkList, const QStringList &orderList,
                                    const QStringList &disabledList, const QStringList &greyList)
{
    // Every earlier item and mark is dropped; nothing carries over from the previous list.
    items_.clear();
    for (const QString &entry : orderList) {
        const QString name = NameOf(entry);
        // Skips empty names, and skips repeats of a name so that its first position in the order
        // list is the one kept.
        if (name.isEmpty() || indexOfName(name) >= 0)
            continue;
        items_ << Item{name, NumberOf(entry), Mark::Unchecked, holdsName(disabledList, name)};
    }
    for (const QString &entry : checkList) {
        const QString name = NameOf(entry);
        if (name.isEmpty())
            continue;
        const int index = indexOfName(name);
        // A name missing from the order list is appended unchecked, not checked.
        if (index < 0) {
            items_ << Item{name, NumberOf(entry), Mark::Unchecked, holdsName(disabledList, name)};
            continue;
        }
        Item &item = items_[index];
        // A number from the order list wins; the check list supplies one only where the item had
        // 0.
        if (item.number == 0)
            item.number = NumberOf(entry);
        item.mark = !greyList.isEmpty() && holdsName(greyList, name) ? Mark::Greyed : Mark::Checked;
    }
}

void TCheckListModel::SetFilter(const QString &filter)
{
    filter_ = filter;
}

bool TCheckListModel::isShown(const Item &item) const
{
    // Prefix match, so an empty filter shows every item.
    return filter_.isEmpty() || item.name.startsWith(filter_, Qt::CaseInsensitive);
}

int TCheckListModel::indexOfName(const QString &name) const
{
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QList<TCheckListModel::Item> TCheckListModel::Shown() const
{
    QList<Item> shown;
    for (const Item &item : items_) {
        if (isShown(item))
            shown << item;
    }
    return shown;
}

int TCheckListModel::ShownCount() const
{
    return int(std::count_if(items_.begin(), items_.end(), [this](const Item &item) { return isShown(item); }));
}

int TCheckListModel::ItemIndexOfShown(int row) const
{
    if (row < 0)
        return -1;
    // Counts only shown items; with A, B, C and B hidden, row 1 maps to index 2.
    int seen = 0;
    for (int i = 0; i < items_.size(); ++i) {
        if (!isShown(items_.at(i)))
            continue;
        if (seen == row)
            return i;
        ++seen;
    }
    return -1;
}

void TCheckListModel::SetChecked(int row, bool checked)
{
    const int index = ItemIndexOfShown(row);
    if (index < 0 || items_.at(index).disabled)
        return;
    items_[index].mark = checked ? Mark::Checked : Mark::Unchecked;
}

bool TCheckListModel::IsChecked(int row) const
{
    const int index = ItemIndexOfShown(row);
    // A greyed item counts as checked.
    return index >= 0 && items_.at(index).mark != Mark::Unchecked;
}

void TCheckListModel::SetAllChecked(bool checked)
{
    for (Item &item : items_) {
        if (isShown(item) && !item.disabled)
            item.mark = checked ? Mark::Checked : Mark::Unchecked;
    }
}

int TCheckListModel::Move(int row, int direction)
{
    const int from = ItemIndexOfShown(row);
    // Both ends are shown rows, so hidden items between them stay in place: with A, B, C and B
    // hidden, Move(0, +1) gives C, B, A. Any direction other than a negative one moves down.
    const int to = ItemIndexOfShown(row + (direction < 0 ? -1 : 1));
    if (from < 0 || to < 0)
        return row;
    items_.swapItemsAt(from, to);
    return row + (direction < 0 ? -1 : 1);
}

QString TCheckListModel::GetCheckedItems(const QString &quote, const QStringList &reference, bool allItems,
                                         bool withoutNumbers, QChar separator) const
{
    QStringList parts;
    for (const Item &item : items_) {
        // Greyed items are written like checked ones.
        if (!allItems && item.mark == Mark::Unchecked)
            continue;
        QString part = quote + item.name + quote;
        if (!withoutNumbers) {
            // The number comes from `reference`, not from item.number; only the first entry with
            // the item's name counts, even when its number is 0.
            for (const QString &entry : reference) {
                if (NameOf(entry).compare(item.name, Qt::CaseInsensitive) != 0)
                    continue;
                const int number = NumberOf(entry);
                if (number != 0)
                    part += QLatin1Char(':') + QString::number(number);
                break;
            }
        }
        parts << part;
    }
    QString text = parts.join(separator);
    // Removes separators left at the end, such as a last name ending in the separator character
    // when `quote` is empty.
    while (text.endsWith(separator))
        text.chop(1);
    return text;
}

int CheckListColumns(int widthPixels)
{
    // Integer division: 400 pixels give 2 columns; anything under 270, including 0, gives 1.
    return std::max(1, widthPixels / 135);
}
