/*
 * Holds frame components through QPointer, so a destroyed object reads as null. Every lookup goes
 * through Items(), which filters such entries out, so callers get only live objects. Name and
 * field lookups compare case-insensitively and return the first match in list order.
 * SortByTabOrder can rearrange that order to follow each window's focus chain.
 */
#include "ui/Zeb_ComponentList.h"

#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "ui/Zeb_DBFunctionsControls.h"

#include <QHash>
#include <QWidget>
#include <algorithm>

namespace {

// Non-widgets never count as focusable. A widget counts only when it is enabled and its focus
// policy is not Qt::NoFocus.
bool TakesFocus(const QObject *component)
{
    const auto *widget = qobject_cast<const QWidget *>(component);
    return widget && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// Where each widget of the windows of `widgets` stands in its focus chain.
QHash<const QWidget *, int> FocusChainPositions(const QList<QWidget *> &widgets)
{
    QHash<const QWidget *, int> positions;
    QList<QWidget *> windows;
    // Each distinct window is walked once, in the order its widgets first appear in the list.
    for (QWidget *widget : widgets) {
        if (!windows.contains(widget->window()))
            windows << widget->window();
    }
    // Positions are numbered consecutively across windows, so every widget of the second window
    // ranks after all widgets of the first. A walk starts at the window itself and ends when the
    // chain returns to the window, hits null, or reaches a widget already numbered.
    for (QWidget *window : windows) {
        QWidget *current = window;
        // The chain is a ring; a bound keeps a broken one from looping.
        for (int step = 0; step < 100000; ++step) {
            current = current->nextInFocusChain();
            if (!current || current == window || positions.contains(current))
                break;
            positions.insert(current, int(positions.size()));
        }
    }
    return positions;
}

} // namespace

void tZebComponentList::Add(QObject *component)
{
    // Null pointers and components already in the live list are ignored, so the list holds no
    // duplicates.
    if (component && !Items().contains(component))
        items_.append(component);
}

void tZebComponentList::Remove(QObject *component)
{
    // Besides the given component, this also prunes every entry whose object has already been
    // destroyed.
    items_.removeIf([component](const QPointer<QObject> &item) { return item.isNull() || item == component; });
}

QList<QObject *> tZebComponentList::Items() const
{
    QList<QObject *> alive;
    for (const QPointer<QObject> &item : items_) {
        if (item)
            alive << item.data();
    }
    return alive;
}

QObject *tZebComponentList::FindByName(const QString &name) const
{
    for (QObject *item : Items()) {
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

QObject *tZebComponentList::FindByField(const QString &field, bool onlyFocusable) const
{
    // "Kunde.Name" splits into table "Kunde" and name "Name". Without a dot, the table stays empty
    // and matches any table. Both parts are trimmed.
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    const QString table = dot < 0 ? QString() : field.left(dot).trimmed();
    const QString name = (dot < 0 ? field : field.mid(dot + 1)).trimmed();
    for (QObject *item : Items()) {
        if (GetControlFieldName(item).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The table matches either the data set's data-table name or GetTableName(dataSet, 0);
        // only when both differ is the component skipped.
        if (!table.isEmpty() && GetDataTableName(GetControlDataSet(item)).compare(table, Qt::CaseInsensitive) != 0 &&
            GetTableName(GetControlDataSet(item), 0).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (onlyFocusable && !TakesFocus(item))
            continue;
        return item;
    }
    return nullptr;
}

QList<QObject *> tZebComponentList::FindByFirstWord(const QString &word) const
{
    QList<QObject *> found;
    for (QObject *item : Items()) {
        if (ExtractWord(1, item->objectName(), QStringLiteral("_")).compare(word, Qt::CaseInsensitive) == 0)
            found << item;
    }
    return found;
}

void tZebComponentList::SortByTabOrder()
{
    QList<QObject *> items = Items();
    QList<QWidget *> widgets;
    for (QObject *item : items) {
        if (auto *widget = qobject_cast<QWidget *>(item))
            widgets << widget;
    }
    const QHash<const QWidget *, int> positions = FocusChainPositions(widgets);
    auto rank = [&positions](QObject *item) {
        const auto *widget = qobject_cast<const QWidget *>(item);
        // Widgets missing from every focus chain rank just after all found widgets, and
        // non-widgets rank last with INT_MAX. Together with the stable sort below, equal ranks
        // keep their previous order.
        return widget ? positions.value(widget, int(positions.size())) : std::numeric_limits<int>::max();
    };
    std::stable_sort(items.begin(), items.end(), [&rank](QObject *a, QObject *b) { return rank(a) < rank(b); });
    // Rebuilding from the live list also drops the entries of destroyed components.
    items_.clear();
    for (QObject *item : items)
        items_.append(item);
}
