#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// A piece of WHERE clause with its bound values, in the order of the "?".
struct SqlCondition {
    QString sql;
    QVariantList params;

    bool isEmpty() const { return sql.isEmpty(); }
    // Joins with AND; an empty side is left out.
    SqlCondition &andWith(const SqlCondition &other);
};

// One column of an ordering key: quoted SQL name and whether it can be NULL.
// A column sorts ascending with NULL below every value unless told otherwise.
struct KeyColumn {
    QString sql;
    bool nullable = true;
    bool descending = false;
    bool nullsHigh = false; // NULL above every value
};

enum class KeyOp { Greater, GreaterEqual, Less, LessEqual };

// Rows whose key compares `op` to `values` in the order of the columns:
// Greater is after the key in that order, Less before it. `values` may be
// shorter than `columns` (a partial key, as in ranges); then only the leading
// columns count. Values are storage values; a null QVariant stands for NULL.
SqlCondition KeyComparison(const QList<KeyColumn> &columns, const QVariantList &values, KeyOp op);

// KeyComparison behind a plain bound on the first column where that bound
// loses no row: the engine then walks an index from the key on instead of
// sorting every row the comparison's OR lets through.
SqlCondition KeySeek(const QList<KeyColumn> &columns, const QVariantList &values, KeyOp op);

// Equality on the leading columns (NULL matches NULL).
SqlCondition KeyEquality(const QList<KeyColumn> &columns, const QVariantList &values);

// "a, b NULLS FIRST, ..." in the columns' order, or the exact reverse.
QString KeyOrderBy(const QList<KeyColumn> &columns, bool descending, bool postgres);

// Rows a cursor reads when it reads on past its window: the window size, and
// while it keeps reading in one direction twice its last read, up to a bound
// (or the window size when that is larger). A scan needs few statements and
// its memory stays bounded. `lastRead` 0: the cursor was not reading on.
int ReadOnRows(int windowSize, int lastRead);
