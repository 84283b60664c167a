/*
 * Checks the filter editor logic: LoadFilterText cuts a stored filter text into mode, selection,
 * condition and sort, and BuildFilterText joins the editors back into one text. When case
 * sensitivity is off, the built text is upper-cased and the fields of the second list are wrapped
 * in UPPER( ). Further tests cover field-name wrapping, sort direction, text dropped into an
 * editor, keyword lists, the caret-delimited line format, the per-table script file with export
 * and import, and a money comparison run through the user SQL path on each engine.
 * FilterScriptFileTest writes a main configuration into a scratch folder before each of its tests.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "data/Zeb_FilterScripts.h"
#include "data/Zeb_FilterText.h"
#include "data/Zeb_UserSql.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDir>

namespace {

// Default selection passed to LoadFilterText; an empty text in assisted mode leaves exactly this
// in the selection editor.
const QString kSelectAll = QStringLiteral("SELECT * FROM \"$TABLENAME\"");

// Preis is an amount: never wrapped in UPPER( ).
FilterFields fields()
{
    // The first list holds every field that gets quoted, the second those also wrapped in UPPER( )
    // when case sensitivity is off; Preis is only in the first.
    return {FilterFieldList({QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("Preis")}),
            FilterFieldList({QStringLiteral("Name"), QStringLiteral("Ort")})};
}

// A filter text loaded with mode detection, then built with the editors as
// the case leaves them (Case Sensitive switched off where it says so).
struct RoundCase {
    const char *input;
    bool caseSensitiveOff;
    FilterMode mode;
    const char *selection;
    const char *condition;
    const char *sort;
    // Expected BuildFilterText result; selection, condition and sort become separate lines joined
    // by "\n".
    const char *built;
};

TEST(FilterText, LoadsAndBuildsTexts)
{
    // In the first case the text is cut before WHERE and before ORDER BY. The sort editor keeps
    // only the field list, and with case sensitivity off the whole text, the literal 'Mei'
    // included, is upper-cased. Only the field before the operator is wrapped.
    const RoundCase cases[] = {
        // One line, SELECT with WHERE: assisted, cut into three parts; built
        // without case sensitivity, the field is wrapped and all upper-cased.
        {"SELECT * FROM \"Adressen\" WHERE \"Name\" = 'Mei' ORDER BY \"Name\"", true, FilterMode::AssistedSql,
         "SELECT * FROM \"Adressen\"", "WHERE \"Name\" = 'Mei'", "\"NAME\"",
         "SELECT * FROM \"ADRESSEN\"\nWHERE UPPER(\"NAME\") = 'MEI'\nORDER BY \"NAME\""},
        // Six lines, or a first word other than SELECT: free SQL.
        {"SELECT *\nFROM a\nWHERE 1=1\nAND 2=2\nAND 3=3\nORDER BY \"Name\"", false, FilterMode::FreeSql, "",
         "SELECT *\nFROM a\nWHERE 1=1\nAND 2=2\nAND 3=3\nORDER BY \"Name\"", "",
         "SELECT *\nFROM a\nWHERE 1=1\nAND 2=2\nAND 3=3\nORDER BY \"Name\""},
        {"DECLARE x CURSOR FOR SELECT \"Name\" FROM a", true, FilterMode::FreeSql, "",
         "DECLARE x CURSOR FOR SELECT \"Name\" FROM a", "", "DECLARE X CURSOR FOR SELECT UPPER(\"NAME\") FROM A"},
        // Free SQL: an existing UPPER( ) is not doubled; after ORDER nothing is wrapped.
        {"WITH q AS (SELECT * FROM a) SELECT * FROM q WHERE UPPER(\"Name\")='x' ORDER BY \"Ort\"", true,
         FilterMode::FreeSql, "",
         "WITH q AS (SELECT * FROM a) SELECT * FROM q WHERE UPPER(\"Name\")='x' ORDER BY \"Ort\"", "",
         "WITH Q AS (SELECT * FROM A) SELECT * FROM Q WHERE UPPER(\"NAME\")='X' ORDER BY \"ORT\""},
        // A grid filter: "%" shown as "*"; in the simple mode it comes back upper-cased.
        {"NAME='A%'", false, FilterMode::Simple, "", "NAME='A*'", "", "NAME='A*'"},
        {"name like 'a%'", false, FilterMode::Simple, "", "name like 'a*'", "", "NAME= 'A*'"},
        // " LIKE" and double quotes inside a literal stay.
        {"\"Name\" LIKE 'x LIKE \"y\"'", false, FilterMode::Simple, "", "\"Name\" LIKE 'x LIKE \"y\"'", "",
         "NAME= 'X LIKE \"Y\"'"},
        // A field name inside a literal is not wrapped.
        {"SELECT * FROM a WHERE \"Name\"='\"Name\"'", true, FilterMode::AssistedSql, "SELECT * FROM a",
         "WHERE \"Name\"='\"Name\"'", "", "SELECT * FROM A\nWHERE UPPER(\"NAME\")='\"NAME\"'"},
    };
    for (const RoundCase &c : cases) {
        FilterEditors editors;
        // The two flags are the same in every call of this file, so only the text decides the
        // mode.
        LoadFilterText(editors, QString::fromUtf8(c.input), false, true, kSelectAll);
        EXPECT_EQ(editors.mode, c.mode) << c.input;
        EXPECT_EQ(editors.selection, QString::fromUtf8(c.selection)) << c.input;
        EXPECT_EQ(editors.condition, QString::fromUtf8(c.condition)) << c.input;
        EXPECT_EQ(editors.sort, QString::fromUtf8(c.sort)) << c.input;
        // Cases with false keep whatever case sensitivity LoadFilterText left in the editors.
        if (c.caseSensitiveOff)
            editors.caseSensitive = false;
        EXPECT_EQ(BuildFilterText(editors, fields()), QString::fromUtf8(c.built)) << c.input;
    }
}

struct BuildCase {
    FilterMode mode;
    const char *selection;
    const char *condition;
    const char *sort;
    bool caseSensitive;
    const char *built;
};

TEST(FilterText, BuildsTheAssistedStatementFromItsParts)
{
    // The selection loses its trailing blank and the condition its trailing ';'. "WHERE" is put in
    // front unless the condition already starts with WHERE (even as "where(") or with GROUP BY.
    // The sort "Name, Ort DESC," loses its trailing comma and gets its names quoted. An empty
    // condition still leaves an empty middle line. The bare Ort in a condition is upper-cased but
    // neither quoted nor wrapped.
    const BuildCase cases[] = {
        // Without WHERE the prefix is added; an empty sort gives no ORDER BY.
        {FilterMode::AssistedSql, "SELECT * FROM a ", "\"Ort\" = 'Bern';", "", true,
         "SELECT * FROM a\nWHERE \"Ort\" = 'Bern'"},
        {FilterMode::AssistedSql, "SELECT \"Ort\", COUNT(*) FROM a", "GROUP BY \"Ort\"", "", true,
         "SELECT \"Ort\", COUNT(*) FROM a\nGROUP BY \"Ort\""},
        {FilterMode::AssistedSql, "SELECT * FROM a", "where(\"Ort\"='x')", "", true,
         "SELECT * FROM a\nwhere(\"Ort\"='x')"},
        // The sort quotes bare field names and never wraps them.
        {FilterMode::AssistedSql, "SELECT * FROM a", "", "Name, Ort DESC,", false,
         "SELECT * FROM A\n\nORDER BY \"NAME\", \"ORT\" DESC"},
        {FilterMode::AssistedSql, "SELECT * FROM a", "Ort = 'x'", "", false, "SELECT * FROM A\nWHERE ORT = 'X'"},
        // The simple mode is always upper-cased and loses UPPER( ).
        {FilterMode::Simple, "", "UPPER(\"Name\") like 'mei*'", "", true, "NAME= 'MEI*'"},
    };
    for (const BuildCase &c : cases) {
        FilterEditors editors;
        editors.mode = c.mode;
        editors.selection = QString::fromUtf8(c.selection);
        editors.condition = QString::fromUtf8(c.condition);
        editors.sort = QString::fromUtf8(c.sort);
        editors.caseSensitive = c.caseSensitive;
        EXPECT_EQ(BuildFilterText(editors, fields()), QString::fromUtf8(c.built)) << c.condition;
    }
}

TEST(FilterText, SwitchingToAssistedQuotesBareNamesAndDescendingRewritesTheSort)
{
    // Field names match regardless of case. Bare ones are quoted, and those in the second list are
    // wrapped. Preis is quoted only, Namen stays untouched because it is no field, and after ORDER
    // BY names are quoted but not wrapped.
    EXPECT_EQ(
        WrapFieldNames(QStringLiteral("WHERE name='a' AND Ort<>Namen AND preis>1 ORDER BY Name"), fields(), true, true),
        QStringLiteral("WHERE UPPER(\"name\")='a' AND UPPER(\"Ort\")<>Namen AND \"preis\">1 ORDER BY \"Name\""));
    // false strips DESC and ASC; true gives every entry DESC. The entries are rejoined with ","
    // and no blank.
    EXPECT_EQ(SortWithDirection(QStringLiteral("\"NAME\" DESC, \"ORT\""), false), QStringLiteral("\"NAME\",\"ORT\""));
    EXPECT_EQ(SortWithDirection(QStringLiteral("\"NAME\", \"ORT\" ASC"), true),
              QStringLiteral("\"NAME\" DESC,\"ORT\" DESC"));
    FilterEditors editors;
    editors.mode = FilterMode::AssistedSql;
    // An empty text in assisted mode keeps the mode and fills the selection with kSelectAll.
    LoadFilterText(editors, QString(), false, true, kSelectAll);
    EXPECT_EQ(editors.mode, FilterMode::AssistedSql);
    EXPECT_EQ(editors.selection, kSelectAll);
    // A DESC in the loaded sort sets descending.
    LoadFilterText(editors, QStringLiteral("SELECT * FROM a ORDER BY \"Name\" DESC"), false, true, kSelectAll);
    EXPECT_TRUE(editors.descending);
    EXPECT_FALSE(editors.caseSensitive);
}

TEST(FilterText, DroppedEntriesFollowModeAndEditor)
{
    struct DropCase {
        const char *entry;
        bool keyword;
        FilterMode mode;
        int editor;
        const char *text;
    };
    // A field dropped into an assisted condition is quoted, and into the sort also gets a trailing
    // comma. In simple and free mode it is padded with blanks. $FIELDVALUE is quoted and padded,
    // LIKE in the selection is padded, and a keyword dropped into the sort gives no text at all.
    const DropCase cases[] = {
        {"NAME", false, FilterMode::AssistedSql, FILTER_CONDITION, "\"NAME\""},
        {"NAME", false, FilterMode::AssistedSql, FILTER_SORT, "\"NAME\","},
        {"NAME", false, FilterMode::Simple, FILTER_CONDITION, " NAME "},
        {"NAME", false, FilterMode::FreeSql, FILTER_CONDITION, " NAME "},
        {"$FIELDVALUE", true, FilterMode::FreeSql, FILTER_CONDITION, " \"$FIELDVALUE\" "},
        {"LIKE", true, FilterMode::AssistedSql, FILTER_SELECTION, " LIKE "},
        {"LIKE", true, FilterMode::AssistedSql, FILTER_SORT, ""},
    };
    for (const DropCase &c : cases)
        EXPECT_EQ(FilterDropText(QString::fromUtf8(c.entry), c.keyword, c.mode, c.editor), QString::fromUtf8(c.text))
            << c.entry << " " << c.editor;
    // The simple mode offers exactly these six keywords, in this order.
    EXPECT_EQ(FilterKeywords(FilterMode::Simple), (QStringList{"AND", "OR", "NOT", ">", "<", "="}));
    EXPECT_TRUE(FilterKeywords(FilterMode::FreeSql).contains(QStringLiteral("GROUP")));
    EXPECT_TRUE(FilterKeywords(FilterMode::FreeSql).contains(QStringLiteral("COUNT(*)")));
}

TEST(FilterScriptText, DelimitedTextRoundTripsAwkwardLines)
{
    // Edge cases for the round trip: no lines, one or two empty lines, an empty last line, leading
    // and trailing blanks, carets, quotes, semicolons, a tab and non-ASCII text.
    const QList<QStringList> texts = {
        {},
        {QString()},
        {QString(), QString()},
        {QStringLiteral("a"), QString(), QStringLiteral("b")},
        {QStringLiteral("a"), QString()},
        {QStringLiteral("SELECT * FROM \"Adressen\""), QStringLiteral("WHERE \"Name\" = 'O''Brien'")},
        {QStringLiteral("  eingerückt  "), QStringLiteral("x^y"), QStringLiteral("\"\""), QStringLiteral("a;b=c")},
        {QStringLiteral("tab\there"), QStringLiteral("Grüße"), QStringLiteral("-- Kommentar ^ \"x\"")},
    };
    for (const QStringList &lines : texts) {
        const QString joined = JoinDelimitedText(lines);
        EXPECT_EQ(SplitDelimitedText(joined), lines) << joined.toStdString();
    }
    // An empty line is written as "" so it survives the split; an item with a blank is quoted, and
    // items are separated by "^".
    EXPECT_EQ(JoinDelimitedText({QString()}), QStringLiteral("\"\""));
    EXPECT_EQ(JoinDelimitedText({QStringLiteral("a b"), QStringLiteral("c")}), QStringLiteral("\"a b\"^c"));
    // Blanks outside quotes end an item as "^" does.
    EXPECT_EQ(SplitDelimitedText(QStringLiteral(" a b^\"c \"\"d\"\"\" ")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c \"d\"")}));
}

// The ini sets DATASETTINGSDIR, where the script files are kept; TearDown closes the configuration
// only when it was opened.
class FilterScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DATABASE]\nDATASETTINGSDIR=Einst\n"));
        OpenMainConfiguration();
    }
    void TearDown() override
    {
        if (MainIniFile())
            CloseMainConfiguration();
    }
    // Constructed before SetUp runs, so its folder exists when the ini is written there.
    ScopedWorkDir work;
};

TEST_F(FilterScriptFileTest, ScriptsFileAndExportRoundTrip)
{
    const FilterScript script{QStringLiteral("Offene Posten"),
                              {QStringLiteral("SELECT * FROM \"Verkauf\""), QStringLiteral("WHERE \"Nr\" = 'a^b; c=d'"),
                               QStringLiteral("  AND \"Text\" LIKE '\"x\"%'")},
                              {QStringLiteral("Alle offenen;"), QString(), QStringLiteral("für \"Mahnungen\"")}};
    {
        // The extension of the table name is replaced: "Verkauf.DB" gives Verkauf.SQS, the same
        // file that "Verkauf" opens below.
        FilterScriptFile file(QStringLiteral("Verkauf.DB"));
        ASSERT_TRUE(file.isValid());
        EXPECT_EQ(QFileInfo(file.fileName()).fileName(), QStringLiteral("Verkauf.SQS"));
        ASSERT_TRUE(file.write(script));
        ASSERT_TRUE(file.write({QStringLiteral("Zweites"), {QStringLiteral("NAME='A*'")}, {}}));
    }
    {
        FilterScriptFile file(QStringLiteral("Verkauf"));
        EXPECT_EQ(file.names(), (QStringList{script.name, QStringLiteral("Zweites")}));
        const FilterScript read = file.read(script.name);
        EXPECT_EQ(read.lines, script.lines);
        EXPECT_EQ(read.remark, script.remark);
        // A script that is not in the file reads back with no lines rather than failing.
        EXPECT_TRUE(file.read(QStringLiteral("fehlt")).lines.isEmpty());
        // Writing the lines alone keeps the description.
        ASSERT_TRUE(file.writeLines(script.name, {QStringLiteral("NAME='B*'")}));
        // After writeLines, rename and erase, only Drittes is left, still holding the lines
        // written as Zweites.
        ASSERT_TRUE(file.rename(QStringLiteral("Zweites"), QStringLiteral("Drittes")));
        ASSERT_TRUE(file.erase(script.name));
    }
    FilterScriptFile file(QStringLiteral("Verkauf"));
    EXPECT_EQ(file.names(), QStringList{QStringLiteral("Drittes")});
    EXPECT_EQ(file.read(QStringLiteral("Drittes")).lines, QStringList{QStringLiteral("NAME='A*'")});
    // A table name with a path part gives an invalid script file.
    EXPECT_FALSE(FilterScriptFile(QStringLiteral("../Verkauf")).isValid());

    // Export and import: the same remark lines and script lines (trimmed), the name from the file name up to its first
    // ".".
    const QString path = work.filePath(QStringLiteral("Offen.Posten.SQL"));
    // "Offen.Posten.SQL" imports under the name "Offen"; the third line's leading blanks are lost
    // on the way.
    ASSERT_TRUE(ExportFilterScript(path, script));
    const std::optional<FilterScript> imported = ImportFilterScript(path);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->name, QStringLiteral("Offen"));
    EXPECT_EQ(imported->remark, script.remark);
    EXPECT_EQ(imported->lines, (QStringList{script.lines[0], script.lines[1], script.lines[2].trimmed()}));
    // A file that does not exist imports as an empty optional.
    EXPECT_FALSE(ImportFilterScript(work.filePath(QStringLiteral("fehlt.SQL"))));
}

// A filter on a money column reads in amounts on both engines.
class FilterTextMoneyTest : public DbEngineTest {};

// The prices straddle 12.5 by 0.0001, so the expected Nr 2, 3 and 4 show the comparison runs on
// the exact amount and does not round 12.4999 up.
TEST_P(FilterTextMoneyTest, AMoneyComparisonGivesTheSameRows)
{
    DbTableDef def(QStringLiteral("Artikel"));
    def.addField(QStringLiteral("Nr"), DbFieldType::Integer);
    def.addMoney(QStringLiteral("Preis"));
    def.setPrimaryKey({QStringLiteral("Nr")});
    ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Artikel"));
    ASSERT_TRUE(table.open());
    const char *const prices[] = {"12.4999", "12.50", "12.5001", "100"};
    int number = 0;
    for (const char *price : prices) {
        ASSERT_TRUE(table.insert());
        table.fieldByName(QStringLiteral("Nr"))->setValue(++number);
        table.fieldByName(QStringLiteral("Preis"))->setValue(QString::fromUtf8(price));
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    ScopedWorkDir work;
    // The query runs on a second database opened from db with default UserSqlSettings.
    std::unique_ptr<DbDatabase> readOnly = OpenUserSqlDatabase(*db, UserSqlSettings());
    ASSERT_TRUE(readOnly);
    FilterEditors editors;
    // Preis stays unwrapped whether the text is built case-sensitive or not.
    for (const bool caseSensitive : {true, false}) {
        LoadFilterText(editors,
                       QStringLiteral("SELECT \"Nr\" FROM \"Artikel\" WHERE \"Preis\" >= 12.5 ORDER BY \"Nr\""), false,
                       true, kSelectAll);
        editors.caseSensitive = caseSensitive;
        const QString text =
            BuildFilterText(editors, {FilterFieldList({QStringLiteral("Nr"), QStringLiteral("Preis")}), QString()});
        DbQuery query(readOnly.get());
        // RunUserSql must report Ran; the text is printed when it does not.
        ASSERT_EQ(RunUserSql(query, text, QStringLiteral("FILTER"), db.get()), UserSqlOutcome::Ran)
            << text.toStdString();
        QStringList numbers;
        // Only the first column, Nr, is read, until eof.
        for (bool ok = query.first(); ok && !query.eof(); ok = query.next())
            numbers << query.values().value(0).toString();
        EXPECT_EQ(numbers, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}))
            << text.toStdString();
    }
}

KALVO_INSTANTIATE_ENGINES(FilterTextMoneyTest);

} // namespace
