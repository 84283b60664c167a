// Payment files: the ESR and camt.054 readers with their reference rules,
// matching, duplicate and booked marks, the booking into the open items and
// their orders, and random input.
#include "DomainTestSupport.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_Rounding.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/Kalvo_PaymentImport.h"
#include "reports/QrReference.h"

#include <QProcess>
#include <QRandomGenerator>

namespace {

// A type-3 record: reference (27), amount in cents (10), credit date.
QString EsrRecord(const QString &reference, qint64 cents, const QString &yymmdd)
{
    // Builds the fixed-width record field by field. The reference is zero-padded on the left to 27
    // digits, so "1" becomes 26 zeros followed by 1. The cents are padded to 10 digits, so 12550
    // becomes "0000012550". The credit date goes in near the end. rightJustified does not truncate
    // by default, so a reference longer than 27 characters would push every later field to the
    // right.
    return QStringLiteral("002010001628") + reference.rightJustified(27, QLatin1Char('0')) +
           QString::number(cents).rightJustified(10, QLatin1Char('0')) + QStringLiteral("0000000000") +
           QStringLiteral("250303250303") + yymmdd + QStringLiteral("0000000000000000000000000");
}

// Builds the closing total line with the record count padded to 12 digits. The tests expect the
// reader to give no row for this line: three records plus the total give three rows, and
// EsrTotal(0) alone gives none.
QString EsrTotal(int count)
{
    return QStringLiteral("999010001628999999999999999999999999999000000022550") +
           QString::number(count).rightJustified(12, QLatin1Char('0')) + QStringLiteral("250305") +
           QString(40, QLatin1Char('0'));
}

// One transaction detail of a camt entry. The tests expect the row date to come from the leading
// six characters of acctSvcrRef when they form a date, giving 04.03.2025 for the default. When
// they do not, as with "XXXXXX", the entry's booking date 06.03.2025 is used. Direction is written
// into the detail's CdtDbtInd.
struct Tx {
    QString reference;
    QString amount;
    QString payer;
    QString acctSvcrRef = QStringLiteral("250304ABC");
    QString direction = QStringLiteral("CRDT");
};

// A camt.054 document of the namespace version with the entries.
QByteArray Camt(const QString &version, const QList<QList<Tx>> &entries, bool reversal = false)
{
    // Only the camt.054 namespace carries the version, so one builder covers both parser versions
    // tested below.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                                 "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.%1\"><BkToCstmrDbtCdtNtfctn>"
                                 "<GrpHdr><MsgId>M1</MsgId></GrpHdr><Ntfctn><Id>N1</Id>")
                      .arg(version);
    for (const QList<Tx> &entry : entries) {
        // The entry amount is always 1.00; the expected row amounts come from each TxDtls amount,
        // not from the entry.
        xml += QStringLiteral("<Ntry><Amt Ccy=\"CHF\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>");
        // The reversal flag marks every entry of the document, not a single one.
        if (reversal)
            xml += QStringLiteral("<RvslInd>true</RvslInd>");
        // 2025-03-06 is the booking date the reader falls back to when a reference carries no
        // date.
        xml += QStringLiteral("<BookgDt><Dt>2025-03-06</Dt></BookgDt><ValDt><Dt>2025-03-07</Dt></ValDt><NtryDtls>");
        // Each detail carries three AddtlRmtInf lines. The tests expect only "Rechnung Teeladen"
        // to reach the remittance text, as "Rechnung Teeladen !!!". The multi-argument arg() fills
        // %1 to %5 in a single pass, so a payer or reference that contains "%" is not substituted
        // again.
        for (const Tx &tx : entry)
            xml += QStringLiteral("<TxDtls><Refs><AcctSvcrRef>%1</AcctSvcrRef></Refs>"
                                  "<Amt Ccy=\"CHF\">%2</Amt><CdtDbtInd>%3</CdtDbtInd>"
                                  "<RltdPties><Dbtr><Pty><Nm>%4</Nm></Pty></Dbtr></RltdPties>"
                                  "<RmtInf><Strd><CdtrRefInf><Tp><CdOrPrtry><Prtry>QRR</Prtry></CdOrPrtry></Tp>"
                                  "<Ref>%5</Ref></CdtrRefInf><AddtlRmtInf>?REJECT?0</AddtlRmtInf>"
                                  "<AddtlRmtInf>?CH:RNR</AddtlRmtInf><AddtlRmtInf>Rechnung Teeladen</AddtlRmtInf>"
                                  "</Strd></RmtInf></TxDtls>")
                       .arg(tx.acctSvcrRef, tx.amount, tx.direction, tx.payer, tx.reference);
        xml += QStringLiteral("</NtryDtls></Ntry>");
    }
    xml += QStringLiteral("</Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n");
    // UTF-8 matches the encoding named in the XML declaration.
    return xml.toUtf8();
}

TEST(PaymentFiles, EsrRecordsWithAnyLineEnd)
{
    // Three records: an older-style reference expected to yield 31234567, the QR reference of
    // invoice 250003 with the impossible date 250229, and a one-cent record dated 991231.
    const QString records[] = {
        EsrRecord(QStringLiteral("000000000312345670000000000"), 12550, QStringLiteral("250304")),
        EsrRecord(QrReferenceOfInvoice(QStringLiteral("250003")), 9995, QStringLiteral("250229")),
        EsrRecord(QStringLiteral("000000000000000000000000000"), 1, QStringLiteral("991231"))};
    // Every combination of LF or CRLF line ends, with or without a trailing empty line, must give
    // the same three rows.
    for (const char *end : {"\n", "\r\n"}) {
        for (const bool trailing : {false, true}) {
            SCOPED_TRACE(std::string(end == std::string("\n") ? "LF" : "CRLF") + (trailing ? " + empty line" : ""));
            QString text;
            for (const QString &record : records)
                text += record + QLatin1String(end);
            // With trailing set, two line ends follow the total line, which leaves one empty line
            // at the end of the text.
            text += EsrTotal(3) + (trailing ? QLatin1String(end) + QLatin1String(end) : QString());
            const QList<PaymentRow> rows = ReadEsrRecords(text.toLatin1(), QStringLiteral("CHF"));
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ(ToCents(rows[0].amount), 12550);
            EXPECT_EQ(rows[0].reference, 31234567);
            // Line() joins reference, amount with currency, date, payer and remark with
            // semicolons; the last two are empty for ESR rows.
            EXPECT_EQ(rows[0].Line(), QStringLiteral("31234567;125.50 CHF;04.03.2025;;"));
            // 29.02.2025 does not exist: the date stays empty.
            EXPECT_EQ(rows[1].reference, 0);
            EXPECT_FALSE(rows[1].date.isValid());
            EXPECT_EQ(rows[1].fullReference, QrReferenceOfInvoice(QStringLiteral("250003")));
            // The two-digit year 99 is read as 2099, not 1999.
            EXPECT_EQ(rows[2].date, QDate(2099, 12, 31));
            // A reference of 0 is printed as "00000", and 1 cent as 0.01.
            EXPECT_EQ(rows[2].Line(), QStringLiteral("00000;0.01 CHF;31.12.2099;;"));
        }
    }
    // Short lines and letters in number fields: empty fields and a remark.
    const QString broken = EsrRecord(QStringLiteral("1"), 500, QStringLiteral("250304")).left(60) +
                           QStringLiteral("\n") + EsrRecord(QStringLiteral("12AB"), 500, QStringLiteral("25x304"));
    // Swapping the first three characters for "005" turns an ordinary record into one the reader
    // treats as a reversal.
    const QString reversal =
        QStringLiteral("005") + EsrRecord(QStringLiteral("31234567"), 500, QStringLiteral("250304")).mid(3);
    const QList<PaymentRow> rows =
        ReadEsrRecords((broken + QStringLiteral("\n") + reversal + QStringLiteral("\n") + EsrTotal(3)).toLatin1(),
                       QStringLiteral("CHF"));
    ASSERT_EQ(rows.size(), 3);
    // A short line or letters in number fields only empty the affected fields; such rows remain
    // bookable.
    EXPECT_TRUE(rows[0].bookable && rows[1].bookable);
    // The reversal row is kept in the list but is not bookable, and its remark says Storno.
    EXPECT_FALSE(rows[2].bookable);
    EXPECT_TRUE(rows[2].remark.contains(QStringLiteral("Storno")));
    EXPECT_TRUE(rows[0].remark.contains(QStringLiteral("zu kurz")));
    EXPECT_FALSE(rows[0].date.isValid());
    EXPECT_EQ(rows[1].reference, 0);
    EXPECT_FALSE(rows[1].date.isValid());
    // Empty input, and a file holding only the total line, give no rows at all.
    EXPECT_TRUE(ReadEsrRecords(QByteArray(), QStringLiteral("CHF")).isEmpty());
    EXPECT_TRUE(ReadEsrRecords(EsrTotal(0).toLatin1(), QStringLiteral("CHF")).isEmpty());
}

TEST(PaymentFiles, StandardReferences)
{
    // The check digits of the bank's own example reference.
    EXPECT_EQ(QrReferenceCheckDigit(QStringLiteral("21000000000313947143000901")), 7);
    // 26 digits before the check digit do not fit in 64 bits.
    EXPECT_EQ(StandardReferenceNumber(QStringLiteral("210000000003139471430009017")), -1);
    // Non-digits such as "RE-" are dropped. The invoice digits 250003 are padded to 26 digits and
    // check digit 1 is appended: 20 zeros, 250003, 1.
    EXPECT_EQ(QrReferenceOfInvoice(QStringLiteral("RE-250003")), QStringLiteral("000000000000000000002500031"));
    EXPECT_EQ(StandardReferenceNumber(QrReferenceOfInvoice(QStringLiteral("250003"))), 250003);
    // Spaces in a printed reference are ignored, so the grouped form gives the same number.
    EXPECT_EQ(StandardReferenceNumber(QStringLiteral("00000 00000 00000 00000 25000 31")), 250003);
    // The same digits with check digit 4 instead of 1 are rejected with -1.
    EXPECT_EQ(StandardReferenceNumber(QStringLiteral("000000000000000000002500034")), -1);
    // An RF creditor reference is not in the standard layout and gives -1.
    EXPECT_EQ(StandardReferenceNumber(QStringLiteral("RF18539007547034")), -1);
    // Text without digits gives an empty reference rather than one built from zeros alone.
    EXPECT_EQ(QrReferenceOfInvoice(QStringLiteral("keine")), QString());
}

TEST(PaymentFiles, CamtOfTwoVersions)
{
    for (const char *version : {"001.04", "001.08"}) {
        SCOPED_TRACE(version);
        // Two entries with two details each give four rows in document order. The second detail of
        // the first entry has "XXXXXX" as its AcctSvcrRef, and the last detail is a debit.
        const QByteArray xml =
            Camt(QString::fromLatin1(version),
                 {{Tx{QStringLiteral("31234567"), QStringLiteral("100.00"), QStringLiteral("Anna")},
                   Tx{QStringLiteral("RF0000123"), QStringLiteral("12.30"), QStringLiteral("Beat"),
                      QStringLiteral("XXXXXX")}},
                  {Tx{QrReferenceOfInvoice(QStringLiteral("250003")), QStringLiteral("99.95"), QString()},
                   Tx{QStringLiteral("27182818"), QStringLiteral("5"), QStringLiteral("Chris"),
                      QStringLiteral("250230"), QStringLiteral("DBIT")}}});
        QString error;
        const QList<PaymentRow> rows = ReadCamt054(xml, false, &error);
        EXPECT_EQ(error, QString());
        ASSERT_EQ(rows.size(), 4);
        // Cut to 17 characters, leading zeros dropped.
        EXPECT_EQ(rows[0].lookup, QStringLiteral("31234567"));
        EXPECT_EQ(rows[0].Line(), QStringLiteral("31234567;100.00 CHF;04.03.2025;Anna;"));
        // Six characters or fewer besides zeros: unknown, with the remittance text.
        EXPECT_EQ(rows[1].lookup, QStringLiteral("unbekannt"));
        EXPECT_EQ(rows[1].Line(), QStringLiteral("00000;12.30 CHF;06.03.2025;Beat;Rechnung Teeladen !!!"));
        // The QR reference of 250003 leaves the lookup unknown here, while fullReference keeps the
        // full 27 digits for matching later.
        EXPECT_EQ(rows[2].lookup, QStringLiteral("unbekannt"));
        EXPECT_EQ(rows[2].fullReference, QStringLiteral("000000000000000000002500031"));
        // A DBIT detail inside a credit entry becomes a row that cannot be booked, and its remark
        // names DBIT.
        EXPECT_FALSE(rows[3].bookable);
        EXPECT_TRUE(rows[3].remark.contains(QStringLiteral("DBIT")));
        // With the purpose shown every row without remark gets it.
        EXPECT_EQ(ReadCamt054(xml, true, &error)[0].remark, QStringLiteral("Rechnung Teeladen !!!"));
    }
    QString error;
    // With RvslInd set on the entry, its rows are marked Storno.
    EXPECT_TRUE(
        ReadCamt054(Camt(QStringLiteral("001.04"), {{Tx{QStringLiteral("31234567"), QStringLiteral("1"), {}}}}, true),
                    false, &error)[0]
            .remark.contains(QStringLiteral("Storno")));
    // A document that declares a DTD with an external entity must be refused as a whole, with an
    // error naming DTD and no rows.
    const QByteArray entity = "<?xml version=\"1.0\"?><!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                              "<Document><BkToCstmrDbtCdtNtfctn><Ntfctn><Ntry><NtryDtls><TxDtls><Amt>&x;</Amt>"
                              "</TxDtls></NtryDtls></Ntry></Ntfctn></BkToCstmrDbtCdtNtfctn></Document>";
    EXPECT_TRUE(ReadCamt054(entity, false, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("DTD"))) << error.toStdString();
    // Cleared so that the DTD message cannot satisfy the next check on the error text.
    error.clear();
    // Unclosed XML yields no rows and a non-empty error.
    EXPECT_TRUE(ReadCamt054("<Document><unclosed>", false, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PaymentFiles, RandomInputNeverCrashes)
{
    // A fixed seed makes all 400 rounds repeat the same bytes on every run.
    QRandomGenerator random(20250314);
    const QByteArray camt = Camt(QStringLiteral("001.04"),
                                 {{Tx{QStringLiteral("31234567"), QStringLiteral("10.00"), QStringLiteral("A")},
                                   Tx{QStringLiteral("27182818"), QStringLiteral("20.00"), QStringLiteral("B")}}});
    const QByteArray esr =
        (EsrRecord(QStringLiteral("31234567"), 100, QStringLiteral("250304")) + QStringLiteral("\n") + EsrTotal(1))
            .toLatin1();
    for (int round = 0; round < 400; ++round) {
        // Noise is between 0 and 299 bytes long.
        QByteArray noise(int(random.bounded(300)), '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        QByteArray mutatedCamt = camt;
        QByteArray mutatedEsr = esr;
        // Five random byte changes in each file; two changes may hit the same position.
        for (int i = 0; i < 5; ++i) {
            mutatedCamt[int(random.bounded(mutatedCamt.size()))] = char(random.bounded(256));
            mutatedEsr[int(random.bounded(mutatedEsr.size()))] = char(random.bounded(256));
        }
        QString error;
        // Raw noise is expected never to form a document with transactions.
        EXPECT_LE(ReadCamt054(noise, false, &error).size(), 0);
        // A mutated document can at most keep its two transactions; odd rounds also cover the
        // purpose-shown mode.
        EXPECT_LE(ReadCamt054(mutatedCamt, round % 2 == 0, &error).size(), 2);
        // At most one ESR row per line of the noise.
        EXPECT_LE(ReadEsrRecords(noise, QStringLiteral("CHF")).size(), noise.count('\n') + 1);
        // The mutated file has two lines. A damaged total line may be read as a record, so up to
        // two rows are allowed.
        EXPECT_LE(ReadEsrRecords(mutatedEsr, QStringLiteral("CHF")).size(), 2);
    }
}

// Each test starts with three open items of 100.00, for invoices 31234567, 27182818 and 250003,
// each with an order numbered A plus the invoice number.
class PaymentImportTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        // Nothing is set up when the base fixture skipped the engine or already failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        startModule();
        // Adds the info level to the current log levels, so info messages also reach the log that
        // later checks on logText read.
        ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
        // helper is used only for MarkItemsPaid in the order-in-use test.
        helper = std::make_unique<TETVerkauf>();
        items = dbm->OpenCatalogueTable(QStringLiteral("OPListe"));
        orders = dbm->OpenCatalogueTable(QStringLiteral("Verkauf"));
        ASSERT_TRUE(items && orders);
        // Items of 100.00 each, their orders A + number.
        for (const char *number : {"31234567", "27182818", "250003"}) {
            const QString invoice = QString::fromLatin1(number);
            // The pipe-separated line carries, among other fields, the invoice number, the order
            // number A plus the number, and the amount 100.00.
            ASSERT_TRUE(OpenItems()->AddBrutto(
                QStringLiteral("%1|A%1|21.02.2025|RE|K1|Kunde %1||||100.00||0|30|0||VK2|D").arg(invoice)));
            // Each order is linked to its item only through RechnungNr and the A-prefixed
            // AuftragNummer.
            ASSERT_TRUE(orders->insert());
            orders->fieldByName(QStringLiteral("AuftragNummer"))->setValue(QStringLiteral("A") + invoice);
            orders->fieldByName(QStringLiteral("RechnungNr"))->setValue(invoice);
            ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
        }
    }
    void TearDown() override
    {
        helper.reset();
        DomainModuleTest::TearDown();
    }
    // Writes the data into the test's work directory and returns the path. A failed open is only
    // reported, so the test goes on with the path.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = work.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    // Reads one column of the first row whose key column equals value. The value is bound as a
    // parameter, and the names are quoted into the SQL. "<fehlt>" for a missing row keeps it
    // distinct from an empty field.
    QString field(const QString &table, const QString &key, const QString &value, const QString &name)
    {
        DbQuery query(dbm->DataBase.get());
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?").arg(name, table, key));
        query.setParams({value});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        return query.isEmpty() ? QStringLiteral("<fehlt>") : FieldText(query.fieldByName(name));
    }
    QString item(const QString &invoice, const QString &name)
    {
        return field(QStringLiteral("OPListe"), QStringLiteral("RechnungNr"), invoice, name);
    }

    // items and orders are set in SetUp and used by every test through the import and field reads.
    std::unique_ptr<TETVerkauf> helper;
    DbTable *items = nullptr;
    DbTable *orders = nullptr;
};

TEST_P(PaymentImportTest, CamtMatchesMarksAndBooksOnce)
{
    // Six payments: two identical consecutive ones for 31234567, the QR reference of 250003 with
    // 99.85, the order number A27182818 with 40, an unknown 99999999 with 7, and a third 1.00 for
    // 31234567.
    const QString path = write(
        QStringLiteral("camt_0304.xml"),
        Camt(QStringLiteral("001.08"),
             {{Tx{QStringLiteral("31234567"), QStringLiteral("99.95"), QStringLiteral("Anna")},
               Tx{QStringLiteral("31234567"), QStringLiteral("99.95"), QStringLiteral("Anna")}},
              {Tx{QrReferenceOfInvoice(QStringLiteral("250003")), QStringLiteral("99.85"), QStringLiteral("Chris")},
               Tx{QStringLiteral("A27182818"), QStringLiteral("40"), QStringLiteral("Dora")}},
              {Tx{QStringLiteral("99999999"), QStringLiteral("7"), QStringLiteral("Emil")},
               Tx{QStringLiteral("31234567"), QStringLiteral("1"), QStringLiteral("Anna")}}}));
    // The import reads and books against the open-items table passed here.
    TKalvo_PaymentImport import(*items);
    ASSERT_TRUE(import.Load(path));
    const QList<PaymentRow> &rows = import.Rows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].item, QStringLiteral("31234567"));
    EXPECT_EQ(rows[0].remark, QString()) << "99.95 is within 0.10 of 100.00";
    // An identical payment right after the previous one is flagged as a duplicate.
    EXPECT_EQ(rows[1].remark, QStringLiteral("!! doppelte Belegnummer/Zahlung !!"));
    // Found through the standard layout, differing by more than 0.10.
    EXPECT_EQ(rows[2].item, QStringLiteral("250003"));
    EXPECT_EQ(rows[2].reference, 250003);
    // 99.85 against 100.00 differs by 0.15, which is more than the 0.10 tolerance, so the row is
    // flagged with both amounts.
    EXPECT_TRUE(rows[2].remark.startsWith(QStringLiteral("*** ZAHLBETRAG abweichend! 99.85 CHF/100.00 CHF")))
        << rows[2].remark.toStdString();
    // Not an invoice number, but the order number of an item.
    EXPECT_EQ(rows[3].item, QStringLiteral("27182818"));
    // No item matches 99999999, so the row has no item, and the payer's name goes into the
    // messages.
    EXPECT_EQ(rows[4].item, QString());
    // The third payment for 31234567 follows a different row, so it is not treated as a duplicate.
    EXPECT_EQ(rows[5].remark.contains(QStringLiteral("doppelte")), false) << "not consecutive";
    EXPECT_TRUE(import.Messages().join('\n').contains(QStringLiteral("Name: Emil")))
        << import.Messages().join('\n').toStdString();
    // The sum adds all six rows: 99.95 + 99.95 + 99.85 + 40 + 7 + 1 = 347.75.
    EXPECT_TRUE(import.StatusText().startsWith(QStringLiteral("Datei: camt_0304.xml   Vorgänge: 6   Summe: 347.75")))
        << import.StatusText().toStdString();
    EXPECT_EQ(import.BoxCaption(QStringLiteral("Zahlungen der Datei")), QStringLiteral("Zahlungen: 6"));

    const PaymentBookingResult booked = import.Book();
    EXPECT_EQ(booked.rows, 6);
    // Rows 0, 2 and 3; the duplicate and the third payment of the same item
    // find the file named in its remark already.
    EXPECT_EQ(booked.updated, 3);
    EXPECT_EQ(booked.Text(),
              QStringLiteral("Verbuchung abgeschlossen; ;6 Datensätze bearbeitet; 3 Datensätze aktualisiert"));
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("Zahlbetrag")), QStringLiteral("99.95"));
    // OPT, not BE: the amount is within tolerance for matching, but the item is still not fully
    // paid.
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("BezahltDatum")), QStringLiteral("04.03.2025"));
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("ImportDatei")), QStringLiteral("camt_0304.xml"));
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("Importverbucht")), QStringLiteral("TRUE"));
    // The remark line holds the credit date, the amount padded to a fixed width with currency, and
    // the file name.
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("Bemerkung")),
              QStringLiteral("04.03.2025      99.95 CHF  camt_0304.xml"));
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    // The order still exists (the result is not "<fehlt>"), but its status stays empty while its
    // item is open.
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A31234567"),
                    QStringLiteral("ZahlStatus")),
              QString());

    // Loaded again: the booked rows are checked and nothing is booked twice.
    TKalvo_PaymentImport again(*items);
    // A second import of the same file must recognise what the first one booked.
    ASSERT_TRUE(again.Load(path));
    EXPECT_TRUE(again.Rows()[0].checked);
    EXPECT_TRUE(again.Rows()[1].checked);
    EXPECT_TRUE(again.Rows()[2].checked);
    EXPECT_TRUE(again.Rows()[3].checked);
    // The unknown payment was never booked, so it is not checked.
    EXPECT_FALSE(again.Rows()[4].checked);
    // Loading again books nothing, and the item keeps 99.95 instead of doubling it.
    EXPECT_EQ(again.Book().updated, 0);
    EXPECT_TRUE(again.Messages().join('\n').contains(
        QStringLiteral("Rechnung: 31234567 ist bereits als gebucht markiert, Posten wird nicht verbucht")));
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("Zahlbetrag")), QStringLiteral("99.95"));

    // The text export holds the rows.
    ASSERT_TRUE(again.SaveText(again.TextFileName()));
    QString text;
    ASSERT_TRUE(ReadTextFile(work.filePath(QStringLiteral("camt_0304.txt")), &text));
    EXPECT_TRUE(text.startsWith(QStringLiteral("31234567;99.95 CHF;04.03.2025;Anna;\n"))) << text.toStdString();
    // One line per row, each ending in a newline: six rows give six newlines.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 6);
}

TEST_P(PaymentImportTest, PartPaymentsAddUpAndThePaidItemMarksItsOrder)
{
    // One ESR record for the QR reference of 250003 dated 250305, with CRLF line ends and a total
    // line.
    const auto esr = [](qint64 cents) {
        return (EsrRecord(QrReferenceOfInvoice(QStringLiteral("250003")), cents, QStringLiteral("250305")) +
                QStringLiteral("\r\n") + EsrTotal(1) + QStringLiteral("\r\n"))
            .toLatin1();
    };
    TKalvo_PaymentImport first(*items);
    // The extension check accepts V11 regardless of case, since both a.V11 and b.v11 load.
    ASSERT_TRUE(first.Load(write(QStringLiteral("a.V11"), esr(5000))));
    EXPECT_EQ(first.Book().updated, 1);
    TKalvo_PaymentImport second(*items);
    ASSERT_TRUE(second.Load(write(QStringLiteral("b.v11"), esr(3000))));
    EXPECT_EQ(second.Book().updated, 1);
    // Part payments are kept one per line in Zahlbetrag, in booking order.
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("Zahlbetrag")), QStringLiteral("50.00\n30.00"));
    // The rest is 100.00 - 50.00 - 30.00 = 20.00. Comparing cents avoids a floating-point compare.
    EXPECT_EQ(ToCents(item(QStringLiteral("250003"), QStringLiteral("Restbetrag")).toDouble()), 2000);
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    // The order keeps an empty status as long as the item is only partly paid.
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A250003"),
                    QStringLiteral("ZahlStatus")),
              QString());
    // The rest pays the item: the order is marked with the payment date.
    TKalvo_PaymentImport third(*items);
    // 20.00 pays the rest, which moves the item to BE and marks its order.
    ASSERT_TRUE(third.Load(write(QStringLiteral("c.v11"), esr(2000))));
    EXPECT_EQ(third.Book().updated, 1);
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A250003"),
                    QStringLiteral("ZahlStatus")),
              QStringLiteral("BE"));
    // The order takes the credit date of the paying record, 05.03.2025.
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A250003"),
                    QStringLiteral("BezahltAm")),
              QStringLiteral("05.03.2025"));
    // Three bookings give three remark lines, which means two newlines.
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("Bemerkung")).count(QLatin1Char('\n')), 2);

    // Another extension is refused with message 20111; so is it by command.
    TKalvo_PaymentImport other(*items);
    // A .csv file is refused before any row is read.
    EXPECT_FALSE(other.Load(write(QStringLiteral("d.csv"), esr(100))));
    EXPECT_TRUE(other.Rows().isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20111"))) << logText().toStdString();
}

TEST_P(PaymentImportTest, ImportCommandBooksAFile)
{
    const QString path =
        write(QStringLiteral("bank.xml"),
              Camt(QStringLiteral("001.04"),
                   {{Tx{QStringLiteral("27182818"), QStringLiteral("100.00"), QStringLiteral("Anna")},
                     Tx{QStringLiteral("31234567"), QStringLiteral("60.00"), QStringLiteral("Beat")}}}));
    QString answer;
    // The command goes to OP-LISTE as ZAHLIMPORT, with the path as its argument.
    ASSERT_TRUE(SendCommandFull(QStringLiteral("OP-LISTE"), QStringLiteral("ZAHLIMPORT"), path, answer));
    // The answer joins the command and file name, the status text with the settings currency, and
    // the booking text. The sum here is 100.00 + 60.00 = 160.00.
    EXPECT_EQ(answer,
              QStringLiteral("ZAHLIMPORT bank.xml: Datei: bank.xml   Vorgänge: 2   Summe: 160.00 ") +
                  Settings().currency +
                  QStringLiteral("; Verbuchung abgeschlossen; ;2 Datensätze bearbeitet; 2 Datensätze aktualisiert"));
    EXPECT_TRUE(logText().contains(answer));
    // The full 100.00 pays 27182818 and marks its order. The 60.00 leaves 31234567 at OPT.
    EXPECT_EQ(item(QStringLiteral("27182818"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A27182818"),
                    QStringLiteral("ZahlStatus")),
              QStringLiteral("BE"));
    EXPECT_EQ(item(QStringLiteral("31234567"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
}

TEST_P(PaymentImportTest, AnOrderInUseKeepsItsItemUnbooked)
{
    EnsureCoreApplication();
    // The order is located to read the DatasetID that the other process edits.
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("A250003")}, false));
    QProcess other;
    // A separate helper process opens this order for editing on the same engine and database
    // target, so the import meets a record in use.
    other.start(DbHelperPath(), {engine() == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                                 handle->target(), QStringLiteral("edit"), QStringLiteral("Verkauf"),
                                 GetFieldText(orders, QStringLiteral("DatasetID"))});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(other.waitForReadyRead(20000));
    // Waiting for the EDITING line ensures the record is held before the import starts.
    ASSERT_TRUE(other.readLine().startsWith("EDITING"));

    // The payment would mark the order: item and order stay as they were.
    TKalvo_PaymentImport import(*items);
    // A full 100.00 payment would mark the order, so it runs into the record in use.
    ASSERT_TRUE(import.Load(write(QStringLiteral("voll.v11"), (EsrRecord(QrReferenceOfInvoice(QStringLiteral("250003")),
                                                                         10000, QStringLiteral("250305")) +
                                                               QStringLiteral("\n") + EsrTotal(1))
                                                                  .toLatin1())));
    // Nothing is booked: the row stays unchecked, and the item keeps an empty amount, status OP
    // and no file. The log carries message 2000.
    EXPECT_EQ(import.Book().updated, 0);
    EXPECT_FALSE(import.Rows()[0].checked);
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("Zahlbetrag")), QString());
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("OP"));
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ImportDatei")), QString());
    EXPECT_TRUE(logText().contains(QStringLiteral("No:2000"))) << logText().toStdString();

    // Paid by hand, the orders of the invoice are updated in one statement
    // each; the one in use is reported and keeps its status.
    ASSERT_TRUE(items->locate({QStringLiteral("RechnungNr")}, {QStringLiteral("250003")}, false));
    EXPECT_TRUE(helper->MarkItemsPaid(items, QDate(2025, 3, 6), QString()));
    // The item becomes BE even though its order in use keeps an empty status; the log names the
    // order.
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A250003"),
                    QStringLiteral("ZahlStatus")),
              QString());
    EXPECT_TRUE(logText().contains(QStringLiteral("[Zahlstatus setzen] Auftrag <A250003> wird bearbeitet")));
    // Cancel and exit release the order, so the next import can mark it.
    other.write("cancel\nexit\n");
    ASSERT_TRUE(other.waitForFinished(20000));

    // Free again: the import books the next file and marks the order.
    TKalvo_PaymentImport later(*items);
    // In this reference layout the test expects invoice 27182818 to be found, just as 31234567 is
    // read from the same layout in the ESR reader test.
    ASSERT_TRUE(later.Load(write(QStringLiteral("teil.v11"), (EsrRecord(QStringLiteral("000000000271828180000000000"),
                                                                        10000, QStringLiteral("250306")) +
                                                              QStringLiteral("\n") + EsrTotal(1))
                                                                 .toLatin1())));
    EXPECT_EQ(later.Book().updated, 1);
    EXPECT_EQ(field(QStringLiteral("Verkauf"), QStringLiteral("AuftragNummer"), QStringLiteral("A27182818"),
                    QStringLiteral("ZahlStatus")),
              QStringLiteral("BE"));
}

TEST_P(PaymentImportTest, AnItemWithoutItsOrderIsStillBooked)
{
    // Removes the order of 250003, so booking finds no order to mark.
    ASSERT_TRUE(dbm->DataBase->execSql(QStringLiteral("DELETE FROM \"Verkauf\" WHERE \"RechnungNr\" = '250003'")));
    TKalvo_PaymentImport import(*items);
    ASSERT_TRUE(import.Load(write(QStringLiteral("ohne.v11"), (EsrRecord(QrReferenceOfInvoice(QStringLiteral("250003")),
                                                                         10000, QStringLiteral("250305")) +
                                                               QStringLiteral("\n") + EsrTotal(1))
                                                                  .toLatin1())));
    // The item is booked and paid anyway; the missing order is only logged.
    EXPECT_EQ(import.Book().updated, 1);
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_TRUE(logText().contains(QStringLiteral("[Zahlstatus setzen] Auftrag <A250003> nicht gefunden")));
}

// Runs every PaymentImportTest once for each engine the macro supplies.
KALVO_INSTANTIATE_ENGINES(PaymentImportTest);

} // namespace
