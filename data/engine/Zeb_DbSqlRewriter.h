#pragma once

#include "data/engine/Zeb_DbTypes.h"

#include <QString>
#include <QStringList>

// The program writes one SQL dialect: double-quoted identifiers in any letter
// case, UPPER/LOWER, DATE'yyyy-mm-dd' and TIME'hh:mm:ss' literals, true/false,
// "ORDER BY ... IGNORE CASE" and the statement SET PASSWORDS. This turns such a
// text into the SQL of one engine without ever touching string literals:
// names are folded to lower case (the engines store them so), typed literals
// and IGNORE CASE become the engine's forms, UPPER/LOWER become the
// Unicode-aware functions of the connection, comments are dropped.
struct RewrittenSql {
    QString sql;        // empty for a statement that has nothing to do
    QString error;      // not empty: the text was refused
    bool noOp = false;  // SET PASSWORDS: accepted, nothing to run
    QStringList tables; // folded names after FROM, JOIN, UPDATE, INTO
    bool isSelect = false;
};

RewrittenSql RewriteProgramSql(const QString &sql, DbEngine engine);

// Per-connection helper functions the PostgreSQL form calls.
QStringList PostgresSessionFunctions(bool icuAvailable);
