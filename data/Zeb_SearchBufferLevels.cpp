/*
 * Holds the values typed into a search mask, one list per level with one item per field, and
 * resolves date, time and user placeholders in them. Fields are matched by SearchFieldKey, so a
 * field name and an entry name built from it find the same item. setFields must run first: it
 * fixes the field order that every level list shares, and the position indexOf finds is used in
 * all of them.
 */
#include "data/Zeb_SearchBufferLevels.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QRegularExpression>

namespace {

QString DateText(const QDate &date)
{
    const QString format = Settings().shortDateFormat;
    // Without a configured short date format, dd.MM.yyyy is used.
    return date.toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
}

// The date a whole-value placeholder stands for; an invalid date when the
// value is none of them.
QDate PlaceholderDate(const QString &value, const QDate &today)
{
    const QString upper = value.trimmed().toUpper();
    if (upper == QLatin1String("$MONTHDAY1"))
        return QDate(today.year(), today.month(), 1);
    // daysInMonth gives the last day of the current month, e.g. 30 in April.
    if (upper == QLatin1String("$MONTHDAY31"))
        return QDate(today.year(), today.month(), today.daysInMonth());
    if (upper == QLatin1String("$YEARDAY1"))
        return QDate(today.year(), 1, 1);
    if (!upper.startsWith(QLatin1String("$DATE")))
        return QDate();
    // Blanks are dropped, so "$DATE - 3" reads as "-3", three days back.
    const QString shift = RemoveChars(upper.mid(5), QStringLiteral(" "));
    if (shift.isEmpty())
        return today;
    // A sign and at most six digits are required, which keeps toInt in range. "$DATE3" gives an
    // invalid date, and the value then stays as typed.
    static const QRegularExpression days(QStringLiteral("^[+-][0-9]{1,6}$"));
    if (!days.match(shift).hasMatch())
        return QDate();
    return today.addDays(shift.toInt());
}

} // namespace

QString SearchFieldKey(const QString &fieldName)
{
    // "Straße Nr." gives "strassenr": the blank is dropped, "ß" is written "ss", "." is removed
    // and the rest is lower-cased.
    QString key = RemoveChars(fieldName, QStringLiteral(" "));
    key.replace(QStringLiteral("ä"), QStringLiteral("ae"))
        .replace(QStringLiteral("ö"), QStringLiteral("oe"))
        .replace(QStringLiteral("ü"), QStringLiteral("ue"))
        .replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return RemoveChars(key, QStringLiteral(".-,")).toLower();
}

QString SearchEntryName(const QString &fieldName, int number)
{
    return QStringLiteral("_%1_%2").arg(SearchFieldKey(fieldName)).arg(number);
}

QString SearchEntryField(const QString &entryName)
{
    if (!entryName.startsWith(QLatin1Char('_')))
        return QString();
    const qsizetype last = entryName.lastIndexOf(QLatin1Char('_'));
    // A name whose only "_" is the leading one gives empty. "_strassenr_2" gives the key
    // "strassenr", not the original field name.
    return last > 0 ? entryName.mid(1, last - 1) : QString();
}

QString ExpandSearchValue(const QString &value, const QDate &today, const QTime &now)
{
    const QDate date = PlaceholderDate(value, today);
    if (date.isValid())
        return DateText(date);
    QString text = value;
    text = ReplaceAll(text, QStringLiteral("$TIME"), now.toString(QStringLiteral("hh:mm:ss")));
    text = ReplaceAll(text, QStringLiteral("$USERID"), Identity().userName);
    text = ReplaceAll(text, QStringLiteral("$STATIONID"), Identity().stationText);
    return text;
}

void SearchLevels::setFields(const QStringList &fields)
{
    fields_ = fields;
    // Every level gets the same order as fields_, so one index addresses the same field in each
    // list.
    for (QList<SearchItem> &level : levels_) {
        level.clear();
        for (const QString &field : fields)
            level.append({field, QString()});
    }
    sort_.clear();
}

int SearchLevels::indexOf(const QString &field) const
{
    const QString key = SearchFieldKey(field);
    // A name made only of blanks and punctuation has an empty key and matches nothing. Of two
    // fields with the same key, the first wins.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        if (SearchFieldKey(fields_.at(i)) == key)
            return int(i);
    }
    return -1;
}

QString SearchLevels::fieldNamed(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? QString() : fields_.at(index);
}

const QList<SearchItem> &SearchLevels::items(int level) const
{
    // Outside 1 to 4 this static empty list is returned, so the returned reference stays valid.
    static const QList<SearchItem> none;
    return level >= 1 && level <= kSearchLevelCount ? levels_[level - 1] : none;
}

QString SearchLevels::value(int level, const QString &field) const
{
    const int index = indexOf(field);
    return index < 0 ? QString() : items(level).value(index).value;
}

bool SearchLevels::storeValue(int level, const QString &field, const QString &value)
{
    const int index = indexOf(field);
    if (index < 0 || level < 1 || level > kSearchLevelCount)
        return false;
    levels_[level - 1][index].value = value;
    return true;
}

bool SearchLevels::SetValue(int level, const QString &field, const QString &value)
{
    return storeValue(level, field, ExpandSearchValue(value, QDate::currentDate(), QTime::currentTime()));
}

void SearchLevels::ClearLevel(int level, const QString &keep)
{
    if (level < 1 || level > kSearchLevelCount)
        return;
    const QStringList kept = WordList(keep, QStringLiteral(","));
    // Keep names are compared by key, so "strasse nr" keeps the item of "Straße Nr.".
    for (SearchItem &item : levels_[level - 1]) {
        const QString key = SearchFieldKey(item.field);
        const bool keepIt = std::any_of(kept.cbegin(), kept.cend(),
                                        [&key](const QString &name) { return SearchFieldKey(name) == key; });
        if (!keepIt)
            item.value.clear();
    }
    // Only level 1 clears the sort, so clearAll clears it once, through that level.
    if (level == SEARCH_EQUAL)
        sort_.clear();
}

void SearchLevels::clearAll()
{
    for (int level = 1; level <= kSearchLevelCount; ++level)
        ClearLevel(level);
}
