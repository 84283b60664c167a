/*
 * Checks how money columns are handled in free SQL. On SQLite, the rewritten SQL stores each
 * amount as an integer scaled by 10000. Literals and parameters compared with such a column are
 * scaled the same way. A money column used in arithmetic or in the select list is divided back to
 * an amount. On Postgres the statement text stays unchanged and only the parameter positions are
 * reported. The fixture fills one invoice table, and its queries must answer in amounts on every
 * engine. Statements the SQLite rewriter cannot place must be refused with a syntax error and a
 * log line.
 */
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlRewriter.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include "core/Zeb_Log.h"

namespace {

// An integer key, one string column and three money columns. The rewriter case table uses it
// through its field list, and the fixture creates the real table from it.
DbTableDef InvoiceTableDef()
{
    DbTableDef def(QStringLiteral("Rechnung"));
    def.addField(QStringLiteral("Nummer"), DbFieldType::Integer);
    def.addField(QStringLiteral("Kunde"), DbFieldType::String, 20);
    def.addMoney(QStringLiteral("Brutto"));
    def.addMoney(QStringLiteral("Bezahlt"));
    def.addMoney(QStringLiteral("Restbetrag"));
    def.setPrimaryKey({QStringLiteral("Nummer")});
    return def;
}

TEST(PlaceMoney, WritesAmountsIntoTheSqliteStatement)
{
    // The rewriter lowercases the statement before asking for fields, so only "rechnung" matches.
    // Any other name yields an empty list, which means no money columns are known.
    const TableFieldsOf fieldsOf = [](const QString &table) {
        return table == QLatin1String("rechnung") ? InvoiceTableDef().fields() : QList<DbFieldDef>();
    };
    struct Case {
        const char *input;
        const char *sqlite;
        QList<int> moneyParams;
    };
    // Worked scaling: 0.05 against Restbetrag becomes 0.05 × 10000 = 500, while against the
    // integer Nummer it stays 0.05. The value -0.00005 becomes -0.5. The text '2,5' is read with a
    // decimal comma, giving 25000. In the UPDATE the placeholders are numbered 0, 1, 2, and only 0
    // (Bezahlt) and 2 (Restbetrag) are money, since 1 is Kunde. A column compared with a column
    // needs no scaling, because both sides carry the same factor.
    const Case cases[] = {
        {"SELECT Nummer FROM Rechnung WHERE \"Restbetrag\" > 0.05 AND Nummer > 0.05",
         "select nummer from rechnung where \"restbetrag\" > 500 and nummer > 0.05",
         {}},
        {"SELECT Nummer FROM Rechnung WHERE -0.00005 < Brutto", "select nummer from rechnung where -0.5 < brutto", {}},
        {"SELECT SUM(Brutto) - SUM(Bezahlt) FROM Rechnung",
         "select (sum(brutto) / 10000.0) - (sum(bezahlt) / 10000.0) from rechnung",
         {}},
        {"UPDATE Rechnung SET Brutto = Brutto * 1.081, Bezahlt = ?, Kunde = ? WHERE Restbetrag BETWEEN ? AND '2,5'",
         "update rechnung set brutto = CAST(round(((brutto / 10000.0) * 1.081) * 10000) AS INTEGER), bezahlt = ?, "
         "kunde = ? where restbetrag between ? and 25000",
         {0, 2}},
        {"INSERT INTO Rechnung (Nummer, Restbetrag, Kunde) VALUES (1, 0.5, 'x'), (?, ?, ?)",
         "insert into rechnung (nummer, restbetrag, kunde) values (1, 5000, 'x'), (?, ?, ?)",
         {1}},
        {"SELECT r.Bezahlt FROM Rechnung r WHERE r.Bezahlt < r.Brutto ORDER BY r.Brutto",
         "select r.bezahlt from rechnung r where r.bezahlt < r.brutto order by r.brutto",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        // The SQLite rewrite is the only one told which columns are money; a successful rewrite
        // leaves the error empty.
        const RewrittenSql lite = RewriteProgramSql(input, DbEngine::Sqlite, fieldsOf);
        EXPECT_EQ(lite.error, QString());
        EXPECT_EQ(lite.sql, QString::fromUtf8(c.sqlite));
        EXPECT_EQ(lite.moneyParams, c.moneyParams);
        // The server holds amounts: its statement stays as it was, the
        // same values are taken as amounts.
        const RewrittenSql pg = RewriteProgramSql(input, DbEngine::Postgres, fieldsOf);
        // The Postgres result with field knowledge must equal the Postgres result without it, so
        // the field list changes only the money positions there, never the text.
        EXPECT_EQ(pg.sql, RewriteProgramSql(input, DbEngine::Postgres).sql);
        EXPECT_EQ(pg.moneyParams, c.moneyParams);
    }
}

class MoneySqlTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // A skipped engine or a failed base setup must not go on to create tables.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(InvoiceTableDef())) << db->lastError().text().toStdString();
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Rechnung"));
        ASSERT_TRUE(table.open()) << table.lastError().text().toStdString();
        // Kunde, Brutto, Bezahlt and Restbetrag, given as strings. The sums used later are Brutto
        // 100 + 20.5 + 12.3456 + 7 = 139.8456 and average 34.9614. The third row has a fourth
        // decimal place, so rounding to cents would show up.
        const char *const rows[][4] = {{"A", "100.00", "99.95", "0.05"},
                                       {"B", "20.50", "20.00", "0.50"},
                                       {"C", "12.3456", "0", "12.3456"},
                                       {"D", "7.00", "7.00", "0"}};
        int number = 0;
        for (const auto &row : rows) {
            ASSERT_TRUE(table.insert());
            table.fieldByName(QStringLiteral("Nummer"))->setValue(++number);
            table.fieldByName(QStringLiteral("Kunde"))->setValue(QString::fromUtf8(row[0]));
            table.fieldByName(QStringLiteral("Brutto"))->setValue(QString::fromUtf8(row[1]));
            table.fieldByName(QStringLiteral("Bezahlt"))->setValue(QString::fromUtf8(row[2]));
            table.fieldByName(QStringLiteral("Restbetrag"))->setValue(QString::fromUtf8(row[3]));
            ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
        }
    }

    // Rows "a|b;c|d" of a SELECT (money with its four places, other numbers
    // as short as they read), "rows n" for any other statement, or the error.
    QString run(const char *sql, const QVariantList &params)
    {
        DbQuery query(db.get());
        query.setSql(QString::fromUtf8(sql));
        query.setParams(params);
        if (!query.prepare())
            return query.lastError().text();
        // Statements that return no rows are executed rather than opened, and report their
        // affected count.
        if (!query.isSelect())
            return query.execSql() ? QStringLiteral("rows %1").arg(query.rowsAffected()) : query.lastError().text();
        if (!query.open())
            return query.lastError().text();
        QStringList rows;
        // The 100-row cap keeps a wrongly filtered statement from producing a huge answer string.
        for (bool more = query.first(); more && rows.size() < 100; more = query.next()) {
            QStringList values;
            for (int c = 0; c < query.fieldCount(); ++c) {
                const DbField *field = query.field(c);
                // Only real Money fields print with four places. A computed difference such as
                // Brutto - Bezahlt comes back as a float, so row B's 0.5 prints as "0.5" rather
                // than "0.5000".
                values << (field->type() == DbFieldType::Money ? field->asString()
                                                               : QString::number(field->asFloat(), 'g', 10));
            }
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    }
};

// Traced values: ORDER BY ABS(Brutto - 20) gives distances 0.5, 7.6544, 13 and 80, hence
// "2;3;4;1". After row 3 is set to Bezahlt 12.5, its Restbetrag is 12.3456 - 12.5 = -0.1544. The
// next UPDATE moves only row 4 from 0 to 1.25. The final sum 0.05 + 0.5 - 0.1544 + 1.25 + 39.9 =
// 41.5456 covers all five rows.
TEST_P(MoneySqlTest, FreeSqlAnswersInAmounts)
{
    struct Step {
        const char *sql;
        QVariantList params;
        const char *expected;
    };
    // One after the other: the changes at the end are read back.
    const Step steps[] = {
        {"SELECT Nummer FROM Rechnung WHERE \"Restbetrag\" > 0.05 ORDER BY Nummer", {}, "2;3"},
        {"SELECT Nummer FROM Rechnung WHERE 0.5 <= Restbetrag ORDER BY Nummer", {}, "2;3"},
        {"SELECT Nummer FROM Rechnung WHERE Restbetrag >= ? ORDER BY Nummer", {QStringLiteral("0,50")}, "2;3"},
        {"SELECT Nummer FROM Rechnung WHERE Restbetrag > ? ORDER BY Nummer", {0.05}, "2;3"},
        {"SELECT Nummer FROM Rechnung WHERE Brutto BETWEEN 12.3456 AND 20.5 ORDER BY Nummer", {}, "2;3"},
        {"SELECT Nummer FROM Rechnung WHERE Restbetrag IN (0.05, 0.5, ?) ORDER BY Nummer", {0}, "1;2;4"},
        {"SELECT SUM(Brutto), AVG(\"Brutto\") FROM Rechnung", {}, "139.8456|34.9614"},
        {"SELECT MIN(Restbetrag) AS kleinster, MAX(Brutto) FROM Rechnung WHERE Bezahlt < Brutto",
         {},
         "0.0500|100.0000"},
        {"SELECT Nummer, Restbetrag AS rest, Brutto - Bezahlt AS offen FROM Rechnung WHERE Brutto - Bezahlt > 0.04 "
         "ORDER BY Nummer",
         {},
         "1|0.0500|0.05;2|0.5000|0.5;3|12.3456|12.3456"},
        {"SELECT Nummer FROM Rechnung ORDER BY ABS(Brutto - 20)", {}, "2;3;4;1"},
        {"UPDATE Rechnung SET Bezahlt = 12.5, Restbetrag = Brutto - 12.5 WHERE Nummer = 3", {}, "rows 1"},
        {"SELECT Bezahlt, Restbetrag FROM Rechnung WHERE Nummer = 3", {}, "12.5000|-0.1544"},
        {"UPDATE Rechnung SET Restbetrag = ? WHERE Restbetrag = ?", {QStringLiteral("1,25"), 0}, "rows 1"},
        {"INSERT INTO Rechnung (Nummer, Kunde, Brutto, Bezahlt, Restbetrag) VALUES (5, 'E', 49.9, 10, ?)",
         {QStringLiteral("39.90")},
         "rows 1"},
        {"SELECT Nummer, Brutto, Bezahlt, Restbetrag FROM Rechnung WHERE Nummer >= 4 ORDER BY Nummer",
         {},
         "4|7.0000|7.0000|1.2500;5|49.9000|10.0000|39.9000"},
        {"SELECT COUNT(*), SUM(Restbetrag) FROM Rechnung WHERE Restbetrag <> 0", {}, "5|41.5456"},
    };
    // Steps share one database and run in order, so a failing UPDATE also shifts the later reads.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(run(step.sql, step.params), QString::fromUtf8(step.expected));
    }
}

TEST_P(MoneySqlTest, RefusesWhatItCannotPlace)
{
    // The work directory and the logging reset give this test its own log file, so only its own
    // refusals are counted.
    ScopedWorkDir dir;
    ResetLogging();
    struct Case {
        const char *sql;
        const char *sqliteError; // part of the message on SQLite
        const char *postgres;    // the server's answer
    };
    // The Postgres answers follow from the fixture. The average Bezahlt is (99.95 + 20 + 0 + 7) /
    // 4 = 31.7375, and only row 1 exceeds it. Only row 4's Restbetrag 0 appears among the Bezahlt
    // values. Only row 1's Brutto casts to 100. The insert without a column list succeeds there.
    const Case cases[] = {
        {"SELECT Nummer FROM Rechnung WHERE Brutto > (SELECT AVG(Bezahlt) FROM Rechnung)", "sub-select", "1"},
        {"SELECT Nummer FROM Rechnung WHERE Restbetrag IN (SELECT Bezahlt FROM Rechnung)", "sub-select", "4"},
        {"SELECT Nummer FROM Rechnung WHERE CAST(Brutto AS INTEGER) = 100", "argument of cast()", "1"},
        {"INSERT INTO Rechnung VALUES (6, 'F', 1, 1, 0)", "column list", "rows 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString answer = run(c.sql, {});
        if (engine() == DbEngine::Postgres) {
            EXPECT_EQ(answer, QString::fromUtf8(c.postgres));
            continue;
        }
        EXPECT_TRUE(answer.contains(QString::fromUtf8(c.sqliteError))) << answer.toStdString();
        // Refusal messages carry the error code in brackets at their end, so the syntax-error code
        // is checked as a suffix.
        EXPECT_TRUE(answer.endsWith(QStringLiteral("[%1]").arg(DBERR_SQL_SYNTAX))) << answer.toStdString();
    }
    const QString log = ReadUtf8(DefaultLogFileName());
    ResetLogging();
    // On Postgres nothing is refused, so neither the row count nor the log lines apply.
    if (engine() == DbEngine::Postgres)
        return;
    // Still four rows: the refused INSERT wrote nothing on SQLite.
    EXPECT_EQ(run("SELECT COUNT(*) FROM Rechnung", {}), QStringLiteral("4"));
    // Exactly one log line per refused statement, no more and no fewer.
    EXPECT_EQ(log.count(QStringLiteral("SQL-Anweisung abgelehnt: ")), int(std::size(cases))) << log.toStdString();
}

KALVO_INSTANTIATE_ENGINES(MoneySqlTest);

} // namespace
