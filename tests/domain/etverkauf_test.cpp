// The sales-document helper: status changes with their history, day counts
// and refusals, print status, commands with their rights, flat rates and the
// address blocks of an order.
#include "DomainTestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "reports/ReportLink.h"

namespace {

// Seeds fixed texts that serve as default remarks (history rows such as "FE|Fertig"). Binds a
// helper to the Verkauf table and gives it a clock that reads the member now, so tests move time
// by assigning to now.
class ETVerkaufTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        // Later steps need a running module and database, so setup stops when the base class
        // skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        startModule();
        // ORs the info bit into the current levels instead of replacing them, so info lines such
        // as "RE -> FE" reach logText().
        ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
        for (const char *sql :
             {"INSERT INTO \"Festtexte\" (\"Schluessel\", \"Bezeichnung\") VALUES ('STATUS-FE', 'Fertig')",
              "INSERT INTO \"Festtexte\" (\"Schluessel\", \"Bezeichnung\") VALUES ('STATUS-SA', 'Sammelrechnung')",
              "INSERT INTO \"Festtexte\" (\"Schluessel\", \"Bezeichnung\") VALUES ('DRUCKSTATUS-LS', "
              "'Lieferschein gedruckt')"})
            ASSERT_TRUE(db->execSql(QString::fromLatin1(sql)));
        helper = std::make_unique<TETVerkauf>();
        orders = dbm->Table(QStringLiteral("Verkauf"));
        helper->Bind(orders);
        // The lambda captures this. The helper must not outlive the fixture, which TearDown
        // ensures by resetting it first.
        helper->Clock = [this] { return now; };
    }
    void TearDown() override
    {
        // Reverses SetUp: the helper was created after the module started, so it is destroyed
        // before the base teardown runs.
        helper.reset();
        DomainModuleTest::TearDown();
    }
    // A new order with the stored status, current in `orders`.
    void addOrder(const QString &number, const QString &status, const QDate &received = QDate())
    {
        ASSERT_TRUE(orders->insert());
        orders->fieldByName(QStringLiteral("AuftragNummer"))->setValue(number);
        // An empty status is stored as NULL rather than as an empty string; the status case ""
        // relies on this.
        orders->fieldByName(QStringLiteral("RepStatus"))->setValue(status.isEmpty() ? QVariant() : QVariant(status));
        if (received.isValid())
            orders->fieldByName(QStringLiteral("DatumEingang"))->setValue(received);
        ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
    }
    // The history rows of the current order: "status|remark|date".
    QStringList history(const QString &table = QStringLiteral("Verkauf-Status"))
    {
        // The table name is spliced in with arg, since identifiers cannot be bound. The order
        // number is bound as a parameter. Each row is also checked against the test user as
        // editor.
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT \"Status\", \"Bemerkung\", \"Datum\", \"Bearbeiter\" FROM \"%1\" "
                                    "WHERE \"AuftragNummer\" = ? ORDER BY \"DatasetID\"")
                         .arg(table));
        query.setParams({GetFieldText(orders, QStringLiteral("AuftragNummer"))});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        QStringList rows;
        // Rows are read with do/while because an open, non-empty query already stands on its first
        // row.
        if (!query.isEmpty()) {
            do {
                EXPECT_EQ(query.values().value(3).toString(), QStringLiteral("tester_3"));
                rows << query.values().value(0).toString() + QLatin1Char('|') + query.values().value(1).toString();
            } while (query.next());
        }
        return rows;
    }
    QString text(const QString &field) { return GetFieldText(orders, field); }

    // Fixed start time, so STATUSDATUM can be compared exactly; individual tests reassign it.
    QDateTime now{QDate(2025, 3, 10), QTime(10, 15)};
    std::unique_ptr<TETVerkauf> helper;
    // Owned by dbm, not by the fixture.
    DbTable *orders = nullptr;
};

TEST_P(ETVerkaufTest, StatusChangesAsOneTable)
{
    struct Case {
        const char *stored;
        const char *input;
        const char *endList; // RepEndStatus, nullptr: the default "RE,SA,FS"
        const char *after;
        const char *entry; // "status|remark" of the new history row, nullptr: none
        bool refused;      // warning 11016
    };
    // A leading "+" adds a history entry but keeps the status, for example "+Anruf - ...".
    // Brackets are stripped and text after " - " becomes the remark. A stored end status
    // (RE-250001, RE/2, FS) refuses other statuses with warning 11016, except SA, or when the end
    // list omits it. Blank input does nothing and warns nothing.
    const Case cases[] = {
        {"AN", "FE", nullptr, "FE", "FE|Fertig", false},
        {"AN", "[FE - Versand morgen]", nullptr, "FE", "FE|Versand morgen", false},
        {"RE-250001", "FE", nullptr, "RE-250001", nullptr, true},
        {"RE-250001", "SA", nullptr, "SA", "SA|Sammelrechnung", false},
        {"RE/2", "WI - nachfassen", nullptr, "RE/2", nullptr, true},
        {"AN", "+Anruf - Kunde informiert", nullptr, "AN", "Anruf|Kunde informiert", false},
        {"RE", "+Mahnung", nullptr, "RE", "Mahnung|", false},
        {"FS", "AN", nullptr, "FS", nullptr, true},
        {"FS", "AN", "RE,SA", "AN", "AN|", false},
        {"", "ET - bestellt", nullptr, "ET", "ET|bestellt", false},
        {"AN", "  ", nullptr, "AN", nullptr, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " <- " + c.input);
        // Resets the end list in each case; a default-constructed settings object supplies the
        // default.
        helper->MutableSettings().RepEndStatus =
            c.endList ? QString::fromLatin1(c.endList) : TETVerkaufSettings().RepEndStatus;
        // A distinct order number per case, so history() sees only this case's rows.
        addOrder(QStringLiteral("A%1").arg(++n), QString::fromLatin1(c.stored));
        // The log accumulates across cases, so the test compares the count of warnings before and
        // after rather than the total.
        const qsizetype warnings = logText().count(QStringLiteral("No:11016"));
        EXPECT_EQ(helper->ApplyStatus(orders, QString::fromLatin1(c.input)), c.entry != nullptr);
        EXPECT_EQ(text(QStringLiteral("RepStatus")), QString::fromLatin1(c.after));
        EXPECT_EQ(history(), c.entry ? QStringList{QString::fromLatin1(c.entry)} : QStringList());
        EXPECT_EQ(logText().count(QStringLiteral("No:11016")) - warnings, c.refused ? 1 : 0);
        const bool changed = QString::fromLatin1(c.after) != QString::fromLatin1(c.stored);
        // STATUSDATUM gets the clock time only when the status actually changes. "+" entries and
        // refusals leave it null.
        EXPECT_EQ(orders->fieldByName(QStringLiteral("STATUSDATUM"))->asDateTime(), changed ? now : QDateTime());
    }
    // The only case pairing a stored RE status with input FE is the refused RE-250001, so the log
    // line names that status as plain RE.
    EXPECT_TRUE(logText().contains(QStringLiteral("RE -> FE"))) << logText().toStdString();
    // The history grid of the order module shows the entries of its order.
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("A1")}));
    EXPECT_EQ(dbm->Table(QStringLiteral("VerkaufStatus"))->recordCount(), 1);
}

TEST_P(ETVerkaufTest, ClosedDocumentsAndRights)
{
    // A table with no current record counts as an end status.
    DbTable empty(db.get());
    empty.setTableName(QStringLiteral("OPListe"));
    ASSERT_TRUE(empty.open());
    EXPECT_TRUE(helper->IsEndStatus(&empty));
    struct Case {
        const char *status;
        bool end, finished;
        const char *rights;
    };
    int n = 0;
    // "REX" is not an end status although it starts with RE; "RE-250001" and "FS/1" are. End
    // statuses give the record rights "-,0,0", and all others give an empty string.
    for (const Case &c : {Case{"RE-250001", true, false, "-,0,0"}, Case{"SA", true, false, "-,0,0"},
                          Case{"FS/1", true, true, "-,0,0"}, Case{"FE", false, true, ""}, Case{"AN", false, false, ""},
                          Case{"", false, false, ""}, Case{"REX", false, false, ""}}) {
        addOrder(QStringLiteral("B%1").arg(++n), QString::fromLatin1(c.status));
        EXPECT_EQ(helper->IsEndStatus(orders), c.end) << c.status;
        EXPECT_EQ(helper->IsFinishedStatus(orders), c.finished) << c.status;
        EXPECT_EQ(helper->RecordRights(orders), QString::fromLatin1(c.rights)) << c.status;
    }
    // Both calls check the current order B7 (status REX) and differ only in the third argument, AN
    // against SA.
    EXPECT_TRUE(helper->CanChangeStatus(orders, QStringLiteral("FE"), QStringLiteral("AN")));
    EXPECT_FALSE(helper->CanChangeStatus(orders, QStringLiteral("FE"), QStringLiteral("SA")));
}

TEST_P(ETVerkaufTest, DayCountsFollowTheInjectedClock)
{
    // Received on March 1. Status ET on March 3 only starts the ET time, so neither count is
    // written yet.
    addOrder(QStringLiteral("C1"), QStringLiteral("AN"), QDate(2025, 3, 1));
    now = QDateTime(QDate(2025, 3, 3), QTime(8, 0));
    ASSERT_TRUE(helper->ApplyStatus(orders, QStringLiteral("ET")));
    EXPECT_TRUE(orders->fieldByName(QStringLiteral("ETZEIT"))->isNull());
    EXPECT_TRUE(orders->fieldByName(QStringLiteral("FERTIGDATUM"))->isNull());

    // Both expected counts include the first and last day: March 3 to 10 gives 8 days of ET time,
    // and March 1 to 10 gives 10 days of repair time.
    now = QDateTime(QDate(2025, 3, 10), QTime(17, 30));
    ASSERT_TRUE(helper->ApplyStatus(orders, QStringLiteral("FE")));
    EXPECT_EQ(GetFieldInteger(orders, QStringLiteral("ETZEIT")), 8);
    EXPECT_EQ(orders->fieldByName(QStringLiteral("FERTIGDATUM"))->asDate(), QDate(2025, 3, 10));
    EXPECT_EQ(GetFieldInteger(orders, QStringLiteral("REPZEIT")), 10);
    EXPECT_EQ(orders->fieldByName(QStringLiteral("STATUSDATUM"))->asDateTime(), now);

    // Finished once: the date stays; leaving FE counts no ET time.
    now = QDateTime(QDate(2025, 3, 12), QTime(9, 0));
    ASSERT_TRUE(helper->ApplyStatus(orders, QStringLiteral("FS")));
    EXPECT_EQ(orders->fieldByName(QStringLiteral("FERTIGDATUM"))->asDate(), QDate(2025, 3, 10));
    EXPECT_EQ(GetFieldInteger(orders, QStringLiteral("REPZEIT")), 10);
    EXPECT_EQ(GetFieldInteger(orders, QStringLiteral("ETZEIT")), 8);
    EXPECT_EQ(history(), (QStringList{QStringLiteral("ET|"), QStringLiteral("FE|Fertig"), QStringLiteral("FS|")}));

    // "none" in the list switches the counting off.
    helper->MutableSettings().ETStatus = QStringLiteral("ET,none");
    addOrder(QStringLiteral("C2"), QStringLiteral("ET"), QDate(2025, 3, 20));
    ASSERT_TRUE(helper->ApplyStatus(orders, QStringLiteral("+Eingang")));
    ASSERT_TRUE(helper->ApplyStatus(orders, QStringLiteral("FE")));
    EXPECT_TRUE(orders->fieldByName(QStringLiteral("ETZEIT"))->isNull());
    // Finished before it came in: no negative repair time.
    EXPECT_TRUE(orders->fieldByName(QStringLiteral("REPZEIT"))->isNull());
}

// A second process opens the same record for editing through the DB helper tool, given the engine,
// target, table and DatasetID. While it holds the record, ApplyStatus must fail with log entry
// 2000 and write no history.
TEST_P(ETVerkaufTest, AnotherSessionsLockKeepsTheDocumentAndWritesNoHistory)
{
    EnsureCoreApplication();
    addOrder(QStringLiteral("D1"), QStringLiteral("AN"));
    QProcess other;
    other.start(DbHelperPath(), {engine() == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                                 handle->target(), QStringLiteral("edit"), QStringLiteral("Verkauf"),
                                 GetFieldText(orders, QStringLiteral("DatasetID"))});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(other.waitForReadyRead(20000));
    // Waiting for EDITING ensures the lock is held before the first attempt.
    ASSERT_TRUE(other.readLine().startsWith("EDITING"));
    EXPECT_FALSE(helper->ApplyStatus(orders, QStringLiteral("FE")));
    EXPECT_EQ(text(QStringLiteral("RepStatus")), QStringLiteral("AN"));
    EXPECT_EQ(history(), QStringList());
    EXPECT_TRUE(logText().contains(QStringLiteral("No:2000"))) << logText().toStdString();
    // "cancel" gives up the edit and "exit" ends the process. Only after it has finished is the
    // second ApplyStatus expected to succeed.
    other.write("cancel\nexit\n");
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_TRUE(helper->ApplyStatus(orders, QStringLiteral("FE")));
    EXPECT_EQ(text(QStringLiteral("RepStatus")), QStringLiteral("FE"));
}

TEST_P(ETVerkaufTest, PrintStatusAddsAnEntryOnly)
{
    addOrder(QStringLiteral("E1"), QStringLiteral("AN"));
    struct Case {
        const char *input;
        const char *entry;
    };
    QStringList expected;
    // "~" and " - " both separate the status from its remark. "LS-" with nothing after the dash
    // falls back to the fixed text. Empty input returns false and adds nothing.
    for (const Case &c :
         {Case{"LS", "LS|Lieferschein gedruckt"}, Case{"RE ~ 2 Exemplare", "RE|2 Exemplare"},
          Case{"AB - per Mail", "AB|per Mail"}, Case{"", nullptr}, Case{"LS-", "LS|Lieferschein gedruckt"}}) {
        EXPECT_EQ(helper->ApplyPrintStatus(orders, QString::fromLatin1(c.input)), c.entry != nullptr) << c.input;
        if (c.entry)
            expected << QString::fromLatin1(c.entry);
    }
    // Print entries go only to Verkauf-DruckStatus and never touch the status history or
    // RepStatus.
    EXPECT_EQ(history(QStringLiteral("Verkauf-DruckStatus")), expected);
    EXPECT_EQ(history(), QStringList());
    EXPECT_EQ(text(QStringLiteral("RepStatus")), QStringLiteral("AN"));
}

// Test double that records each report variable as "name=value". The live flag switches between
// live print and preview.
class RecordingReportLink : public IReportLink {
public:
    bool LivePrint() const override { return live; }
    void SetReportVariable(const QString &name, const QString &value) override { variables << name + '=' + value; }
    bool live = true;
    QStringList variables;
};

TEST_P(ETVerkaufTest, CommandsCheckRightsAndThePreview)
{
    addOrder(QStringLiteral("F1"), QStringLiteral("AN"));
    QString result;
    EXPECT_TRUE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("AUFTRAGSTATUS"),
                                QStringLiteral("FE - per Bus"), result));
    EXPECT_EQ(text(QStringLiteral("RepStatus")), QStringLiteral("FE"));
    EXPECT_TRUE(logText().contains(QStringLiteral("ExecCommand AUFTRAGSTATUS FE - per Bus")));

    RecordingReportLink link;
    RegisterReportLink(&link);
    // With the link in preview, both status commands are refused. WI is therefore never applied,
    // and RepStatus stays FE.
    link.live = false;
    EXPECT_FALSE(
        SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("AUFTRAGSTATUS"), QStringLiteral("WI"), result));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("AUFTRAGDRUCKSTATUS"),
                                 QStringLiteral("LS"), result));
    EXPECT_EQ(text(QStringLiteral("RepStatus")), QStringLiteral("FE"));
    link.live = true;

    // A station listed in the table's EditStations may not change the order.
    tZeb_IniFile *settings = GetTableSettings(orders)->MainFile();
    settings->WriteString(QStringLiteral("SECURITY"), QStringLiteral("EditStations"),
                          Scramble(QStringLiteral("3"), SecretKeyFor(QStringLiteral("EditStations"))));
    EXPECT_FALSE(
        SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("AUFTRAGSTATUS"), QStringLiteral("WI"), result));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("AUFTRAGDRUCKSTATUS"),
                                 QStringLiteral("LS"), result));
    EXPECT_EQ(text(QStringLiteral("RepStatus")), QStringLiteral("FE"));
    EXPECT_EQ(history(QStringLiteral("Verkauf-DruckStatus")), QStringList());
    EXPECT_TRUE(logText().contains(QStringLiteral("AUFTRAGSTATUS: keine Berechtigung")));
    settings->DeleteKey(QStringLiteral("SECURITY"), QStringLiteral("EditStations"));
    EXPECT_TRUE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("AUFTRAGDRUCKSTATUS"),
                                QStringLiteral("LS"), result));

    // Report variables only for the document's table and with a report link.
    EXPECT_FALSE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("SETREPORTVAR"),
                                 QStringLiteral("Adressen,Lager"), result));
    EXPECT_TRUE(link.variables.isEmpty());
    EXPECT_TRUE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("SETREPORTVAR"),
                                QStringLiteral("Adressen,Verkauf"), result));
    EXPECT_EQ(link.variables,
              (QStringList{QStringLiteral(" Einstellung Verkauf="), QStringLiteral("RepEndStatus=RE,SA,FS"),
                           QStringLiteral("RepFertigStatus=FE,FS"), QStringLiteral("Sammelzahler=SA"),
                           QStringLiteral("KVAAnzahlung=0")}));
    RegisterReportLink(nullptr);
    EXPECT_FALSE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("SETREPORTVAR"),
                                 QStringLiteral("Verkauf"), result));
    // The payment marking goes on without a report link; the order has no
    // invoice number (warning 11017) and is marked all the same.
    EXPECT_TRUE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS"),
                                QStringLiteral("BE;10.00;01.03.2025;Verkauf"), result));
    EXPECT_EQ(text(QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:11017")));
    // An unknown command returns false.
    EXPECT_FALSE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("UNBEKANNT"), QString(), result));
}

// The rate keys are AUSGANGSART-K-<shipping type>, optionally followed by -<payment type>, with
// ALLE as the fallback. Traced: Post/RE takes the Post flat rate 9. Post/NN takes the Versand
// value 16 of Post-NN. Kurier has no key, so it falls back to ALLE's 12.
TEST_P(ETVerkaufTest, FlatRatesFillTheShipping)
{
    DbTable rates(db.get());
    rates.setTableName(QStringLiteral("Pauschsaetze"));
    ASSERT_TRUE(rates.open());
    struct Rate {
        const char *key, *pauschale, *versand;
        bool takePauschale, takeVersand;
    };
    for (const Rate &r :
         {Rate{"AUSGANGSART-K-Post", "9", "0", true, false}, Rate{"AUSGANGSART-K-Post-NN", "9", "16", true, true},
          Rate{"AUSGANGSART-K-ALLE", "0", "12", false, true}}) {
        ASSERT_TRUE(rates.insert());
        rates.fieldByName(QStringLiteral("Schluessel"))->setValue(QString::fromLatin1(r.key));
        rates.fieldByName(QStringLiteral("Pauschale"))->setValue(QString::fromLatin1(r.pauschale));
        rates.fieldByName(QStringLiteral("Versand"))->setValue(QString::fromLatin1(r.versand));
        rates.fieldByName(QStringLiteral("UebernahmePausch"))->setValue(r.takePauschale);
        rates.fieldByName(QStringLiteral("UebernahmeVersand"))->setValue(r.takeVersand);
        ASSERT_TRUE(rates.post()) << rates.lastError().text().toStdString();
    }
    addOrder(QStringLiteral("G1"), QStringLiteral("AN"));
    struct Case {
        const char *ausgang, *zahlart, *changed;
        const char *versandBefore;
        bool overwrite;
        bool applied;
        const char *versandAfter;
    };
    // The changed-field name matches regardless of case (AUSGANGSART, AusgangsArt). A GARANTIE
    // change with shipping 5 is applied only when VersandOVR is set, and a KundenNummer change is
    // never applied.
    for (const Case &c : {Case{"Post", "RE", "AUSGANGSART", "0", false, true, "9.0000"},
                          Case{"Post", "NN", "Zahlart", "0", false, true, "16.0000"},
                          Case{"Kurier", "RE", "AusgangsArt", "0", false, true, "12.0000"},
                          Case{"Post", "RE", "GARANTIE", "5", false, false, "5.0000"},
                          Case{"Post", "RE", "GARANTIE", "5", true, true, "9.0000"},
                          Case{"Post", "RE", "KundenNummer", "0", false, false, "0.0000"}}) {
        SCOPED_TRACE(std::string(c.ausgang) + "/" + c.zahlart + "/" + c.changed);
        helper->MutableSettings().VersandOVR = c.overwrite;
        ASSERT_TRUE(orders->edit());
        orders->fieldByName(QStringLiteral("AusgangsArt"))->setValue(QString::fromLatin1(c.ausgang));
        orders->fieldByName(QStringLiteral("Zahlart"))->setValue(QString::fromLatin1(c.zahlart));
        orders->fieldByName(QStringLiteral("Versand"))->setValue(QString::fromLatin1(c.versandBefore));
        EXPECT_EQ(helper->ApplyFlatRate(orders, QString::fromLatin1(c.changed)), c.applied);
        // Money values are printed with four decimals.
        EXPECT_EQ(orders->fieldByName(QStringLiteral("Versand"))->asMoney().toString(),
                  QString::fromLatin1(c.versandAfter));
        // Cancel discards the edit, so each case starts from the stored order.
        orders->cancel();
    }
    helper->MutableSettings().Pauschsaetze = QStringLiteral("<none>");
    ASSERT_TRUE(orders->edit());
    EXPECT_FALSE(helper->ApplyFlatRate(orders, QStringLiteral("AUSGANGSART")));
    orders->cancel();
}

TEST_P(ETVerkaufTest, AddressBlocksOfAnOrder)
{
    // Table settings are dropped and then replaced with the installed Verkauf.INI, so the module
    // runs with the shipped field layout.
    FreeTableSettings();
    WriteUtf8(TableSettingsDir() + QStringLiteral("Verkauf.INI"),
              ReadUtf8(SourceDir() + QStringLiteral("/install/DATASETTINGS/Verkauf.INI")));
    for (const char *sql :
         {"INSERT INTO \"Adressen\" (\"KundenNummer\", \"Name\", \"Name2\", \"Plz\", \"Ort\", \"LiefKundenNummer\", "
          "\"Bemerkung\") VALUES ('100', 'Aebischer', 'Frau Regula Aebischer', '3011', 'Bern', '101', 'Stammkundin')",
          "INSERT INTO \"Adressen\" (\"KundenNummer\", \"Name\", \"Name2\", \"Plz\", \"Ort\") VALUES "
          "('101', 'Ferienhaus', 'Ferienhaus Seeblick', '3600', 'Thun')",
          "INSERT INTO \"Adressen\" (\"KundenNummer\", \"Name\", \"Plz\", \"Ort\") VALUES ('900', 'Diverse', '3011', "
          "'Bern')"})
        ASSERT_TRUE(db->execSql(QString::fromLatin1(sql)));
    // The boolean literal differs by engine: TRUE on Postgres, 1 on SQLite.
    ASSERT_TRUE(
        db->execSql(QStringLiteral("UPDATE \"Adressen\" SET \"Liefersperre\" = %1 WHERE \"KundenNummer\" = '900'")
                        .arg(engine() == DbEngine::Postgres ? QStringLiteral("TRUE") : QStringLiteral("1"))));
    helper->MutableSettings().DiverseKundenNummer = QStringLiteral("900");
    helper->MutableSettings().SetLieferAdresse = QStringLiteral("KundenNummer");
    addOrder(QStringLiteral("H1"), QStringLiteral("AN"));
    ASSERT_TRUE(orders->edit());
    orders->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("100"));
    EXPECT_TRUE(helper->SetInvoiceRecipient(orders));
    EXPECT_EQ(text(QStringLiteral("RechnungName")), QStringLiteral("Aebischer"));
    EXPECT_EQ(text(QStringLiteral("RechnungPlz")), QStringLiteral("3011"));
    // Only the field named in SetLieferAdresse (KundenNummer) triggers the delivery lookup. For
    // customer 100 this follows its LiefKundenNummer, 101.
    EXPECT_FALSE(helper->SetDeliveryAddress(orders, QStringLiteral("Zahlart"), false));
    EXPECT_TRUE(helper->SetDeliveryAddress(orders, QStringLiteral("KundenNummer"), false));
    EXPECT_EQ(text(QStringLiteral("LieferKundenNr")), QStringLiteral("101"));
    EXPECT_EQ(text(QStringLiteral("LieferName2")), QStringLiteral("Ferienhaus Seeblick"));
    EXPECT_EQ(text(QStringLiteral("LieferOrt")), QStringLiteral("Thun"));
    EXPECT_EQ(text(QStringLiteral("LieferPlz")), QStringLiteral("3600"));

    // A miscellaneous customer: no address look-up, the invoice block is
    // copied; its delivery block clears every block.
    orders->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("900"));
    orders->fieldByName(QStringLiteral("RechnungName"))->setValue(QStringLiteral("Laufkunde"));
    orders->fieldByName(QStringLiteral("RechnungPlz"))->setValue(QStringLiteral("3000"));
    // An empty field name with the flag set copies the invoice block into the delivery block and
    // uses the order's customer number, 900, as LieferKundenNr.
    EXPECT_TRUE(helper->SetDeliveryAddress(orders, QString(), true));
    EXPECT_EQ(text(QStringLiteral("LieferKundenNr")), QStringLiteral("900"));
    EXPECT_EQ(text(QStringLiteral("LieferName")), QStringLiteral("Laufkunde"));
    EXPECT_EQ(text(QStringLiteral("LieferPlz")), QStringLiteral("3000"));
    // Customer 900 has Liefersperre set. For it, SetInvoiceRecipient logs 20025, clears the
    // invoice and delivery names and clears the customer number, yet still returns true.
    EXPECT_TRUE(helper->SetInvoiceRecipient(orders));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20025"))) << logText().toStdString();
    EXPECT_EQ(text(QStringLiteral("RechnungName")), QString());
    EXPECT_EQ(text(QStringLiteral("LieferName")), QString());
    EXPECT_EQ(text(QStringLiteral("KundenNummer")), QString());

    // Second names, collective payers, hot fields.
    orders->fieldByName(QStringLiteral("AuftragName"))->setValue(QStringLiteral("Brunner"));
    orders->fieldByName(QStringLiteral("LieferName"))->setValue(QStringLiteral("Muster"));
    orders->fieldByName(QStringLiteral("LieferName2"))->setValue(QStringLiteral("schon da"));
    // Field names match regardless of case. A second name is filled only when it is empty and its
    // name is not: AuftragName2 is copied, LieferName2 is kept, and RechnungName2 stays empty
    // because RechnungName is empty.
    helper->CopySecondNames(orders, QStringLiteral("Rechnungname,Liefername,AuftragName"));
    EXPECT_EQ(text(QStringLiteral("AuftragName2")), QStringLiteral("Brunner"));
    EXPECT_EQ(text(QStringLiteral("LieferName2")), QStringLiteral("schon da"));
    EXPECT_EQ(text(QStringLiteral("RechnungName2")), QString());
    orders->fieldByName(QStringLiteral("Zahlart"))->setValue(QStringLiteral("SA"));
    // SA is the default Sammelzahler, so it marks a collective payer and RE does not.
    EXPECT_TRUE(helper->IsCollectivePayer(orders, QStringLiteral("Zahlart")));
    orders->fieldByName(QStringLiteral("Zahlart"))->setValue(QStringLiteral("RE"));
    EXPECT_FALSE(helper->IsCollectivePayer(orders, QStringLiteral("Zahlart")));
    EXPECT_TRUE(helper->IsHotField(QStringLiteral("kundennummer")));
    EXPECT_FALSE(helper->IsHotField(QStringLiteral("Zahlart")));
    orders->cancel();
}

TEST_P(ETVerkaufTest, SettingsAreReadOnceAndWrittenBackByApply)
{
    // The helper reads its settings when it is constructed, so it is dropped before the INI is
    // written and then rebuilt.
    helper.reset();
    MainIniFile()->WriteString(QStringLiteral("SectionNames"), QStringLiteral("ET-Verkauf"), QStringLiteral("BELEGE"));
    MainIniFile()->WriteString(QStringLiteral("BELEGE"), QStringLiteral("RepEndStatus"), QStringLiteral("RE,XX"));
    MainIniFile()->WriteString(QStringLiteral("Material"), QStringLiteral("VersandWG"), QStringLiteral("Porto"));
    helper = std::make_unique<TETVerkauf>();
    // SectionNames maps ET-Verkauf to BELEGE. From then on, RepEndStatus is read from BELEGE,
    // while VersandWG still comes from the Material section.
    EXPECT_EQ(helper->SectionName(), QStringLiteral("BELEGE"));
    EXPECT_EQ(helper->Settings().RepEndStatus, QStringLiteral("RE,XX"));
    EXPECT_EQ(helper->Settings().VersandWG, QStringLiteral("Porto"));
    EXPECT_EQ(helper->Settings().ETStatusTable, QStringLiteral("Verkauf-Status"));
    QString result;
    // Commands are dispatched by section name. ET-VERKAUF no longer reaches the helper, while
    // BELEGE does, which the ExecCommand log line shows.
    EXPECT_FALSE(SendCommandFull(QStringLiteral("ET-VERKAUF"), QStringLiteral("SETREPORTVAR"), QString(), result));
    EXPECT_FALSE(logText().contains(QStringLiteral("ExecCommand SETREPORTVAR")));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("BELEGE"), QStringLiteral("SETREPORTVAR"), QString(), result));
    EXPECT_TRUE(logText().contains(QStringLiteral("ExecCommand SETREPORTVAR")));

    helper->MutableSettings().StandardPreisgruppe = QStringLiteral("A");
    helper->MutableSettings().VersandOVR = true;
    // Writes the settings back to the main INI, including ET-Status, which still has its default
    // value.
    helper->ApplySettings();
    const QString ini = ReadUtf8(work.filePath(QStringLiteral("Kalvorix.INI")));
    EXPECT_TRUE(ini.contains(QStringLiteral("StandardPreisgruppe=A"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("VersandOVR=1")));
    EXPECT_TRUE(ini.contains(QStringLiteral("ET-Status=Verkauf-Status")));

    // Decimals come from the table's own settings and are read again on each Bind. The default is
    // 2, and it becomes 4 after NachKommaStellen is written and the table is bound again.
    helper->Bind(orders);
    EXPECT_EQ(helper->Decimals(), 2);
    GetTableSettings(orders)->MainFile()->WriteString(QStringLiteral("SETTINGS"), QStringLiteral("NachKommaStellen"),
                                                      QStringLiteral("4"));
    helper->Bind(orders);
    EXPECT_EQ(helper->Decimals(), 4);
}

KALVO_INSTANTIATE_ENGINES(ETVerkaufTest);

} // namespace
