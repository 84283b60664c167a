#pragma once

#include "data/engine/Zeb_DbTableDef.h"
#include "data/engine/Zeb_DbTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The program writes one SQL dialect: double-quoted identifiers in any letter
// case, UPPER/LOWER, DATE'yyyy-mm-dd' and TIME'hh:mm:ss' literals, true/false,
// "ORDER BY ... IGNORE CASE" and the statement SET PASSWORDS. This turns such a
// text into the SQL of one engine without ever touching string literals:
// names are folded to lower case (the engines store them so), typed literals
// and IGNORE CASE become the engine's forms, UPPER/LOWER become the
// Unicode-aware functions of the connection, comments are dropped.
// Given the fields of the statement's tables, money is placed: on SQLite,
// which holds it as integer ten-thousandths, literals and bound values
// compared with or assigned to a money column are put into that form and
// money inside expressions reads as the amount (see PlaceMoney); what cannot
// be placed is refused. The SQL for PostgreSQL stays as it is.
struct RewrittenSql {
    QString sql;        // empty for a statement that has nothing to do
    QString error;      // not empty: the text was refused
    bool noOp = false;  // SET PASSWORDS: accepted, nothing to run
    QStringList tables; // folded names after FROM, JOIN, UPDATE, INTO
    bool isSelect = false;
    QList<int> moneyParams; // bound values (numbered over "?" and ":name") that are amounts
    // Result columns that read a money column's storage form -> that column.
    QHash<int, QString> moneyResults;
};

// The fields of a table; empty for an unknown one.
using TableFieldsOf = std::function<QList<DbFieldDef>(const QString &table)>;

RewrittenSql RewriteProgramSql(const QString &sql, DbEngine engine, const TableFieldsOf &fieldsOf = {});

// Per-connection helper functions the PostgreSQL form calls.
QStringList PostgresSessionFunctions(bool icuAvailable);

// A SELECT in the engine's form, taken apart as far as reading it in windows
// needs. "?" are counted over the whole statement from 0.
struct SelectParts {
    struct OrderItem {
        QString expression; // as written, COLLATE included, without ASC/DESC/NULLS
        QString collate;    // "COLLATE name" at its end, or empty
        QList<int> params;  // the "?" in it
        bool descending = false;
        bool nullsHigh = false; // NULL above every value: NULLS LAST ascending, FIRST descending
        int outputColumn = 0;   // "ORDER BY 2": 2
        QString column;         // a bare column reference (before COLLATE): its name
        QString qualifier;      // and its table or alias when written
    };
    struct Table {
        QString name;
        QString qualifier; // the alias, or the name
    };
    // The statement without its ORDER BY unless LIMIT or OFFSET needs it.
    QString body;
    QList<int> bodyParams;
    // Where in body more result columns can follow the select list, and
    // how many of bodyParams come before; -1 for UNION and the like.
    qsizetype columnsEnd = -1;
    int paramsBeforeColumnsEnd = 0;
    QList<OrderItem> orderBy;
    // Each result row is one row of each table of a FROM that names only
    // tables: no DISTINCT, grouping, aggregate, UNION or LIMIT.
    bool rowPerTableRow = false;
    QList<Table> tables; // set with rowPerTableRow
    bool outerJoin = false;
    // The select list holds only *, t.*, column and t.column.
    bool plainColumns = false;
};

SelectParts SplitSelect(const QString &engineSql);
