#pragma once

#include <QChar>
#include <QString>

class DbDataSet;
class DbQuery;

// Statements of a table for the generic editors: "@tablename" stands for the
// table name (GetTableName mode 0), "@find" for key FIND of section SQLUPDATE
// of the table's settings file, "@fields" for the field list. Values are
// named parameters (":Name"), never literals. Names are quoted by
// QuoteSqlIdentifier; a table or field name it refuses gives an empty
// statement (logged).

// DELETE from "t" WHERE (<find>)
QString DeleteTemplate(const DbDataSet *table);
// UPDATE "t" SET "a"= :A,"b"= :B WHERE (<find>)
QString UpdateTemplate(const DbDataSet *table);
// INSERT INTO "t" ("a","b") VALUES (:A,:B)
QString InsertTemplate(const DbDataSet *table);

// "SELECT * FROM " + the quoted name (tableName, or GetTableName mode 0), with
// " AS " + the quoted alias when the data table name (umlauts and ß written
// out) differs from it. A query given is closed and gets the statement. Empty
// (logged; a query given is closed and left without a statement) when the name or the
// alias cannot stand in SQL.
QString SelectAll(const DbDataSet *dataSet, const QString &tableName = QString(), DbQuery *query = nullptr);

// The lines of a query's statement (of a cached copy: of its source), each
// followed by `separator`; empty for other data sets.
QString QuerySqlText(const DbDataSet *dataSet, QChar separator);

// ExtractOrderBy of QuerySqlText joined with ";".
QString QueryOrderBy(const DbDataSet *dataSet, bool stripQuotes, bool withKeyword);
