#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The report's variables in order of creation. A name with a leading blank is
// a category heading; the variables after it belong to it. Names are found
// regardless of letter case.
class ReportVariables {
public:
    void set(const QString &name, const QVariant &value);
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const; // invalid when missing
    bool remove(const QString &name);
    void clear();
    QStringList names() const;
    // The category a variable belongs to (without the leading blank), empty when none.
    QString categoryOf(const QString &name) const;
    static bool isCategory(const QString &name) { return name.startsWith(QLatin1Char(' ')); }

private:
    int indexOf(const QString &name) const;
    struct Entry {
        QString name;
        QVariant value;
    };
    QList<Entry> entries;
};
