#pragma once

#include "data/Zeb_DBSQL.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DbDataSet;
class DbDatabase;
class DbTable;
struct DbFieldDef;

// The rules of the table browser, a pick list over one table from which a
// row is taken into another data set. The window itself is installed by the
// user interface (SetBrowseWindow); these rules decide what it shows and
// what a chosen row does.

// Flags of BrowseTable (1 has no effect).
enum BrowseFlag : int {
    BROWSE_SEARCH_PANEL = 2,  // index selector and search field
    BROWSE_TABLE_CHOOSER = 4, // chooser of the database's tables
    BROWSE_SHOW_ONE = 8,      // show the window even for one row
    BROWSE_SHOW_NONE = 16,    // show the window even without rows
    BROWSE_POSITION = 32,     // position the source table on the chosen row
};

// The fields of `target` as placeholders "$" + field name with the field's
// value, for SubstituteParameters (values become literals there).
QList<SqlParameter> BrowsePlaceholders(DbDataSet *target);

enum class BrowseDecision {
    Refuse,  // the answer is false without a window
    TakeRow, // the one row is taken without a window
    Show,    // the window is shown
};
BrowseDecision DecideBrowse(qint64 rows, int flags);

// The end of a search range: the typed text padded to the field's length
// with "9" (integer fields) or "Z" (text fields); boolean, number, amount,
// date and time fields are not padded.
QString SearchRangeEnd(const QString &typed, const DbFieldDef &field);

// The entries of the index selector: with more than one, "Sequential" and
// every index with the word "Datum" in its name (words split at blank and
// "_") are left out.
QStringList BrowseIndexChoices(const QStringList &indexNames);

// The key field by which a grid finds a row again: DatasetID when the data
// set has it, else the name left of the first "=" of Find in section SQLUPDATE
// of its settings file (blanks and double quotes trimmed).
QString BrowseKeyField(DbDataSet *dataSet);

// "Tabelle:<" + table + ">;" + message.
QString BrowseErrorText(const QString &table, const QString &message);

// The browser window: shows `rows` (at its first row) modally and leaves it
// on the chosen row; true when closed with OK.
struct BrowseView {
    DbDataSet *rows = nullptr;
    QString tableName;
    QString caption;
    int flags = 0;
};
using BrowseWindowFunction = std::function<bool(BrowseView &view)>;
void SetBrowseWindow(BrowseWindowFunction window);

// The table browser over `table`: the filter, with the target's fields put in
// as literals, gives the rows (a statement runs read-only, other text filters
// the table, empty text shows all); then DecideBrowse. A chosen row is copied
// into `target` by CopyFields with both field lists (target editing; the
// answer is CopyFields'), or, with sourceFields only, those fields' texts go
// to `values` joined by ";". BROWSE_POSITION moves `table` to the chosen
// row's key. False without rows, when refused or cancelled, and on errors
// (shown as BrowseErrorText). `database` is the table's database.
bool BrowseTable(DbDatabase *database, DbTable *table, bool appendValues, int flags, const QString &caption,
                 QString *values, const QString &targetFields, const QString &sourceFields, const QString &filter,
                 DbDataSet *target);
