#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// A non-owning list of the components of a frame (controls, actions, data
// sets), with the look-ups the frames use to find their controls. Entries
// that are destroyed drop out by themselves.
class tZebComponentList {
public:
    void Add(QObject *component);
    void Remove(QObject *component);
    void Clear() { items_.clear(); }
    // The components still alive, in list order.
    QList<QObject *> Items() const;
    int Count() const { return int(Items().size()); }

    // By component name (object name), ignoring letter case; null when missing.
    QObject *FindByName(const QString &name) const;
    // By data field, given as "Feld" or "Tabelle.Feld" (letter case ignored);
    // with onlyFocusable only enabled widgets that take the focus count.
    QObject *FindByField(const QString &field, bool onlyFocusable = false) const;
    // The components whose name has `word` as its first "_"-separated word.
    QList<QObject *> FindByFirstWord(const QString &word) const;

    // Widgets in tab order (their place in the focus chain of their window),
    // the other components after them in their previous order.
    void SortByTabOrder();

private:
    QList<QPointer<QObject>> items_;
};
