/*
 * Turns value-list items of input fields into values: DefaultEntry and ChosenValue strip marker
 * characters and cut the item, then pass the rest to ExpandValue, which swaps the three keywords
 * for the user key, today's date or the time. PushInputHistory works on a copy, so the caller's
 * stack changes only when the caller stores the result.
 */
#include "core/Zeb_ValueLists.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QDate>
#include <QTime>

namespace {

QString shortDateFormat()
{
    const QString format = Settings().shortDateFormat;
    return format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format;
}

// Returns the text before the first character found in set, or the whole text when none occurs or
// set is empty; e.g. "Bar~x=1" with "~=" gives "Bar".
QString cutBeforeAny(const QString &text, const QString &set)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (set.contains(text.at(i)))
            return text.left(i);
    }
    return text;
}

// Any character with a Unicode value up to 32 counts as a trailing blank or control character, so
// an all-blank text becomes empty.
QString trimTrailingControl(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 32)
        --end;
    return text.left(end);
}

} // namespace

QString DefaultEntry(const QStringList &items, const QString &markers)
{
    if (markers.isEmpty())
        return QString();
    const QChar first = markers.at(0);
    // mid(1) drops the leading marker, so with markers "[]" the item "[Bar]" becomes "Bar]" and is
    // then cut to "Bar".
    for (const QString &item : items) {
        if (item.startsWith(first))
            return ExpandValue(cutBeforeAny(item.mid(1), markers));
    }
    return QString();
}

QString ExpandValue(const QString &text)
{
    if (text.compare(QLatin1String("$CURRENTUSER"), Qt::CaseInsensitive) == 0)
        return Identity().userKey;
    if (text.compare(QLatin1String("$DATE"), Qt::CaseInsensitive) == 0)
        return QDate::currentDate().toString(shortDateFormat());
    if (text.compare(QLatin1String("$TIME"), Qt::CaseInsensitive) == 0)
        return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    return text;
}

QString ChosenValue(const QString &item)
{
    const QString plain = RemoveChars(item, QStringLiteral("[]@&*"));
    return ExpandValue(trimTrailingControl(cutBeforeAny(plain, QStringLiteral("~="))));
}

QStringList PushInputHistory(const QStringList &stack, const QString &text, int size)
{
    const QString entry = trimTrailingControl(text);
    if (size <= 0 || entry.isEmpty())
        return stack;
    QStringList result = stack;
    while (result.size() >= size)
        result.removeLast();
    result.removeIf([&entry](const QString &old) { return old.compare(entry, Qt::CaseInsensitive) == 0; });
    result.prepend(entry);
    return result;
}
