/*
 * Checks BuildSearchStatement, which turns the values in search levels into a WHERE clause
 * appended to a base SELECT, using the field definitions to choose how each value is compared.
 * Text-only tests compare the SQL produced for each field kind, level and option (fullText,
 * orMode, withSelect). They also check that values, sorts and field names that do not fit are
 * refused with empty SQL and an error naming the field. The SearchStatementRun fixture fills a
 * table with rows covering every field kind on each engine, runs the built statements and compares
 * the Nr of the rows found.
 */
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_SearchBufferFilter.h"
#include "data/Zeb_SearchBufferLevels.h"
#include "data/Zeb_SearchBufferStatement.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"

#include "core/Zeb_Log.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// Base statement that every test extends; a built statement either equals it or adds WHERE and
// ORDER BY.
const QString kSelect = QStringLiteral("SELECT * FROM \"Kunden\"");

// One field of each kind the builder handles; lengths matter, for example Name's 10 sets the
// padding of TO values.
DbTableDef CustomerDef()
{
    DbTableDef def(QStringLiteral("Kunden"));
    def.addField(QStringLiteral("Nr"), DbFieldType::String, 4)
        .addField(QStringLiteral("Name"), DbFieldType::String, 10)
        .addField(QStringLiteral("Ort"), DbFieldType::String, 20)
        .addField(QStringLiteral("Notiz"), DbFieldType::Memo)
        .addField(QStringLiteral("Menge"), DbFieldType::Integer)
        .addMoney(QStringLiteral("Betrag"))
        .addField(QStringLiteral("Gewicht"), DbFieldType::Float)
        .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean)
        .addField(QStringLiteral("Datum"), DbFieldType::Date)
        .addField(QStringLiteral("Zeit"), DbFieldType::Time)
        .addField(QStringLiteral("Stempel"), DbFieldType::DateTime)
        .setPrimaryKey({QStringLiteral("Nr")});
    return def;
}

// Every table field gets an entry, so any of them can take a criterion.
SearchLevels CustomerLevels()
{
    SearchLevels levels;
    QStringList names;
    for (const DbFieldDef &field : CustomerDef().fields())
        names << field.name;
    levels.setFields(names);
    return levels;
}

// One criterion: level, field, value.
struct Criterion {
    int level;
    const char *field;
    const char *value;
};

// The EXPECT_TRUE catches a case whose field name has no entry, whose criterion would otherwise be
// missing from the statement.
SearchLevels LevelsWith(std::initializer_list<Criterion> criteria)
{
    SearchLevels levels = CustomerLevels();
    for (const Criterion &c : criteria)
        EXPECT_TRUE(levels.storeValue(c.level, QString::fromUtf8(c.field), QString::fromUtf8(c.value))) << c.field;
    return levels;
}

// Only fullText and orMode vary here; all other options keep their defaults.
SearchStatement Build(const SearchLevels &levels, bool fullText = false, bool orMode = false)
{
    SearchStatementOptions options;
    options.fullText = fullText;
    options.orMode = orMode;
    return BuildSearchStatement(levels, CustomerDef().fields(), kSelect, options);
}

TEST(SearchStatementText, SimpleFilterWithSort)
{
    SearchLevels levels = CustomerLevels();
    ParseSimpleFilter(QStringLiteral("Name=Mei SORT Name"), levels);
    const SearchStatement built = Build(levels);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    // Text columns are compared upper-cased with a trailing %, so EQUAL is a prefix match; column
    // names are quoted in lower case.
    EXPECT_EQ(built.sql, kSelect + QStringLiteral(" WHERE (UPPER(\"name\") LIKE 'MEI%') ORDER BY \"name\""));
}

TEST(SearchStatementText, AlternativesPaddingJoinsAndModes)
{
    struct Case {
        SearchLevels levels;
        bool fullText, orMode;
        QString where;
    };
    // Alternatives split at ; and join with OR. TO pads M to Name's length 10 with nine ?. FROM on
    // text tries both the prefix pattern and the plain value. ? becomes the one-character _, and
    // NOT goes before the test. fullText puts % on both sides. A value with non-ASCII letters is
    // also wrapped in UPPER. Quotes and backslashes are doubled. A decimal comma becomes a point.
    // Criteria join with AND, or with OR in orMode. J means true. Dates and times become DATE and
    // TIME literals, and a date on a timestamp becomes that whole day.
    const Case cases[] = {
        {LevelsWith({{SEARCH_EQUAL, "Name", "Mei;Mai"}}), false, false,
         "((UPPER(\"name\") LIKE 'MEI%') OR (UPPER(\"name\") LIKE 'MAI%'))"},
        {LevelsWith({{SEARCH_TO, "Name", "M"}}), false, false,
         QStringLiteral("(UPPER(\"name\")<='M") + QString(9, QLatin1Char('?')) + QStringLiteral("')")},
        {LevelsWith({{SEARCH_FROM, "Ort", "b"}}), false, false, "((UPPER(\"ort\")>='B%') OR (UPPER(\"ort\")>='B'))"},
        {LevelsWith({{SEARCH_NOT, "Name", "m?i"}}), false, false, " NOT (UPPER(\"name\") LIKE 'M_I%')"},
        {LevelsWith({{SEARCH_EQUAL, "Notiz", "tee"}}), true, false, "(UPPER(\"notiz\") LIKE '%TEE%')"},
        {LevelsWith({{SEARCH_EQUAL, "Name", "Mü"}}), false, false, "(UPPER(\"name\") LIKE UPPER('MÜ%'))"},
        {LevelsWith({{SEARCH_EQUAL, "Name", "O'B\\"}}), false, false, "(UPPER(\"name\") LIKE 'O''B\\\\%')"},
        {LevelsWith({{SEARCH_EQUAL, "Name", "A"}, {SEARCH_FROM, "Menge", "2,5"}}), false, false,
         "(UPPER(\"name\") LIKE 'A%')\n AND  (\"menge\">=2.5) "},
        {LevelsWith({{SEARCH_EQUAL, "Name", "A"}, {SEARCH_NOT, "Aktiv", "J"}}), false, true,
         "(UPPER(\"name\") LIKE 'A%')\n OR  (\"aktiv\"<>true) "},
        {LevelsWith({{SEARCH_NOT, "Datum", "01.02.2024"}}), false, false, " NOT (\"datum\"=DATE'2024-02-01') "},
        {LevelsWith({{SEARCH_TO, "Zeit", "8:05"}}), false, false, " (\"zeit\"<=TIME'08:05:00') "},
        {LevelsWith({{SEARCH_EQUAL, "Stempel", "01.02.2024"}}), false, false,
         " (\"stempel\">=DATE'2024-02-01' AND \"stempel\"<DATE'2024-02-02') "},
    };
    // ASSERT stops at the first case that fails to build, since comparing empty SQL would say
    // nothing more.
    for (const Case &c : cases) {
        const SearchStatement built = Build(c.levels, c.fullText, c.orMode);
        ASSERT_TRUE(built.ok()) << built.error.toStdString();
        EXPECT_EQ(built.sql, kSelect + QStringLiteral(" WHERE ") + c.where);
    }
}

TEST(SearchStatementText, MoneyAsTheAmountOnBothEngines)
{
    const SearchLevels levels = LevelsWith({{SEARCH_FROM, "Betrag", "10,5"}});
    // Money compares as the amount with four decimals, so 10,5 becomes 10.5000.
    EXPECT_EQ(Build(levels).sql, kSelect + QStringLiteral(" WHERE  (\"betrag\">=10.5000) "));
}

TEST(SearchStatementText, NoCriteria)
{
    SearchLevels levels = CustomerLevels();
    // A date made only of separators counts as empty, so no WHERE is added.
    levels.storeValue(SEARCH_EQUAL, QStringLiteral("Datum"), QStringLiteral(" . . "));
    SearchStatementOptions options;
    EXPECT_EQ(BuildSearchStatement(levels, CustomerDef().fields(), kSelect, options).sql, kSelect);
    // Without the select and without criteria the result is empty but still ok, and a sort alone
    // does not change that.
    options.withSelect = false;
    const SearchStatement empty = BuildSearchStatement(levels, CustomerDef().fields(), kSelect, options);
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.sql, QString());
    levels.setSort(QStringLiteral("Name"));
    EXPECT_EQ(BuildSearchStatement(levels, CustomerDef().fields(), kSelect, options).sql, QString());
}

TEST(SearchStatementText, ValuesThatDoNotFitAreRefused)
{
    // Each value fails the parse for its field kind: words or extra text where a number, boolean,
    // date or time is needed, a number with grouping, 31 February, hour 25, or a line break in
    // text. None of them may produce SQL.
    const Criterion refused[] = {
        {SEARCH_EQUAL, "Menge", "abc"},        {SEARCH_EQUAL, "Menge", "1) OR (1=1"},
        {SEARCH_FROM, "Betrag", "inf"},        {SEARCH_EQUAL, "Gewicht", "1.234,5"},
        {SEARCH_EQUAL, "Aktiv", "vielleicht"}, {SEARCH_EQUAL, "Aktiv", "true) OR (1=1"},
        {SEARCH_EQUAL, "Datum", "31.02.2024"}, {SEARCH_EQUAL, "Stempel", "heute"},
        {SEARCH_EQUAL, "Zeit", "25:00"},       {SEARCH_EQUAL, "Name", "a\nb"},
    };
    for (const Criterion &c : refused) {
        const SearchStatement built = Build(LevelsWith({c}));
        EXPECT_FALSE(built.ok()) << c.field << " " << c.value;
        EXPECT_EQ(built.sql, QString()) << c.value;
        EXPECT_TRUE(built.error.contains(QString::fromUtf8(c.field))) << built.error.toStdString();
    }
    SearchLevels levels = LevelsWith({{SEARCH_EQUAL, "Name", "A"}});
    // The sort may name known fields only; any extra text or an unknown field refuses the whole
    // statement.
    for (const char *sort : {"Name;DELETE", "Name,(SELECT 1)", "Unbekannt"}) {
        levels.setSort(QString::fromUtf8(sort));
        const SearchStatement built = Build(levels);
        EXPECT_FALSE(built.ok()) << sort;
        EXPECT_EQ(built.sql, QString());
    }
}

// Builds statements for a table with rows of every field kind and runs them.
class SearchStatementRun : public DbEngineTest {
protected:
    // Returns without creating the table when the engine is skipped or the base setup already
    // failed.
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(CustomerDef())) << db->lastError().text().toStdString();
        struct Row {
            const char *nr;
            QVariant name, ort, notiz, menge, betrag, gewicht, aktiv, datum, zeit, stempel;
        };
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // Rows chosen for edge cases: quotes, backslashes, _ and % in texts; nulls in r4 to r6;
        // amounts on both sides of 10.5; times at midnight and at the end of the day; and
        // yesterday in r6 for $DATE-1.
        const Row rows[] = {
            {"r1", "Meier", "Bern", QStringLiteral("grüner Tee"), 5, "10.50", 1.5, true, QDate(2024, 2, 1),
             QTime(10, 0), QDateTime(QDate(2024, 2, 1), QTime(10, 30))},
            {"r2", "Maier", "Basel", "Schwarztee", 0, "99.99", 0.25, false, QDate(2024, 2, 2), QTime(8, 15),
             QDateTime(QDate(2024, 2, 2), QTime(0, 0))},
            {"r3", QStringLiteral("Müller"), QStringLiteral("Zürich"), "100% Assam", -3, "0", 2.0, true,
             QDate(2023, 12, 31), QTime(23, 59, 59), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
            {"r4", "O'Brien", "Bern", "a\\b_c", 7, "1000", QVariant(), false, QVariant(), QVariant(), QVariant()},
            {"r5", "Mei_x", "Bernau", QVariant(), 12, "10.4999", 3.75, QVariant(), QDate(2024, 3, 1), QTime(12, 0),
             QDateTime(QDate(2024, 3, 1), QTime(12, 0))},
            {"r6", "Zoe\\", "Chur", "", 1, "-5", 0.0, true, yesterday, QVariant(), QVariant()},
        };
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Kunden"));
        ASSERT_TRUE(table.open()) << table.lastError().text().toStdString();
        for (const Row &r : rows) {
            ASSERT_TRUE(table.insert());
            const QVariantList values = {QString::fromLatin1(r.nr),
                                         r.name,
                                         r.ort,
                                         r.notiz,
                                         r.menge,
                                         r.betrag,
                                         r.gewicht,
                                         r.aktiv,
                                         r.datum,
                                         r.zeit,
                                         r.stempel};
            // Values follow the field order of CustomerDef, so index i sets that field.
            for (int i = 0; i < values.size(); ++i) {
                ASSERT_TRUE(table.field(i)->setValue(values.at(i)))
                    << r.nr << " " << i << " " << table.lastError().text().toStdString();
            }
            ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
        }
    }

    // The Nr of the rows the statement finds, in its order (key order unless
    // it sorts); "REFUSED" when it is not built, "ERROR ..." when it does not run.
    QStringList found(const SearchLevels &levels, bool fullText = false, bool orMode = false)
    {
        const SearchStatement built = Build(levels, fullText, orMode);
        if (!built.ok())
            return {QStringLiteral("REFUSED")};
        DbQuery query(db.get());
        QString sql = built.sql;
        // Key order is added only when the statement has no sort of its own, so that results
        // compare in a fixed order.
        if (!sql.contains(QLatin1String("ORDER BY")))
            sql += QStringLiteral(" ORDER BY \"Nr\"");
        query.setSql(sql);
        if (!query.open())
            return {QStringLiteral("ERROR ") + query.lastError().text() + QStringLiteral(" IN ") + sql};
        QStringList rows;
        // At most 20 rows are read; every case expects fewer.
        for (bool more = query.first(); more && rows.size() < 20; more = query.next())
            rows << query.fieldByName(QStringLiteral("Nr"))->asString();
        return rows;
    }
};

// criteria go through LevelsWith; an empty expected string means no rows.
struct RunCase {
    std::initializer_list<Criterion> criteria;
    bool fullText;
    bool orMode;
    const char *expected; // comma list of Nr
};

TEST_P(SearchStatementRun, RowsFoundByEveryFieldKind)
{
    // Betrag FROM 10,5 leaves out r5 at 10.4999, while TO 10,4999 keeps it, so the four decimals
    // matter. NOT on Aktiv, Datum and Stempel leaves out the rows where the field is null. A name
    // carrying ) OR ( finds nothing rather than every row. Without fullText, tee finds no note,
    // because none starts with it. Aktiv ja is refused. The last two cases join two criteria with
    // AND and with OR.
    const RunCase cases[] = {
        {{{SEARCH_EQUAL, "Name", "Mei"}}, false, false, "r1,r5"},
        {{{SEARCH_EQUAL, "Name", "Mei;Mai"}}, false, false, "r1,r2,r5"},
        {{{SEARCH_EQUAL, "Name", "mü"}}, false, false, "r3"},
        {{{SEARCH_EQUAL, "Name", "M?ier"}}, false, false, "r1,r2"},
        {{{SEARCH_EQUAL, "Name", "Mei_"}}, false, false, "r1,r5"},
        {{{SEARCH_EQUAL, "Name", "o'b"}}, false, false, "r4"},
        {{{SEARCH_EQUAL, "Name", "zoe\\"}}, false, false, "r6"},
        {{{SEARCH_EQUAL, "Name", "x') OR ('1'='1"}}, false, false, ""},
        {{{SEARCH_EQUAL, "Notiz", "tee"}}, true, false, "r1,r2"},
        {{{SEARCH_EQUAL, "Notiz", "tee"}}, false, false, ""},
        {{{SEARCH_EQUAL, "Notiz", "A\\B"}}, false, false, "r4"},
        {{{SEARCH_EQUAL, "Notiz", "100%"}}, false, false, "r3"},
        {{{SEARCH_FROM, "Ort", "Bern"}}, false, false, "r1,r3,r4,r5,r6"},
        {{{SEARCH_TO, "Name", "Mz"}}, false, false, "r1,r2,r5"},
        {{{SEARCH_TO, "Name", "M"}}, false, false, ""},
        {{{SEARCH_NOT, "Name", "M"}}, false, false, "r4,r6"},
        {{{SEARCH_EQUAL, "Menge", "5"}}, false, false, "r1"},
        {{{SEARCH_FROM, "Menge", "1"}}, false, false, "r1,r4,r5,r6"},
        {{{SEARCH_NOT, "Menge", "0"}}, false, false, "r1,r3,r4,r5,r6"},
        {{{SEARCH_FROM, "Betrag", "10,5"}}, false, false, "r1,r2,r4"},
        {{{SEARCH_TO, "Betrag", "10,4999"}}, false, false, "r3,r5,r6"},
        {{{SEARCH_FROM, "Gewicht", "1,5"}}, false, false, "r1,r3,r5"},
        {{{SEARCH_EQUAL, "Aktiv", "J"}}, false, false, "r1,r3,r6"},
        {{{SEARCH_EQUAL, "Aktiv", "ja"}}, false, false, "REFUSED"},
        {{{SEARCH_EQUAL, "Aktiv", "falsch"}}, false, false, "r2,r4"},
        {{{SEARCH_NOT, "Aktiv", "true"}}, false, false, "r2,r4"},
        {{{SEARCH_EQUAL, "Datum", "01.02.2024"}}, false, false, "r1"},
        {{{SEARCH_FROM, "Datum", "2024-02-01"}}, false, false, "r1,r2,r5,r6"},
        {{{SEARCH_NOT, "Datum", "01.02.2024"}}, false, false, "r2,r3,r5,r6"},
        {{{SEARCH_EQUAL, "Stempel", "01.02.2024"}}, false, false, "r1"},
        {{{SEARCH_TO, "Stempel", "02.02.2024"}}, false, false, "r1,r2,r3"},
        {{{SEARCH_NOT, "Stempel", "02.02.2024"}}, false, false, "r1,r3,r5"},
        {{{SEARCH_FROM, "Zeit", "10:00"}}, false, false, "r1,r3,r5"},
        {{{SEARCH_EQUAL, "Ort", "Bern"}, {SEARCH_FROM, "Menge", "6"}}, false, false, "r4,r5"},
        {{{SEARCH_EQUAL, "Name", "Zoe"}, {SEARCH_EQUAL, "Ort", "Bern"}}, false, true, "r1,r4,r5,r6"},
    };
    for (const RunCase &c : cases) {
        const SearchLevels levels = LevelsWith(c.criteria);
        const QStringList expected = WordList(QString::fromLatin1(c.expected), QStringLiteral(","));
        EXPECT_EQ(found(levels, c.fullText, c.orMode), expected)
            << c.criteria.begin()->field << " " << c.criteria.begin()->value;
    }
}

TEST_P(SearchStatementRun, SimpleFiltersRun)
{
    struct FilterCase {
        const char *filter;
        const char *expected;
    };
    // Ort=Bern SORT Menge orders the amounts 5, 7 and 12 as r1, r4, r5; $DATE-1 finds r6, stored
    // with yesterday's date; not (...) and another phrase join with AND.
    const FilterCase cases[] = {
        {"Name=Mei SORT Name", "r5,r1"}, // "_" sorts before "e"
        {"Ort=Bern SORT Menge", "r1,r4,r5"}, {"Datum=$DATE-1", "r6"},
        {"Name=Mei~Mai and Menge>6", "r5"},  {"not (Name=M) and Ort=Chur", "r6"},
    };
    for (const FilterCase &c : cases) {
        SearchLevels levels = CustomerLevels();
        ParseSimpleFilter(QString::fromUtf8(c.filter), levels);
        EXPECT_EQ(found(levels), WordList(QString::fromLatin1(c.expected), QStringLiteral(","))) << c.filter;
    }
    SearchLevels levels = CustomerLevels();
    ParseSimpleFilter(QStringLiteral("Ort=Bern SORT Menge"), levels);
    // A sort of two fields orders by amount first: 10.4999, 10.50 and 1000 give r5, r1, r4.
    levels.setSort(QStringLiteral("Betrag,Nr"));
    EXPECT_EQ(found(levels), QStringList({QStringLiteral("r5"), QStringLiteral("r1"), QStringLiteral("r4")}));
}

TEST_P(SearchStatementRun, FieldNamesThatCannotStandInSqlRefuseTheSearch)
{
    // A fresh work dir and log, so that the refusal message can be read from the log below.
    ScopedWorkDir work;
    ResetLogging();
    const char *const hostile[] = {
        "\"Name\") LIKE '%' OR (\"Name\"", // unquoted it would find every row
        "x\") OR (\"a\"=\"a",
        "\"Name\" --",
        "\"Name\"; DELETE FROM \"Kunden\"",
        "\"Name\"\"\"",
        "a\"b",
        "\"Name",
        "Na\nme",
    };
    // Each name is added as an extra text field and tried first as a criterion, then as the sort
    // of a search on Name.
    for (const char *name : hostile) {
        QList<DbFieldDef> fields = CustomerDef().fields();
        DbFieldDef field = fields.at(1); // text, like "Name"
        field.name = QString::fromUtf8(name);
        fields << field;
        QStringList names;
        for (const DbFieldDef &f : fields)
            names << f.name;
        SearchStatementOptions options;
        // As a criterion, and as the sort of a search on another field.
        for (const bool asSort : {false, true}) {
            SearchLevels levels;
            levels.setFields(names);
            ASSERT_TRUE(
                levels.storeValue(SEARCH_EQUAL, asSort ? QStringLiteral("Name") : field.name, QStringLiteral("zzz")))
                << name;
            if (asSort)
                levels.setSort(field.name);
            const SearchStatement built = BuildSearchStatement(levels, fields, kSelect, options);
            EXPECT_FALSE(built.ok()) << name;
            EXPECT_TRUE(built.error.contains(field.name)) << built.error.toStdString();
            // Any SQL built from such a name is run only to report, in the failure, how many rows
            // it found.
            if (!built.sql.isEmpty()) {
                DbQuery query(db.get());
                query.setSql(built.sql);
                ADD_FAILURE() << "built and run: " << built.sql.toStdString() << " -> "
                              << (query.open() ? query.recordCount() : -1) << " rows";
            }
        }
    }
    // The refusal is logged with the name between < and >.
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("Suche: <x\") OR (\"a\"=\"a> kann nicht als Name in SQL stehen")))
        << log.toStdString();
    ResetLogging();
    // Without a table name that can stand in SQL there is no search at all.
    SearchLevels levels = LevelsWith({{SEARCH_EQUAL, "Name", "Mei"}});
    // Refused even though the criterion Name=Mei alone would build.
    EXPECT_FALSE(BuildSearchStatement(levels, CustomerDef().fields(), QString(), SearchStatementOptions()).ok());
}

// Instantiates the fixture's TEST_P tests for each engine the macro supplies.
KALVO_INSTANTIATE_ENGINES(SearchStatementRun);

} // namespace
