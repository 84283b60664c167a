/*
 * Holds an INI text in memory as an ordered list of sections, each a name and its raw lines. parse
 * fills the list and toText writes it back. Lookups go through sectionIndex, which takes the first
 * section whose name matches case-insensitively, and lineIndex, which takes the first line whose
 * key matches. Writers use sectionForWrite, which appends a section when none matches. keyOf
 * decides which lines carry a key, using the comment marker given at construction.
 */
#include "core/Zeb_IniFilesSections.h"

#include "core/Zeb_TextUtils.h"

IniSections::IniSections(const QString &commentMarker) : marker_(commentMarker)
{
}

void IniSections::parse(const QString &text)
{
    sections_.clear();
    const QStringList rawLines = text.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (QString line : rawLines) {
        // Splitting on '\n' leaves a '\r' at the end of each CRLF line. All of them are removed
        // before the blank and header checks, so '[a]\r' is still a header.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (TrimControl(line).isEmpty())
            continue;
        // A header needs the brackets at the very ends of the line, so ' [a]' with a leading blank
        // is not one. '[]' makes a section with an empty name, and a repeated name gets a second
        // entry.
        if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append({line.mid(1, line.size() - 2), {}});
            // The append on the next header may move the list's storage, but current is reset
            // right after it, so it never points at a moved entry.
            current = &sections_.last();
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (!current)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const qsizetype comment = marker_.isEmpty() ? -1 : line.indexOf(marker_);
        // Only the part before '=' is trimmed, and only when '=' comes before any comment marker;
        // ' Name =x' becomes 'Name=x' with the value untouched. With equals < 2 nothing is
        // trimmed: 'a=1' has '=' at index 1 and stays as it is.
        if (equals >= 2 && (comment < 0 || equals < comment))
            line = TrimControl(line.left(equals)) + line.mid(equals);
        current->lines.append(line);
    }
}

QString IniSections::toText() const
{
    QString text;
    for (const Section &section : sections_) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        for (const QString &line : section.lines)
            text += line + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

QString IniSections::commentMarker() const
{
    return marker_;
}

QStringList IniSections::names() const
{
    QStringList result;
    for (const Section &section : sections_) {
        if (!result.contains(section.name, Qt::CaseInsensitive))
            result << section.name;
    }
    return result;
}

bool IniSections::exists(const QString &section) const
{
    return sectionIndex(section) >= 0;
}

QStringList IniSections::keys(const QString &section) const
{
    QStringList result;
    const qsizetype index = sectionIndex(section);
    if (index < 0)
        return result;
    for (const QString &line : sections_.at(index).lines) {
        const QString key = keyOf(line);
        if (!key.isNull())
            result << key;
    }
    return result;
}

QStringList IniSections::lines(const QString &section) const
{
    const qsizetype index = sectionIndex(section);
    return index < 0 ? QStringList() : sections_.at(index).lines;
}

// found must point to a bool. It is set false first and true only when a key line exists, so
// callers can tell an empty value from a missing key.
QString IniSections::value(const QString &section, const QString &key, bool *found) const
{
    *found = false;
    const qsizetype index = sectionIndex(section);
    if (index < 0)
        return QString();
    const Section &s = sections_.at(index);
    const qsizetype line = lineIndex(s, key);
    if (line < 0)
        return QString();
    *found = true;
    const QString &text = s.lines.at(line);
    return text.mid(text.indexOf(QLatin1Char('=')) + 1);
}

bool IniSections::hasKey(const QString &section, const QString &key) const
{
    bool found = false;
    value(section, key, &found);
    return found;
}

bool IniSections::store(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionForWrite(section);
    const QString line = key + QLatin1Char('=') + value;
    const qsizetype index = lineIndex(s, key);
    if (index < 0) {
        s.lines.append(line);
        return true;
    }
    // An identical line is left alone and reported as no change. A line whose key differs only in
    // case is rewritten with the new spelling and counts as a change.
    if (s.lines.at(index) == line)
        return false;
    s.lines[index] = line;
    return true;
}

bool IniSections::deleteKey(const QString &section, const QString &key)
{
    const qsizetype index = sectionIndex(section);
    if (index < 0)
        return false;
    Section &s = sections_[index];
    bool removed = false;
    // lineIndex is searched again after each removal because the indexes shift. Every line of the
    // key in the first matching section goes, not only the first line.
    for (qsizetype line = lineIndex(s, key); line >= 0; line = lineIndex(s, key)) {
        s.lines.removeAt(line);
        removed = true;
    }
    return removed;
}

bool IniSections::erase(const QString &section)
{
    const qsizetype before = sections_.size();
    // Unlike the lookups, this removes every section of that name, duplicates included.
    sections_.removeIf([&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    return sections_.size() != before;
}

void IniSections::addLine(const QString &section, const QString &line)
{
    sectionForWrite(section).lines.append(line);
}

qsizetype IniSections::sectionIndex(const QString &section) const
{
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        if (sections_.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniSections::lineIndex(const Section &section, const QString &key) const
{
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const QString lineKey = keyOf(section.lines.at(i));
        if (!lineKey.isNull() && lineKey.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniSections::keyOf(const QString &line) const
{
    // Only a marker at the very start makes a line a comment. With an empty marker, no line is a
    // comment.
    if (!marker_.isEmpty() && line.startsWith(marker_))
        return QString();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    // A line starting with '=' gives an empty but non-null key, so it can still match an empty
    // search key.
    return line.left(equals);
}

IniSections::Section &IniSections::sectionForWrite(const QString &section)
{
    const qsizetype index = sectionIndex(section);
    if (index >= 0)
        return sections_[index];
    sections_.append({section, {}});
    return sections_.last();
}
