// Master data and fixed texts: the counter rule, drawing numbers (also by two
// stations at once), creating missing keys, the GETSTAMMDATA handler.
#include "DomainTestSupport.h"

#include "data/engine/Zeb_DbQuery.h"
#include "domain/Kalvo_Stammdaten.h"

#include <QSet>

namespace {

// NextCounterText increments the last run of digits and keeps its zero padding until the run
// overflows: X0099 gives X0100, A9999 gives A10000 and A0099B gives A0100B. Text without digits
// gets 1 appended, twenty nines grow past the 64-bit range, and in -5 the minus stays as text, so
// it gives -6.
TEST(CounterText, TheLastNumberGrowsAndKeepsItsWidth)
{
    struct Case {
        const char *value;
        const char *next;
    };
    for (const Case &c :
         {Case{"X0099", "X0100"}, Case{"A9999", "A10000"}, Case{"25001", "25002"}, Case{"999", "1000"}, Case{"0", "1"},
          Case{"RE-2025-0009", "RE-2025-0010"}, Case{"A0099B", "A0100B"}, Case{"ABC", "ABC1"}, Case{"", "1"},
          Case{"000001", "000002"}, Case{"99999999999999999999", "100000000000000000000"}, Case{"-5", "-6"}})
        EXPECT_EQ(NextCounterText(QString::fromUtf8(c.value)), QString::fromUtf8(c.next)) << c.value;
}

class StammdatenTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Setup stops here when the engine is unavailable or the base setup failed, so tables are
        // only created on a working connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        CreateCatalogueTables(*db, {QStringLiteral("Stammdaten"), QStringLiteral("Festtexte")});
    }
    void TearDown() override
    {
        ResetLogging();
        DbEngineTest::TearDown();
    }
    void put(const QString &table, const QString &key, const QString &value, const QString &info = QString())
    {
        // Stammdaten rows take a key and a value. Festtexte rows put the value into Bezeichnung
        // and the info into Info. All values are bound as parameters.
        const QString sql = table == QLatin1String("Stammdaten")
                                ? QStringLiteral("INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") VALUES (?, ?)")
                                : QStringLiteral("INSERT INTO \"Festtexte\" (\"Schluessel\", \"Bezeichnung\", "
                                                 "\"Info\") VALUES (?, ?, ?)");
        DbQuery insert(db.get());
        insert.setSql(sql);
        insert.setParams(table == QLatin1String("Stammdaten") ? QVariantList{key, value}
                                                              : QVariantList{key, value, info});
        // A fatal assertion here ends only this helper, and the calling test goes on.
        ASSERT_TRUE(insert.execSql()) << insert.lastError().text().toStdString();
    }
    // Counts the Stammdaten rows whose key matches exactly, to show whether a record was created.
    qint64 rows(const QString &key)
    {
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT COUNT(*) FROM \"Stammdaten\" WHERE \"Schluessel\" = ?"));
        query.setParams({key});
        EXPECT_TRUE(query.open());
        return query.values().value(0).toLongLong();
    }
    QString log() const { return ReadUtf8(DefaultLogFileName()); }

    ScopedWorkDir work{1};
};

// With the increment flag set, GetStammWert answers the stored value and writes NextCounterText of
// it. Without the flag the value is only read. X0099 is answered and X0100 stored, which the next
// plain read shows.
TEST_P(StammdatenTest, AnIncrementAnswersTheValueBeforeAndStoresTheNext)
{
    put(QStringLiteral("Stammdaten"), QStringLiteral("Zaehler"), QStringLiteral("X0099"));
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Zaehler"), true), QStringLiteral("X0099"));
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Zaehler")), QStringLiteral("X0100"));
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Zaehler"), true), QStringLiteral("X0100"));
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Zaehler")), QStringLiteral("X0101"));
    // Keys compare exactly: another spelling is another key.
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("zaehler")), QString());
}

// Without the create flag, a missing key answers empty and leaves neither a row nor a log entry.
// With the flag, one empty row is added and logged once as No:2024.
TEST_P(StammdatenTest, CreateAddsAnEmptyRecordAndLogsIt)
{
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Neu")), QString());
    EXPECT_EQ(rows(QStringLiteral("Neu")), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("No:2024")));

    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Neu"), false, true), QString());
    EXPECT_EQ(rows(QStringLiteral("Neu")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("No:2024: Stammdaten;Neu"))) << log().toStdString();

    // An empty counter hands out the empty value and goes on with 1.
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Neu"), true, true), QString());
    // The first draw stored NextCounterText of the empty value, which is 1. The second draw
    // answers it and adds neither a second row nor a second log entry.
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Neu"), true, true), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("Neu")), 1);
    EXPECT_EQ(log().count(QStringLiteral("No:2024")), 1);
}

// GetStammZahl reads a comma as the decimal point and ignores surrounding spaces. Text that isn't
// a number and a missing key both give 0. GetFesttext answers Bezeichnung, or Info when its flag
// is set.
TEST_P(StammdatenTest, NumbersAndFixedTexts)
{
    put(QStringLiteral("Stammdaten"), QStringLiteral("Mwst2"), QStringLiteral("8,1"));
    put(QStringLiteral("Stammdaten"), QStringLiteral("Skonto"), QStringLiteral(" 2.5 "));
    put(QStringLiteral("Stammdaten"), QStringLiteral("Kaputt"), QStringLiteral("zwei"));
    put(QStringLiteral("Festtexte"), QStringLiteral("STATUS-RE"), QStringLiteral("Rechnung gestellt"),
        QStringLiteral("Rechnung an den Kunden"));
    struct Case {
        const char *key;
        double value;
    };
    for (const Case &c : {Case{"Mwst2", 8.1}, Case{"Skonto", 2.5}, Case{"Kaputt", 0}, Case{"Fehlt", 0}})
        EXPECT_DOUBLE_EQ(GetStammZahl(*db, QString::fromLatin1(c.key)), c.value) << c.key;
    EXPECT_EQ(GetFesttext(*db, QStringLiteral("STATUS-RE")), QStringLiteral("Rechnung gestellt"));
    EXPECT_EQ(GetFesttext(*db, QStringLiteral("STATUS-RE"), true), QStringLiteral("Rechnung an den Kunden"));
    EXPECT_EQ(GetFesttext(*db, QStringLiteral("STATUS-XX")), QString());
    // Keys are bound: a key shaped like SQL finds nothing and changes nothing.
    EXPECT_EQ(GetFesttext(*db, QStringLiteral("x' OR '1'='1")), QString());
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("x' OR '1'='1"), true), QString());
    // Mwst2 still holding 8,1 shows that the SQL-shaped draw above changed no other row.
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("Mwst2")), QStringLiteral("8,1"));
}

// A helper process draws from the same counter while this process draws the same count. Starting
// at A0001, 300 distinct numbers must come out, and A0301 must be left stored.
TEST_P(StammdatenTest, TwoStationsDrawingAtOnceNeverGetTheSameNumber)
{
    put(QStringLiteral("Stammdaten"), QStringLiteral("VerkaufAuftragNr"), QStringLiteral("A0001"));
    const int each = 150;
    std::unique_ptr<QProcess> helper =
        StartCounterHelper(engine(), handle->target(), QStringLiteral("VerkaufAuftragNr"), each);
    ASSERT_TRUE(helper);
    helper->write("go\n");
    QStringList mine;
    for (int i = 0; i < each; ++i)
        mine << GetStammWert(*db, QStringLiteral("VerkaufAuftragNr"), true);
    ASSERT_TRUE(helper->waitForFinished(60000));
    // The helper's drawn numbers are read from its standard output, one per line.
    const QStringList theirs =
        QString::fromUtf8(helper->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(theirs.size(), each) << theirs.join(QLatin1Char(' ')).toStdString();
    QSet<QString> all;
    for (const QString &number : mine + theirs) {
        EXPECT_TRUE(number.startsWith(QLatin1Char('A'))) << number.toStdString();
        // Each number is trimmed so that whitespace around the helper's lines can't make a
        // duplicate look distinct.
        all.insert(number.trimmed());
    }
    EXPECT_EQ(all.size(), 2 * each);
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("VerkaufAuftragNr")), QStringLiteral("A0301"));
}

KALVO_INSTANTIATE_ENGINES(StammdatenTest);

// GETSTAMMDATA takes the key and an optional flag after a comma. Traced from a counter holding 1:
// JA answers 1 without drawing, WAHR (spaces trimmed) draws 1 and stores 2, no flag and 0 both
// read 2, TRUE draws 2 and stores 3, and a missing key without a flag answers empty.
TEST_P(DomainModuleTest, GetStammDataAnswersThroughTheBus)
{
    startModule();
    QString answer;
    EXPECT_TRUE(SendCommandFull(QStringLiteral("STAMMDATEN"), QStringLiteral("GETSTAMMDATA"),
                                QStringLiteral("VerkaufAuftragNr,1"), answer));
    EXPECT_EQ(answer, QString());
    struct Case {
        const char *parameters;
        const char *answer;
    };
    // The counter was created empty by the first draw and holds "1" now.
    for (const Case &c : {Case{"VerkaufAuftragNr,JA", "1"}, Case{"VerkaufAuftragNr, WAHR", "1"},
                          Case{"VerkaufAuftragNr", "2"}, Case{"VerkaufAuftragNr,0", "2"},
                          Case{"VerkaufAuftragNr,TRUE", "2"}, Case{"VerkaufAuftragNr", "3"}, Case{"Fehlt", ""}}) {
        EXPECT_TRUE(SendCommandFull(QStringLiteral("STAMMDATEN"), QStringLiteral("GETSTAMMDATA"),
                                    QString::fromLatin1(c.parameters), answer));
        EXPECT_EQ(answer, QString::fromLatin1(c.answer)) << c.parameters;
    }
    // Empty parameters and an unknown command both make the send report failure.
    EXPECT_FALSE(SendCommandFull(QStringLiteral("STAMMDATEN"), QStringLiteral("GETSTAMMDATA"), QString(), answer));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("STAMMDATEN"), QStringLiteral("SONSTWAS"), QString(), answer));
}

} // namespace
