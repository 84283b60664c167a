#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The main window's tabs: `TABSHEETS` lists the available ones as
// "caption:number" pairs, `TABSHEETORDER` the chosen ones in order; the
// number selects the record frame a tab holds.

struct MainTabEntry {
    QString caption;
    int number = 0;
};

// The available tabs; ",ET-VERKAUF:90" is added when no pair has the number
// 90, so the sales tab can always be chosen.
QString TabSheetsWithSales(const QString &tabSheets);

// The "caption:number" pairs of a comma list in order (empty entries skipped;
// an entry without a number has number 0).
QList<MainTabEntry> ParseMainTabs(const QString &commaList);

// The table whose record frame a tab number shows; empty for numbers that
// create no tab (20 included).
QString MainTabTable(int number);

// The entries of `TABSHEETORDER` that create a tab, in order.
QList<MainTabEntry> TabsToCreate(const QString &tabSheetOrder);
