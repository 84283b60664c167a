/*
 * Parses the "caption:number" comma lists of the tab settings, adds the sales tab (number 90) to
 * the available list when it is missing, maps a tab number to the table its record frame shows,
 * and filters the chosen order down to the tabs whose number maps to a table. ParseMainTabs feeds
 * both TabSheetsWithSales and TabsToCreate, and MainTabTable decides which entries survive the
 * filter.
 */
#include "core/Zeb_MainTabs.h"

#include "core/Zeb_TextUtils.h"

#include <algorithm>

QList<MainTabEntry> ParseMainTabs(const QString &commaList)
{
    QList<MainTabEntry> entries;
    for (const QString &word : WordList(commaList, QStringLiteral(","))) {
        const QString pair = word.trimmed();
        if (pair.isEmpty())
            continue;
        // The last colon splits, so a caption may itself hold colons: "A:B:30" gives caption "A:B"
        // and number 30.
        const qsizetype colon = pair.lastIndexOf(QLatin1Char(':'));
        MainTabEntry entry;
        entry.caption = (colon < 0 ? pair : pair.left(colon)).trimmed();
        // A number that is not numeric becomes 0, which maps to no table.
        entry.number = colon < 0 ? 0 : TextToInt(pair.mid(colon + 1), 0);
        entries << entry;
    }
    return entries;
}

QString TabSheetsWithSales(const QString &tabSheets)
{
    const QList<MainTabEntry> entries = ParseMainTabs(tabSheets);
    const bool hasSales =
        std::any_of(entries.begin(), entries.end(), [](const MainTabEntry &entry) { return entry.number == 90; });
    // The suffix is appended to the raw text rather than rebuilt from the entries, so the given
    // spelling and order stay as they were.
    return hasSales ? tabSheets : tabSheets + QStringLiteral(",ET-VERKAUF:90");
}

QString MainTabTable(int number)
{
    switch (number) {
    case 30:
        return QStringLiteral("Adressen");
    case 40:
        return QStringLiteral("Lager");
    case 50:
        return QStringLiteral("FestTexte");
    case 60:
        return QStringLiteral("Stammdaten");
    case 80:
        return QStringLiteral("OP-Liste");
    case 90:
        return QStringLiteral("Verkauf");
    default:
        return QString();
    }
}

QList<MainTabEntry> TabsToCreate(const QString &tabSheetOrder)
{
    QList<MainTabEntry> tabs;
    for (const MainTabEntry &entry : ParseMainTabs(tabSheetOrder)) {
        // Entries are kept in the given order; two entries with the same number are both kept.
        if (!MainTabTable(entry.number).isEmpty())
            tabs << entry;
    }
    return tabs;
}
