/*
 * Builds the SQL pieces for keyset paging: conditions that pick rows before or after a key in a
 * multi-column order, the matching ORDER BY in either direction, and the size of read-on batches.
 * Strict and Equal give the test for one column, following that column's direction and where its
 * NULLs sort. Compare chains them into the lexicographic test strict(i) OR (equal(i) AND
 * test(i+1)). andWith joins the pieces and keeps the bound values in the order of their
 * placeholders.
 */
#include "data/engine/Zeb_DbKeyset.h"

namespace {

bool IsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

constexpr int kMaxReadOnRows = 4096;

// Whether moving on in the column's order (`greater`) goes to higher values.
bool Upward(const KeyColumn &column, bool greater)
{
    // Example: for a descending column with `greater` true, moving on goes to lower values, so
    // this gives false.
    return greater != column.descending;
}

// NULLs of the column lie beyond a value when moving `upward`.
bool NullsBeyond(const KeyColumn &column, bool upward)
{
    // A column that is not nullable never has NULLs beyond a value, so Strict adds no IS NULL
    // branch for it.
    return column.nullable && upward == column.nullsHigh;
}

// Strictly beyond / before on one column; empty sql means "never".
SqlCondition Strict(const KeyColumn &column, const QVariant &value, bool greater)
{
    const bool upward = Upward(column, greater);
    // For a NULL key value, nothing lies strictly beyond it when NULLs sit at the far end of the
    // movement; otherwise every non-NULL value does.
    if (IsNull(value)) {
        if (upward == column.nullsHigh)
            return {};
        return {column.sql + QStringLiteral(" IS NOT NULL"), {}};
    }
    const QString op = upward ? QStringLiteral(">") : QStringLiteral("<");
    if (!NullsBeyond(column, upward))
        return {QStringLiteral("%1 %2 ?").arg(column.sql, op), {value}};
    return {QStringLiteral("(%1 %2 ? OR %1 IS NULL)").arg(column.sql, op), {value}};
}

SqlCondition Equal(const KeyColumn &column, const QVariant &value)
{
    if (IsNull(value))
        return {column.sql + QStringLiteral(" IS NULL"), {}};
    return {column.sql + QStringLiteral(" = ?"), {value}};
}

SqlCondition Compare(const QList<KeyColumn> &columns, const QVariantList &values, KeyOp op, int i)
{
    const bool greater = op == KeyOp::Greater || op == KeyOp::GreaterEqual;
    const bool inclusive = op == KeyOp::GreaterEqual || op == KeyOp::LessEqual;
    const SqlCondition strict = Strict(columns[i], values[i], greater);
    SqlCondition tail;
    // Example with non-nullable ascending a, b, values (1, 2) and Greater: (a > ? OR (a = ? AND b
    // > ?)) with params 1, 1, 2.
    if (i + 1 < values.size()) {
        tail = Equal(columns[i], values[i]);
        tail.andWith(Compare(columns, values, op, i + 1));
    } else if (inclusive) {
        tail = Equal(columns[i], values[i]);
    }
    // An empty result would add no restriction once joined with andWith, so a test that can never
    // match becomes an always-false condition instead.
    if (strict.isEmpty() && tail.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    if (strict.isEmpty())
        return tail;
    if (tail.isEmpty())
        return strict;
    SqlCondition result{QStringLiteral("(%1 OR (%2))").arg(strict.sql, tail.sql), strict.params};
    result.params += tail.params;
    return result;
}

} // namespace

SqlCondition &SqlCondition::andWith(const SqlCondition &other)
{
    if (other.isEmpty())
        return *this;
    if (isEmpty()) {
        *this = other;
        return *this;
    }
    sql = QStringLiteral("%1 AND %2").arg(sql, other.sql);
    params += other.params;
    return *this;
}

SqlCondition KeyComparison(const QList<KeyColumn> &columns, const QVariantList &values, KeyOp op)
{
    // An empty condition here adds no restriction when it is joined with andWith.
    if (values.isEmpty() || values.size() > columns.size())
        return {};
    return Compare(columns, values, op, 0);
}

SqlCondition KeySeek(const QList<KeyColumn> &columns, const QVariantList &values, KeyOp op)
{
    SqlCondition seek;
    if (!values.isEmpty() && !columns.isEmpty() && !IsNull(values.first())) {
        const bool upward = Upward(columns.first(), op == KeyOp::Greater || op == KeyOp::GreaterEqual);
        // The bound is inclusive because rows equal on the first column may still lie after the
        // key. It is left out when that column's NULLs lie beyond the key, since a plain
        // comparison would drop those rows.
        if (!NullsBeyond(columns.first(), upward))
            seek = {columns.first().sql + (upward ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?")),
                    {values.first()}};
    }
    seek.andWith(KeyComparison(columns, values, op));
    return seek;
}

SqlCondition KeyEquality(const QList<KeyColumn> &columns, const QVariantList &values)
{
    SqlCondition result;
    for (int i = 0; i < values.size() && i < columns.size(); ++i)
        result.andWith(Equal(columns[i], values[i]));
    return result;
}

QString KeyOrderBy(const QList<KeyColumn> &columns, bool descending, bool postgres)
{
    QStringList items;
    for (const KeyColumn &column : columns) {
        const bool down = column.descending != descending;
        // Example: on PostgreSQL, an ascending column with NULLs low and no reversal gives down
        // false, nullsFirst true and engineNullsFirst false, so NULLS FIRST is added; on SQLite
        // nothing is added.
        const bool nullsFirst = down == column.nullsHigh;
        // Where the engine puts NULLs unless told: PostgreSQL above every
        // value, SQLite below.
        const bool engineNullsFirst = postgres ? down : !down;
        QString item = column.sql;
        if (down)
            item += QStringLiteral(" DESC");
        if (column.nullable && nullsFirst != engineNullsFirst)
            item += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        items << item;
    }
    return items.join(QStringLiteral(", "));
}

int ReadOnRows(int windowSize, int lastRead)
{
    if (lastRead <= 0)
        return windowSize;
    // Example with a window of 50: 50, then 100, 200 and so on up to 3200, then 4096 from there
    // on. With a window of 5000, every read is 5000.
    return std::min(lastRead * 2, std::max(windowSize, kMaxReadOnRows));
}
