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
struct KeyColumn {
    QString sql;
    bool nullable = true;
};

enum class KeyOp { Greater, GreaterEqual, Less, LessEqual };

// Rows whose key compares `op` to `values` in the order the cursors use:
// ascending, NULL before every value. `values` may be shorter than `columns`
// (a partial key, as in ranges); then only the leading columns count.
// Values are storage values; a null QVariant stands for NULL.
SqlCondition KeyComparison(const QList<KeyColumn> &columns, const QVariantList &values, KeyOp op);

// Equality on the leading columns (NULL matches NULL).
SqlCondition KeyEquality(const QList<KeyColumn> &columns, const QVariantList &values);

// "a, b NULLS FIRST, ..." ascending, or the exact reverse.
QString KeyOrderBy(const QList<KeyColumn> &columns, bool descending, bool postgres);
