/*
 * Turns a page-list string into sorted, unique 1-based page numbers by collecting pages in a set,
 * and fails the whole list at the first malformed item.
 */
#include "reports/PageList.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

QList<int> parsePageList(const QString &text, int pageCount, bool *ok)
{
    if (ok)
        *ok = true;
    QList<int> pages;
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    if (compact.isEmpty()) {
        for (int page = 1; page <= pageCount; ++page)
            pages << page;
        return pages;
    }
    QSet<int> chosen;
    const QStringList items = compact.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList bounds = item.split(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = false;
        int first = bounds.value(0).toInt(&firstOk);
        int last = first;
        lastOk = firstOk;
        // With pageCount 10, "7-" gives pages 7 to 10, and "12-15" is accepted but adds nothing.
        // "-5" fails because its empty first bound does not parse.
        if (bounds.size() == 2) {
            last = bounds.at(1).isEmpty() ? pageCount : bounds.at(1).toInt(&lastOk);
            if (bounds.at(1).isEmpty())
                lastOk = true;
        }
        // A failure returns an empty list, even when earlier items were valid.
        if (bounds.size() > 2 || !firstOk || !lastOk || first < 1 || last < first) {
            if (ok)
                *ok = false;
            return {};
        }
        for (int page = first; page <= std::min(last, pageCount); ++page)
            chosen.insert(page);
    }
    pages = chosen.values();
    std::sort(pages.begin(), pages.end());
    return pages;
}
