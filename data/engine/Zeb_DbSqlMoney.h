#pragma once

#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Money columns of the tables a statement names, by folded column name.
struct MoneyColumns {
    QSet<QString> money;
    // Money in one of the tables and something else in another: a reference
    // cannot be told apart by name.
    QSet<QString> ambiguous;
    QHash<QString, QSet<QString>> byTable; // folded table name -> its money columns
};

// What placing the amounts of a statement found.
struct MoneyPlacement {
    QString error;               // not empty: the statement cannot be answered right
    QList<int> params;           // bound values (numbered over "?" and ":name") that are amounts
    QHash<int, QString> results; // result column of the main SELECT -> money column it reads in storage form
};

// SQLite holds money as integer ten-thousandths. With `edit`, the engine's
// tokens are changed so that free SQL answers in amounts: a literal or bound
// value compared with or assigned to a money column is put into storage form,
// a money column inside an expression reads as the amount, an expression
// assigned to a money column is put back into storage form. A money column or
// SUM/MIN/MAX/TOTAL of one that stands alone stays in storage form (listed in
// `results` when it is a result column). Without `edit` (PostgreSQL, which
// holds amounts) the tokens stay, nothing is refused, and `params` and
// `results` are found alike, so that both engines take and give the same
// values.
MoneyPlacement PlaceMoney(QList<SqlToken> &tokens, const MoneyColumns &columns, bool edit);
