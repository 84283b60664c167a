#pragma once

#include "data/engine/Zeb_DbTableDef.h"
#include "data/engine/Zeb_DbTypes.h"

#include <QList>
#include <QString>

class SearchLevels;

struct SearchStatementOptions {
    bool withSelect = true; // without criteria: the bare SELECT (else empty)
    bool fullText = false;  // level-1 text criteria match anywhere in the text
    bool orMode = false;    // conditions joined by OR instead of AND
};

// The statement, or why the criteria were refused (sql then empty).
struct SearchStatement {
    QString sql;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The SELECT of `selectAll` ("SELECT * FROM ...") with one WHERE condition per
// criterion of the levels whose field is among `fields`, and the sort of the
// levels as ORDER BY. Every value is checked against its field's type and put
// into the text by the one quoting function; a value that does not fit (a
// number that is none, a word that is no boolean, a date or time that cannot
// be read, a sort that names no field) refuses the whole statement; so does a
// field of a criterion or the sort whose name cannot stand in SQL (logged),
// and an empty `selectAll` (SelectAll refused the table's name).
SearchStatement BuildSearchStatement(const SearchLevels &levels, const QList<DbFieldDef> &fields,
                                     const QString &selectAll, const SearchStatementOptions &options);
