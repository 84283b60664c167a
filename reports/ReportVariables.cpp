/*
 * Keeps variables in a list searched linearly and case-insensitively, so the order of entries
 * carries the category grouping.
 */
#include "reports/ReportVariables.h"

int ReportVariables::indexOf(const QString &name) const
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ReportVariables::set(const QString &name, const QVariant &value)
{
    const int index = indexOf(name);
    // An existing entry keeps its position and spelling; a new one is appended, so it falls under
    // the last category heading.
    if (index >= 0)
        entries[index].value = value;
    else
        entries.append({name, value});
}

bool ReportVariables::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QVariant ReportVariables::value(const QString &name) const
{
    const int index = indexOf(name);
    return index >= 0 ? entries.at(index).value : QVariant();
}

bool ReportVariables::remove(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    entries.removeAt(index);
    return true;
}

void ReportVariables::clear()
{
    entries.clear();
}

QStringList ReportVariables::names() const
{
    QStringList result;
    for (const Entry &entry : entries)
        result << entry.name;
    return result;
}

QString ReportVariables::categoryOf(const QString &name) const
{
    const int index = indexOf(name);
    // Walks back from the variable to the nearest heading; an unknown name gives index -1, so the
    // loop never runs and the result is empty.
    for (int i = index - 1; i >= 0; --i) {
        if (isCategory(entries.at(i).name))
            return entries.at(i).name.mid(1);
    }
    return QString();
}
