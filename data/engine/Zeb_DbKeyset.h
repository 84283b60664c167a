#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <optional>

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

// How a cursor reads rows by number: on from where its previous read stopped
// when that is near, else backwards from the end when the rows lie in the
// second half, else forwards from the start. Keeps where the last read stopped.
class DbRowNumberReader {
public:
    enum class From { Anchor, End, Start };
    struct Step {
        From from = From::Start;
        QVariantList key; // From::Anchor: the key the rows follow
        qint64 skip = 0;  // rows to skip first (from the end: after the last wanted row)
        int limit = 0;    // rows to read (0: none)
    };

    // The read for rows [offset, offset + limit). `count` gives the row count
    // (null on an error) and is called only when the anchor is of no use.
    template <typename Count> std::optional<Step> Plan(qint64 offset, int limit, Count count) const
    {
        if (next_ >= 0 && offset >= next_ && offset - next_ < kMaxSkip)
            return Step{From::Anchor, key_, offset - next_, limit};
        const std::optional<qint64> rows = count();
        if (!rows)
            return std::nullopt;
        if (offset > *rows / 2) {
            const qint64 end = std::min(*rows, offset + limit);
            return Step{From::End, {}, *rows - end, int(std::max<qint64>(0, end - offset))};
        }
        return Step{From::Start, {}, offset, limit};
    }
    // Remembers where a read at `offset` stopped: after `rows` rows, the last with `lastKey`.
    void Stopped(qint64 offset, qsizetype rows, const QVariantList &lastKey)
    {
        if (rows == 0)
            return;
        next_ = offset + rows;
        key_ = lastKey;
    }
    void Reset()
    {
        next_ = -1;
        key_.clear();
    }

private:
    static constexpr qint64 kMaxSkip = 4096;
    qint64 next_ = -1;
    QVariantList key_;
};
