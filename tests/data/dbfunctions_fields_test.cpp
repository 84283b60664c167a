/*
 * Tests the field helper functions against real tables, once for each engine instantiated at the
 * end of the file. The fixture adds a stock table to the address fixture, seeds one row in each
 * table, and opens both tables, so each test starts on record K1 and on record A1. Results are
 * checked on the field objects and again through a separate SELECT in stored(). This second check
 * tells a posted value apart from one that only sits in the edit buffer. The failure paths are
 * checked through the message texts they write to the log.
 */
#include "data/Zeb_DBFunctionsCopy.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/AddressTableFixture.h"

#include "core/Zeb_Log.h"

#include <QDateTime>
#include <QFile>

namespace {

// Defines the stock table: five sized strings, a memo, an integer and a date, keyed on Artikel. It
// has no AutoInc field, so the auto-increment test uses this table to reach the error path.
DbTableDef StockTableDef()
{
    DbTableDef def(QStringLiteral("Lager"));
    def.addField(QStringLiteral("Artikel"), DbFieldType::String, 10);
    def.addField(QStringLiteral("Bezeichnung"), DbFieldType::String, 40);
    def.addField(QStringLiteral("Titel"), DbFieldType::String, 20);
    def.addField(QStringLiteral("Lieferant"), DbFieldType::String, 30);
    def.addField(QStringLiteral("Status"), DbFieldType::String, 2);
    def.addField(QStringLiteral("Notiz"), DbFieldType::Memo);
    def.addField(QStringLiteral("Menge"), DbFieldType::Integer);
    def.addField(QStringLiteral("Eingang"), DbFieldType::Date);
    def.setPrimaryKey({QStringLiteral("Artikel")});
    return def;
}

class FieldsTest : public AddressTableTest {
protected:
    void SetUp() override
    {
        AddressTableTest::SetUp();
        // A skipped engine or a failed base setup leaves db unusable, and going on would only add
        // failures that have nothing to do with this fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(StockTableDef())) << db->lastError().text().toStdString();
        // The memo text is bound as a parameter because it holds a line break. GetFieldLines and
        // the line-break case of GetFieldList depend on this two-line value. Anzahl starts at 5
        // here.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort, Bemerkung, Anzahl) "
                                               "VALUES ('K1', 'Meier', 'Bern', ?, 5)"),
                                {QStringLiteral("Zeile1\nZeile2")}));
        // Only Artikel, Lieferant and Titel are given values. The other stock fields start null,
        // and the copy tests rely on that when they write only into empty fields.
        ASSERT_TRUE(
            db->execSql(QStringLiteral("INSERT INTO Lager (Artikel, Lieferant, Titel) VALUES ('A1', 'alt', 'T')")));
        // Both tables are opened after the seed rows exist, so each one sits on its single seeded
        // record.
        addresses = openTable(QStringLiteral("Adressen"));
        stock = openTable(QStringLiteral("Lager"));
    }

    void TearDown() override
    {
        // The tables were opened on db, so they are released before the base fixture runs its own
        // teardown.
        addresses.reset();
        stock.reset();
        AddressTableTest::TearDown();
    }

    // The stored value, read through a statement of its own.
    QVariant stored(const QString &table, const QString &field, const QString &where)
    {
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(field, table, where));
        // EXPECT is used instead of ASSERT because this helper returns a value. A failed open is
        // reported, and then the empty check decides what is returned.
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        // An empty result gives an invalid QVariant. Callers treat it the same as SQL NULL, as the
        // null-or-invalid check in the date test shows.
        return query.isEmpty() ? QVariant() : query.field(0)->value();
    }

    std::unique_ptr<DbTable> addresses;
    std::unique_ptr<DbTable> stock;
};

// One input text for SetFieldFromText and the expected outcome: null, a fixed date, or the current
// moment.
struct DateCase {
    const char *text;
    bool isNull;
    QDate date; // checked when not null and not "now"
    bool now;
};

TEST_P(FieldsTest, SetFieldFromTextReadsDates)
{
    const DateCase cases[] = {
        {"NOW", false, {}, true},
        {"now", false, {}, true},
        {"", true, {}, false},
        {"0", true, {}, false},
        {"01.02.2024", false, QDate(2024, 2, 1), false},
        {"2024-02-01", false, QDate(2024, 2, 1), false},
        {"kein Datum", true, {}, false},
    };
    // Both fields run through the same cases. The checks below branch on the field type, so the
    // cases must hold for a pure Date field and for a field that also keeps a time.
    for (const char *fieldName : {"Geburtstag", "Angelegt"}) {
        for (const DateCase &c : cases) {
            SCOPED_TRACE(std::string(fieldName) + " <- " + c.text);
            ASSERT_TRUE(addresses->edit());
            DbField *field = addresses->findField(QString::fromUtf8(fieldName));
            // The field first gets an unrelated date. A case that should give null or a new date
            // then shows a change, instead of passing on the value left by the previous case.
            ASSERT_TRUE(field->setValue(QDate(1999, 9, 9)));
            // The one-second margins on both sides absorb the clock ticking between the call and
            // these reads.
            const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
            EXPECT_TRUE(SetFieldFromText(field, QString::fromUtf8(c.text)));
            const QDateTime after = QDateTime::currentDateTime().addSecs(1);
            ASSERT_TRUE(addresses->post()) << addresses->lastError().text().toStdString();
            const QVariant value =
                stored(QStringLiteral("Adressen"), QString::fromUtf8(fieldName), QStringLiteral("KundenNummer = 'K1'"));
            // Null is expected for "", "0" and unreadable text. Both parsed formats,
            // day.month.year and ISO, must give the same date.
            EXPECT_EQ(value.isNull() || !value.isValid(), c.isNull);
            if (c.now && field->type() == DbFieldType::Date) {
                EXPECT_EQ(field->asDate(), QDate::currentDate());
            } else if (c.now) {
                EXPECT_GE(field->asDateTime(), before);
                EXPECT_LE(field->asDateTime(), after);
            } else if (!c.isNull) {
                EXPECT_EQ(field->asDate(), c.date);
            }
        }
    }
}

// Each conversion is checked in the edit buffer. Only Gewicht is also checked after the post.
TEST_P(FieldsTest, SetFieldFromTextConvertsByType)
{
    ASSERT_TRUE(addresses->edit());
    auto set = [&](const char *name, const char *text) {
        return SetFieldFromText(addresses->findField(QString::fromUtf8(name)), QString::fromUtf8(text));
    };
    EXPECT_TRUE(set("Anzahl", "12"));
    EXPECT_EQ(addresses->findField(QStringLiteral("Anzahl"))->asInteger(), 12);
    // Text that is not a number still returns true, and the field gets 0.
    EXPECT_TRUE(set("Anzahl", "zwölf"));
    EXPECT_EQ(addresses->findField(QStringLiteral("Anzahl"))->asInteger(), 0);
    EXPECT_TRUE(set("Kontrakt", "J"));
    EXPECT_TRUE(addresses->findField(QStringLiteral("Kontrakt"))->asBoolean());
    // The decimal comma is accepted: "12,5" becomes 12.5.
    EXPECT_TRUE(set("Gewicht", "12,5"));
    EXPECT_DOUBLE_EQ(addresses->findField(QStringLiteral("Gewicht"))->asFloat(), 12.5);
    EXPECT_TRUE(set("Rabatt", "3,25"));
    // Money counts in units of 1/10000: 3.25 × 10000 = 32500 units.
    EXPECT_EQ(addresses->findField(QStringLiteral("Rabatt"))->asMoney(), Money::fromUnits(32500));
    // This value is beyond the 32-bit range, so Gross must keep a 64-bit integer.
    EXPECT_TRUE(set("Gross", "9000000000"));
    EXPECT_EQ(addresses->findField(QStringLiteral("Gross"))->asInteger(), 9000000000LL);
    EXPECT_TRUE(set("Uhrzeit", "10:30"));
    EXPECT_EQ(addresses->findField(QStringLiteral("Uhrzeit"))->asTime(), QTime(10, 30));
    // Binary fields cannot be set from text: message 11015.
    EXPECT_FALSE(set("Bild", "abc"));
    EXPECT_TRUE(log().contains(QStringLiteral("Dieser Feldtyp kann nicht gesetzt werden: Tabelle Adressen, Feld Bild")))
        << log().toStdString();
    // A null field pointer gives false.
    EXPECT_FALSE(SetFieldFromText(nullptr, QStringLiteral("x")));
    ASSERT_TRUE(addresses->post());
    // The row is found through Anzahl = 0, the value that "zwölf" left behind.
    EXPECT_EQ(stored(QStringLiteral("Adressen"), QStringLiteral("Gewicht"), QStringLiteral("Anzahl = 0")).toDouble(),
              12.5);
}

// On a browsing table, SetFieldValue opens the edit, writes the value and posts it, so the state
// ends as Browse again. On a table that is already editing, it only writes.
TEST_P(FieldsTest, SetFieldValueEditsAndPostsAndKeepsQuotes)
{
    ASSERT_EQ(addresses->state(), DbDataSetState::Browse);
    // Both kinds of quote must come back unchanged from the stored row.
    EXPECT_TRUE(SetFieldValue(addresses.get(), QStringLiteral("Name"), QStringLiteral("O'Brien \"der Ältere\"")));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);
    EXPECT_EQ(
        stored(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("KundenNummer = 'K1'")).toString(),
        QStringLiteral("O'Brien \"der Ältere\""));
    // Already editing: the value is written, the caller posts.
    ASSERT_TRUE(addresses->edit());
    EXPECT_TRUE(SetFieldValue(addresses.get(), QStringLiteral("Ort"), QStringLiteral("Chur")));
    EXPECT_EQ(addresses->state(), DbDataSetState::Edit);
    ASSERT_TRUE(addresses->post());
    // An unknown field name gives false and logs both the table and the field.
    EXPECT_FALSE(SetFieldValue(addresses.get(), QStringLiteral("Gibtsnicht"), QStringLiteral("x")));
    EXPECT_TRUE(log().contains(QStringLiteral("Das Feld wurde nicht gefunden: Tabelle Adressen, Feld Gibtsnicht")));
    // A value the field cannot take leaves the record as it was and browsing.
    EXPECT_FALSE(SetFieldValue(addresses.get(), QStringLiteral("Klein"), QStringLiteral("99999")));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);
    EXPECT_TRUE(log().contains(QStringLiteral("Datenbankfehler bei SetFieldValue<2>, Tabelle Adressen")));
}

TEST_P(FieldsTest, GetFieldTextAndVariants)
{
    // Text in day.month.year form is stored as a date, and GetFieldText returns it in the same
    // form.
    ASSERT_TRUE(SetFieldValue(addresses.get(), QStringLiteral("Geburtstag"), QStringLiteral("01.02.2024")));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Geburtstag")), QStringLiteral("01.02.2024"));
    // Field names are matched without regard to case: "name" finds Name.
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("name")), QStringLiteral("Meier"));
    // The memo is split at its line break into one string per line.
    EXPECT_EQ(GetFieldLines(addresses.get(), QStringLiteral("Bemerkung")),
              (QStringList{QStringLiteral("Zeile1"), QStringLiteral("Zeile2")}));
    EXPECT_EQ(GetFieldInteger(addresses.get(), QStringLiteral("Anzahl")), 5);
    // Gewicht is null in K1, so the default passed in, 7.5, comes back.
    EXPECT_DOUBLE_EQ(GetFieldFloat(addresses.get(), QStringLiteral("Gewicht"), 7.5), 7.5);
    EXPECT_FALSE(GetFieldBool(addresses.get(), QStringLiteral("Kontrakt")));
    // Dates come back as the serial number that ToDateSerial gives. A null date such as Angelegt's
    // comes back as -1.
    EXPECT_EQ(GetFieldDate(addresses.get(), QStringLiteral("Geburtstag")), ToDateSerial(QDate(2024, 2, 1)));
    EXPECT_EQ(GetFieldDate(addresses.get(), QStringLiteral("Angelegt")), -1);
    // With the third argument set, a missing field has its name logged, and the result is an empty
    // string.
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Fehlt"), true), QString());
    EXPECT_TRUE(log().contains(QStringLiteral("Feld Fehlt")));
}

TEST_P(FieldsTest, GetFieldListQuotesValuesAsSqlLiterals)
{
    ASSERT_TRUE(SetFieldValue(addresses.get(), QStringLiteral("Name"), QStringLiteral("O'Brien")));
    ASSERT_TRUE(SetFieldValue(addresses.get(), QStringLiteral("Geburtstag"), QStringLiteral("01.02.2024")));
    QString names;
    ASSERT_TRUE(GetFieldList(stock.get(), false, false, &names));
    // Without values, the list holds the plain field names in definition order, joined by commas.
    EXPECT_EQ(names, QStringLiteral("Artikel,Bezeichnung,Titel,Lieferant,Status,Notiz,Menge,Eingang"));
    // In this call the names come back with the prefix, lower-cased in double quotes, and joined
    // by ';'.
    ASSERT_TRUE(GetFieldList(stock.get(), false, true, &names, QStringLiteral("l."), false, QLatin1Char(';')));
    EXPECT_TRUE(names.startsWith(QStringLiteral("l.\"artikel\";l.\"bezeichnung\";"))) << names.toStdString();

    // The values, taken over by another record through an UPDATE built from them.
    ASSERT_TRUE(addresses->edit());
    // Bemerkung holds a line break, which would make the value list fail (the end of this test
    // shows that). So it is cleared and posted first.
    ASSERT_TRUE(addresses->findField(QStringLiteral("Bemerkung"))->clear());
    ASSERT_TRUE(addresses->post());
    QString assignments;
    ASSERT_TRUE(GetFieldList(addresses.get(), true, true, &assignments, QString(), true));
    // A single quote is doubled inside its literal, and a date is written as DATE'yyyy-mm-dd'.
    EXPECT_TRUE(assignments.contains(QStringLiteral("\"name\"='O''Brien'"))) << assignments.toStdString();
    EXPECT_TRUE(assignments.contains(QStringLiteral("\"geburtstag\"=DATE'2024-02-01'")));
    EXPECT_TRUE(assignments.contains(QStringLiteral("\"anzahl\"=5")));
    // The auto-increment field is left out, so the UPDATE built from the list does not overwrite
    // K2's own number.
    EXPECT_FALSE(assignments.contains(QStringLiteral("DatasetID"), Qt::CaseInsensitive));
    // Without this swap, the UPDATE would set K2's customer number to K1.
    assignments.replace(QStringLiteral("\"kundennummer\"='K1'"), QStringLiteral("\"kundennummer\"='K2'"));
    // The pattern removes the Rabatt assignment up to the next comma, so it only works while that
    // value contains no comma.
    assignments.remove(QRegularExpression(QStringLiteral(",\"rabatt\"=[^,]*")));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer) VALUES ('K2')")));
    ASSERT_TRUE(db->execSql(QStringLiteral("UPDATE Adressen SET ") + assignments +
                            QStringLiteral(" WHERE KundenNummer = 'K2'")))
        << db->lastError().text().toStdString() << assignments.toStdString();
    EXPECT_EQ(
        stored(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("KundenNummer = 'K2'")).toString(),
        QStringLiteral("O'Brien"));

    // A line break cannot stand in an SQL literal: no text at all.
    ASSERT_TRUE(SetFieldValue(addresses.get(), QStringLiteral("Bemerkung"), QStringLiteral("a\nb")));
    EXPECT_FALSE(GetFieldList(addresses.get(), true, false, &assignments, QString(), true));
    // After a refusal the output string is emptied; it does not keep the previous assignments.
    EXPECT_TRUE(assignments.isEmpty());
}

TEST_P(FieldsTest, ExpandFieldPlaceholdersReplacesOnlyFields)
{
    // Only $…$ tokens that name a field of the table are replaced, and the name is matched without
    // regard to case. $Preis$ and a lone $ stay as they are.
    EXPECT_EQ(ExpandFieldPlaceholders(addresses.get(), QStringLiteral("Kunde $Name$ in $ORT$, $Preis$ $ und $Anzahl$")),
              QStringLiteral("Kunde Meier in Bern, $Preis$ $ und 5"));
    // The first $ does not begin a known field name, so it is kept, and the $Name$ after it is
    // replaced.
    EXPECT_EQ(ExpandFieldPlaceholders(addresses.get(), QStringLiteral("$$Name$")), QStringLiteral("$Meier"));
    EXPECT_EQ(ExpandFieldPlaceholders(addresses.get(), QStringLiteral("kein $")), QStringLiteral("kein $"));
}

// One counter case: the start value, whether to start from zero, the upper bound, the lower bound,
// the step, and the expected result.
struct IncCase {
    qint64 start;
    bool zeroFirst;
    double max, min, step;
    qint64 expected;
};

TEST_P(FieldsTest, IncNumFieldStaysWithinBounds)
{
    // Worked cases: 5+1 gives 6. 10+1 is held at the maximum 10, and 12 is pulled down to 10. 2−5
    // is raised to the minimum 0, or to −3 when that is the minimum. Starting from zero, 0+3 gives
    // 3, but 0+1 is raised to the minimum 5. In the last case 3+10 goes past 9.5 and is stored in
    // the integer field as 9.
    const IncCase cases[] = {
        {5, false, 10, 0, 1, 6},    {10, false, 10, 0, 1, 10}, {12, false, 10, 0, 1, 10}, {2, false, 10, 0, -5, 0},
        {2, false, 10, -3, -5, -3}, {7, true, 10, 0, 3, 3},    {7, true, 10, 5, 1, 5},    {3, false, 9.5, 0, 10, 9},
    };
    for (const IncCase &c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(addresses->edit());
        ASSERT_TRUE(addresses->findField(QStringLiteral("Anzahl"))->setValue(c.start));
        EXPECT_EQ(IncNumField(addresses.get(), QStringLiteral("Anzahl"), c.zeroFirst, c.max, c.min, c.step),
                  c.expected);
        EXPECT_EQ(addresses->findField(QStringLiteral("Anzahl"))->asInteger(), c.expected);
        ASSERT_TRUE(addresses->post());
    }
    ASSERT_TRUE(addresses->edit());
    // On the float field: starting from zero gives 0+0.5 = 0.5. The next call gives 1.0. Then 1.5
    // goes past 1.2 and is capped at 1.2.
    EXPECT_DOUBLE_EQ(IncNumField(addresses.get(), QStringLiteral("Gewicht"), true, 1.2, 0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(IncNumField(addresses.get(), QStringLiteral("Gewicht"), false, 1.2, 0, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(IncNumField(addresses.get(), QStringLiteral("Gewicht"), false, 1.2, 0, 0.5), 1.2);
    // A text field is no counter.
    EXPECT_EQ(IncNumField(addresses.get(), QStringLiteral("Name"), false, 10, 0, 1), 0);
    EXPECT_EQ(addresses->findField(QStringLiteral("Name"))->asString(), QStringLiteral("Meier"));
    ASSERT_TRUE(addresses->post());
    // Only while editing.
    EXPECT_EQ(IncNumField(addresses.get(), QStringLiteral("Anzahl"), false, 100, 0, 1), 0);
    EXPECT_EQ(stored(QStringLiteral("Adressen"), QStringLiteral("Anzahl"), QStringLiteral("KundenNummer = 'K1'"))
                  .toLongLong(),
              9);
}

TEST_P(FieldsTest, GetAutoIncValueAnsweredNoOnAZeroCounterGivesZero)
{
    DbTableDef numbers(QStringLiteral("Nummern"));
    numbers.addField(QStringLiteral("Nr"), DbFieldType::AutoInc);
    numbers.addField(QStringLiteral("Text"), DbFieldType::String, 10);
    numbers.setPrimaryKey({QStringLiteral("Nr")});
    ASSERT_TRUE(db->createTable(numbers)) << db->lastError().text().toStdString();
    std::unique_ptr<DbTable> fresh = openTable(QStringLiteral("Nummern"));
    // Logging starts and the info level is added, so the question and its automatic answer reach
    // the log. The previous levels are returned and restored below.
    StartLogging();
    const quint32 levels = ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
    // Nothing handed out yet: the counter reads 0. Without a display question
    // 2018 answers with its default button, No.
    EXPECT_EQ(GetAutoIncValue(fresh.get(), true), 0);
    // The counter stays at 0 after the answer No, and the first insert then receives 1.
    EXPECT_EQ(fresh->autoIncValue().value_or(-1), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Für die Tabelle Nummern konnte keine neue Nummer vergeben werden. Noch "
                                              "einmal versuchen? -> Nein")))
        << log().toStdString();
    ExchangeLogLevels(levels);
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Nummern (Text) VALUES ('a')")));
    EXPECT_EQ(stored(QStringLiteral("Nummern"), QStringLiteral("Nr"), QStringLiteral("Text = 'a'")).toLongLong(), 1);

    // Adressen has handed out 1; advancing reserves 2.
    EXPECT_EQ(GetAutoIncValue(addresses.get(), false), 1);
    EXPECT_EQ(GetAutoIncValue(addresses.get(), true), 2);
    EXPECT_EQ(addresses->autoIncValue().value_or(-1), 2);
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer) VALUES ('K3')")));
    EXPECT_EQ(stored(QStringLiteral("Adressen"), QStringLiteral("DatasetID"), QStringLiteral("KundenNummer = 'K3'"))
                  .toLongLong(),
              3);
    // A table without automatic numbers has no counter: the tagged error, 0.
    EXPECT_EQ(GetAutoIncValue(stock.get(), true), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Datenbankfehler bei GetAutoIncvalue, Tabelle Lager")))
        << log().toStdString();
}

TEST_P(FieldsTest, ClearAndNormalizeFields)
{
    ASSERT_TRUE(addresses->edit());
    ASSERT_TRUE(addresses->findField(QStringLiteral("Geburtstag"))->setValue(QDate(2024, 2, 1)));
    // Cleared as an empty text would be written: no text, 0, no date.
    ClearFields(addresses.get(), QStringLiteral("Name, Anzahl,Geburtstag,Gibtsnicht"));
    EXPECT_EQ(addresses->findField(QStringLiteral("Name"))->asString(), QString());
    EXPECT_EQ(addresses->findField(QStringLiteral("Anzahl"))->asInteger(), 0);
    EXPECT_TRUE(addresses->findField(QStringLiteral("Geburtstag"))->isNull());
    // A missing name is logged with <?> where the table name would be.
    EXPECT_TRUE(log().contains(QStringLiteral("Tabelle <?>, Feld Gibtsnicht")));

    // NormalizeEmptyFields turns this particular date into null, while a real date such as
    // Angelegt's is kept.
    ASSERT_TRUE(addresses->findField(QStringLiteral("Geburtstag"))->setValue(QDate(1899, 12, 30)));
    ASSERT_TRUE(addresses->findField(QStringLiteral("Angelegt"))->setValue(QDate(2024, 2, 1)));
    ASSERT_TRUE(addresses->findField(QStringLiteral("Status"))->isNull());
    ASSERT_TRUE(addresses->findField(QStringLiteral("Klein"))->isNull());
    // Null strings become empty strings, and null integers become 0. Rabatt also gets a value,
    // while Bild stays null.
    NormalizeEmptyFields(addresses.get());
    EXPECT_TRUE(addresses->findField(QStringLiteral("Geburtstag"))->isNull());
    EXPECT_FALSE(addresses->findField(QStringLiteral("Angelegt"))->isNull());
    EXPECT_FALSE(addresses->findField(QStringLiteral("Status"))->isNull());
    EXPECT_EQ(addresses->findField(QStringLiteral("Status"))->asString(), QString());
    EXPECT_FALSE(addresses->findField(QStringLiteral("Klein"))->isNull());
    EXPECT_EQ(addresses->findField(QStringLiteral("Klein"))->asInteger(), 0);
    EXPECT_FALSE(addresses->findField(QStringLiteral("Rabatt"))->isNull());
    EXPECT_TRUE(addresses->findField(QStringLiteral("Bild"))->isNull());
    ASSERT_TRUE(addresses->post());
    EXPECT_EQ(
        stored(QStringLiteral("Adressen"), QStringLiteral("Klein"), QStringLiteral("KundenNummer = 'K1'")).toLongLong(),
        0);
    // Normalizing leaves K1's auto number at 1.
    EXPECT_EQ(stored(QStringLiteral("Adressen"), QStringLiteral("DatasetID"), QStringLiteral("KundenNummer = 'K1'"))
                  .toLongLong(),
              1);
    // Only while editing.
    ASSERT_TRUE(db->execSql(QStringLiteral("UPDATE Adressen SET Status = NULL")));
    ASSERT_TRUE(addresses->refresh());
    NormalizeEmptyFields(addresses.get());
    EXPECT_TRUE(addresses->findField(QStringLiteral("Status"))->isNull());
}

TEST_P(FieldsTest, CopyFieldsWritesLiteralsAndClearsOnNull)
{
    ASSERT_TRUE(stock->edit());
    ASSERT_TRUE(stock->findField(QStringLiteral("Notiz"))->setValue(QStringLiteral("vorher")));
    // Sources and targets pair up by position. Name goes to Bezeichnung. NULL clears Lieferant.
    // The third target, Status=X|Menge=7, writes those literals. The first line of the memo goes
    // to Titel. Name+Ort, joined by a space, replaces Notiz. The missing target Fehlt is skipped,
    // and the result is still true.
    const bool copied =
        CopyFields(addresses.get(), stock.get(), QStringLiteral("Name, NULL, Ort, Bemerkung, Name+Ort, Name"), false,
                   false, false, QStringLiteral("Bezeichnung, Lieferant, Status=X|Menge=7, Titel, Notiz, Fehlt"));
    EXPECT_TRUE(copied);
    ASSERT_TRUE(stock->post()) << stock->lastError().text().toStdString();
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Bezeichnung")), QStringLiteral("Meier"));
    EXPECT_TRUE(stock->findField(QStringLiteral("Lieferant"))->isNull());
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Status")), QStringLiteral("X"));
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Menge")), QStringLiteral("7"));
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Titel")), QStringLiteral("Zeile1"));
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Notiz")), QStringLiteral("Meier Bern"));
    EXPECT_TRUE(stock->findField(QStringLiteral("Lieferant"))->isNull());
    EXPECT_TRUE(
        stored(QStringLiteral("Lager"), QStringLiteral("Lieferant"), QStringLiteral("Artikel = 'A1'")).isNull());

    // Only into empty fields; appended on a new line.
    ASSERT_TRUE(stock->edit());
    // Only empty targets are written here: Titel keeps Zeile1, and the null Lieferant gets Bern.
    EXPECT_TRUE(CopyFields(addresses.get(), stock.get(), QStringLiteral("Ort,Ort"), false, false, true,
                           QStringLiteral("Titel,Lieferant")));
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Titel")), QStringLiteral("Zeile1"));
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Lieferant")), QStringLiteral("Bern"));
    // In this call the value is appended to Notiz on a new line instead of replacing it.
    EXPECT_TRUE(
        CopyFields(addresses.get(), stock.get(), QStringLiteral("Ort"), false, true, false, QStringLiteral("Notiz")));
    EXPECT_EQ(GetFieldText(stock.get(), QStringLiteral("Notiz")), QStringLiteral("Meier Bern\nBern"));
    ASSERT_TRUE(stock->post());

    // Nothing to copy into: false, and with showMissing the field is named.
    EXPECT_FALSE(
        CopyFields(addresses.get(), stock.get(), QStringLiteral("Name"), true, false, false, QStringLiteral("Fehlt")));
    EXPECT_TRUE(log().contains(QStringLiteral("Tabelle Lager, Feld Fehlt")));
}

TEST_P(FieldsTest, SetFieldValuesMovesBetweenTablesAndPostsBoth)
{
    // A Table.Field entry switches to that table, and the plain names after it refer to it, so
    // Eingang and Menge land in Lager. $date stands for today. Both tables are posted and end up
    // browsing.
    EXPECT_TRUE(
        SetFieldValues(addresses.get(), QStringLiteral("Name=\"Neumann\";Lager.Titel=Teekanne|Eingang=$date|Menge=3")));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);
    EXPECT_EQ(stock->state(), DbDataSetState::Browse);
    EXPECT_EQ(
        stored(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("KundenNummer = 'K1'")).toString(),
        QStringLiteral("Neumann"));
    EXPECT_EQ(stored(QStringLiteral("Lager"), QStringLiteral("Titel"), QStringLiteral("Artikel = 'A1'")).toString(),
              QStringLiteral("Teekanne"));
    EXPECT_EQ(stored(QStringLiteral("Lager"), QStringLiteral("Eingang"), QStringLiteral("Artikel = 'A1'")).toDate(),
              QDate::currentDate());
    EXPECT_EQ(stored(QStringLiteral("Lager"), QStringLiteral("Menge"), QStringLiteral("Artikel = 'A1'")).toInt(), 3);

    // A table that is not registered ends the list; what came before is kept.
    EXPECT_FALSE(SetFieldValues(addresses.get(), QStringLiteral("Ort=Thun|Fehlt.X=1|Name=Nie")));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);
    EXPECT_EQ(
        stored(QStringLiteral("Adressen"), QStringLiteral("Ort"), QStringLiteral("KundenNummer = 'K1'")).toString(),
        QStringLiteral("Thun"));
    EXPECT_EQ(
        stored(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("KundenNummer = 'K1'")).toString(),
        QStringLiteral("Neumann"));
    EXPECT_TRUE(log().contains(QStringLiteral("Die Tabelle Fehlt wurde nicht gefunden."))) << log().toStdString();

    // A read-only result cannot be edited: nothing is written.
    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT * FROM Adressen"));
    ASSERT_TRUE(query.open());
    // The table is not changed through this SELECT result, and the call logs that the record
    // cannot be edited.
    EXPECT_FALSE(SetFieldValues(&query, QStringLiteral("Name=Nie")));
    EXPECT_TRUE(log().contains(QStringLiteral("Datensatz kann nicht bearbeitet werden"))) << log().toStdString();
    // An empty table has no record to write.
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Lager")));
    // Refreshing an emptied table may fail, so either outcome is accepted as long as the table is
    // empty.
    ASSERT_TRUE(stock->refresh() || stock->isEmpty());
    EXPECT_FALSE(SetFieldValues(stock.get(), QStringLiteral("Titel=x")));
}

KALVO_INSTANTIATE_ENGINES(FieldsTest);

} // namespace
