#include "data/engine/Zeb_DbKeyset.h"

namespace {

bool IsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Strictly beyond / before on one column; empty sql means "never".
SqlCondition Strict(const KeyColumn &column, const QVariant &value, bool greater)
{
    if (greater) {
        if (IsNull(value))
            return {column.sql + QStringLiteral(" IS NOT NULL"), {}};
        return {column.sql + QStringLiteral(" > ?"), {value}};
    }
    if (IsNull(value))
        return {};
    if (!column.nullable)
        return {column.sql + QStringLiteral(" < ?"), {value}};
    return {QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(column.sql), {value}};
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
    if (i + 1 < values.size()) {
        tail = Equal(columns[i], values[i]);
        tail.andWith(Compare(columns, values, op, i + 1));
    } else if (inclusive) {
        tail = Equal(columns[i], values[i]);
    }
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
    if (values.isEmpty() || values.size() > columns.size())
        return {};
    return Compare(columns, values, op, 0);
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
        QString item = column.sql;
        if (descending)
            item += postgres && column.nullable ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" DESC");
        else if (postgres && column.nullable)
            item += QStringLiteral(" NULLS FIRST");
        items << item;
    }
    return items.join(QStringLiteral(", "));
}
