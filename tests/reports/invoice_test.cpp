/*
 * Tests the invoice printing path end to end: a payment-reference helper is checked on its own,
 * then the installed report forms are printed against a one-order, two-line database set up fresh
 * for each test. A stub grid hands the printing module the current order, and three stub handlers
 * answer or record the commands the forms send by handler name. The master-data stub keeps an
 * invoice counter, so tests can see whether a print drew a number, only peeked at it, or left it
 * alone. The printed PDFs are checked as extracted text and, for the payment part, module by
 * module against a freshly encoded QR symbol.
 */
#include "tests/data/support/DbTestEnv.h"
#include "tests/support/TestSupport.h"

#include "tests/reports/support/ReportFileTools.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTypes.h"
#include "reports/BarcodeEncoder.h"
#include "reports/QrReference.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/Zeb_ReportGrid.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>

namespace {

TEST(QrReference, CheckDigitsAndReferencesOfInvoiceNumbers)
{
    // The bank's published example reference ends in its check digit 7.
    EXPECT_EQ(QrReferenceCheckDigit(QStringLiteral("21000000000313947143000901")), 7);
    // Spaces inside the 26 digits are ignored, so the grouped form gives the same check digit 7.
    EXPECT_EQ(QrReferenceCheckDigit(QStringLiteral("21 00000 00003 13947 14300 0901")), 7);
    // A letter where a digit belongs makes the whole input invalid, which is reported as -1 rather
    // than as a digit.
    EXPECT_EQ(QrReferenceCheckDigit(QStringLiteral("2100000000031394714300090A")), -1);
    // An empty input also yields -1.
    EXPECT_EQ(QrReferenceCheckDigit(QString()), -1);

    struct Case {
        const char *invoice;
        const char *reference; // worked out by hand with the carry table 0,9,4,6,8,2,7,1,3,5
    };
    // Each reference is the invoice's digits left-padded with zeros to 26 places, followed by one
    // check digit. For example, "250001" becomes 20 zeros, then 250001, then 5. Non-digits are
    // stripped first, and input with no digits or with more than 26 digits gives an empty
    // reference.
    for (const Case &c : {
             Case{"250001", "000000000000000000002500015"},
             Case{"250002", "000000000000000000002500020"},
             Case{"250003", "000000000000000000002500031"},
             Case{"250004", "000000000000000000002500046"},
             Case{"RE-250003", "000000000000000000002500031"}, // other characters are dropped
             Case{"1", "000000000000000000000000011"},
             Case{"12345678901234567890123456", "123456789012345678901234567"},
             Case{"99999999999999999999999999", "999999999999999999999999992"},
             Case{"123456789012345678901234567", ""}, // 27 digits leave no room for the check digit
             Case{"keine", ""},
         }) {
        SCOPED_TRACE(c.invoice);
        const QString reference = QrReferenceOfInvoice(QString::fromUtf8(c.invoice));
        EXPECT_EQ(reference, QString::fromUtf8(c.reference));
        // Cross-checks the helpers against each other: the first 26 characters must produce the
        // 27th as their check digit.
        if (!reference.isEmpty()) {
            // Whatever the number, the whole reference checks out.
            EXPECT_EQ(QrReferenceCheckDigit(reference.left(26)), reference.right(1).toInt());
        }
    }
    // Grouping puts the first two digits alone and then five groups of five, so 27 digits become
    // six space-separated blocks.
    EXPECT_EQ(QrReferenceGrouped(QStringLiteral("000000000000000000002500031")),
              QStringLiteral("00 00000 00000 00000 00025 00031"));
    EXPECT_EQ(QrReferenceGrouped(QStringLiteral("210000000003139471430009017")),
              QStringLiteral("21 00000 00003 13947 14300 09017"));
}

// The order table's grid: the current order only.
class OrderGrid : public IReportGrid {
public:
    // Holds a raw pointer to the fixture's order table, so the grid must be destroyed before that
    // table.
    explicit OrderGrid(DbTable *table) : table(table) {}
    DbDataSet *GridDataSet() override { return table; }
    bool GridIsQuery() const override { return false; }
    QList<qint64> SelectedRows() override { return selected; }
    void SelectCurrentRowOnly() override
    {
        // An empty selection results when the table has no current row. Otherwise the selection is
        // exactly that one row, which the fixture sets by calling first() on the single order.
        const std::optional<qint64> row = table->currentRowNumber();
        selected = row ? QList<qint64>{*row} : QList<qint64>{};
    }
    // No columns are offered, so the forms read the data through the module's datasets rather than
    // through the grid.
    QList<TReportGridColumn> VisibleColumns() override { return {}; }
    void BeginPrint() override {}
    void EndPrint() override {}

    DbTable *table;
    QList<qint64> selected;
};

// Answers and records the commands of one handler.
class Handler : public TAbstractHandler {
public:
    // Registration under the given name is what lets the forms' commands reach this object; the
    // destructor undoes it, so the handler must not outlive the message controller.
    explicit Handler(const QString &name) { RegisterHandler(name); }
    ~Handler() override { ::UnregisterHandler(this); }
    bool Execute(const QString &command, const QString &parameters, QString &result) override
    {
        // SETREPORTVAR is declined by returning false and is not recorded, which keeps the call
        // lists down to the commands the tests assert on.
        if (command.compare(QLatin1String("SETREPORTVAR"), Qt::CaseInsensitive) == 0)
            return false;
        // Stored as "command parameters", trimmed, so a command without parameters is recorded as
        // the bare command. The preview test relies on this when it expects "GETSTAMMDATA
        // RechnungNr".
        calls << (command + QLatin1Char(' ') + parameters).trimmed();
        // Without an answer function, the result is left untouched and the command still counts as
        // handled.
        if (answer)
            result = answer(command, parameters);
        return true;
    }
    QStringList calls;
    // Receives the command and its parameters and returns the text written back as the command's
    // result.
    std::function<QString(const QString &, const QString &)> answer;
};

// The installed invoice over a small order ("Verkauf") with two lines.
class InvoiceFormTest : public DbEngineTest {
protected:
    // The Qt application must exist before the engine base sets up. A skip or a fatal failure in
    // the base leaves nothing further to build, and an ASSERT below ends only this SetUp, not the
    // test.
    void SetUp() override
    {
        EnsureCoreApplication();
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The order table carries the billing and delivery addresses, payment terms, two VAT rates
        // and money totals that the forms print and the open item copies.
        DbTableDef order(QStringLiteral("Verkauf"));
        order.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
        for (const char *name : {"AuftragNummer", "BelegArt", "KundenNummer", "RechnungName", "RechnungStrasse",
                                 "RechnungPlz", "Rechnungort", "RechnungSprache", "Preisgruppe", "RechnungNr",
                                 "LieferName", "LieferStrasse", "LieferPlz", "Lieferort", "VersandMit"})
            order.addField(QString::fromUtf8(name), DbFieldType::String, 60);
        order.addField(QStringLiteral("RechnungName2"), DbFieldType::Memo);
        order.addField(QStringLiteral("DatumEingang"), DbFieldType::Date);
        order.addField(QStringLiteral("RechDatum"), DbFieldType::Date);
        order.addField(QStringLiteral("Skonto"), DbFieldType::Boolean);
        order.addField(QStringLiteral("Zahlziel"), DbFieldType::Integer);
        order.addField(QStringLiteral("SkontoZahlziel"), DbFieldType::Integer);
        order.addField(QStringLiteral("SkontoProzent"), DbFieldType::Float);
        order.addField(QStringLiteral("MwstSatz"), DbFieldType::Float);
        order.addField(QStringLiteral("MwstSatz2"), DbFieldType::Float);
        for (const char *name : {"Brutto", "SkontoBetrag", "MwstBetrag", "MwstBetrag2"})
            order.addMoney(QString::fromUtf8(name), 2);
        order.setPrimaryKey({QStringLiteral("DatasetID")});
        ASSERT_TRUE(db->createTable(order)) << db->lastError().text().toStdString();

        DbTableDef lines(QStringLiteral("Verkauf-Artikel"));
        lines.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
        for (const char *name : {"AuftragNummer", "Posnummer", "Artikelnummer", "Bezeichnung"})
            lines.addField(QString::fromUtf8(name), DbFieldType::String, 80);
        lines.addField(QStringLiteral("Menge"), DbFieldType::Integer);
        lines.addField(QStringLiteral("Steuersatz"), DbFieldType::Float);
        lines.addMoney(QStringLiteral("EinzelPreis"), 4);
        lines.addMoney(QStringLiteral("Gesamtpreis"), 2);
        lines.setPrimaryKey({QStringLiteral("DatasetID")});
        ASSERT_TRUE(db->createTable(lines)) << db->lastError().text().toStdString();

        orders = openTable(QStringLiteral("Verkauf"));
        ASSERT_TRUE(orders);
        ASSERT_TRUE(orders->insert());
        // Brutto 12345000 units prints as 1234.50, and SkontoBetrag 1209.81 is 2 % off it. The two
        // VAT amounts 26.15 and 15.17 belong to the two rates 2.6 and 8.1. RechnungNr and
        // RechDatum are left empty so a print can fill them.
        const QList<QPair<QString, QVariant>> values{
            {QStringLiteral("AuftragNummer"), QStringLiteral("25007")},
            {QStringLiteral("BelegArt"), QStringLiteral("VK")},
            {QStringLiteral("KundenNummer"), QStringLiteral("10002")},
            {QStringLiteral("RechnungName"), QStringLiteral("Erika Muster")},
            {QStringLiteral("RechnungName2"), QStringLiteral("Frau\nErika Muster")},
            {QStringLiteral("RechnungStrasse"), QStringLiteral("Limmatquai 12")},
            {QStringLiteral("RechnungPlz"), QStringLiteral("8001")},
            {QStringLiteral("Rechnungort"), QStringLiteral("Zürich")},
            {QStringLiteral("RechnungSprache"), QStringLiteral("D")},
            {QStringLiteral("LieferName"), QStringLiteral("Teestube Muster")},
            {QStringLiteral("LieferStrasse"), QStringLiteral("Rennweg 3")},
            {QStringLiteral("LieferPlz"), QStringLiteral("8001")},
            {QStringLiteral("Lieferort"), QStringLiteral("Zürich")},
            {QStringLiteral("VersandMit"), QStringLiteral("Post A-Post")},
            {QStringLiteral("Preisgruppe"), QStringLiteral("VK2")},
            {QStringLiteral("DatumEingang"), QDate(2025, 3, 6)},
            {QStringLiteral("Skonto"), true},
            {QStringLiteral("Zahlziel"), 30},
            {QStringLiteral("SkontoZahlziel"), 10},
            {QStringLiteral("SkontoProzent"), 2.0},
            {QStringLiteral("MwstSatz"), 2.6},
            {QStringLiteral("MwstSatz2"), 8.1},
            {QStringLiteral("Brutto"), QVariant::fromValue(Money::fromUnits(12345000))},
            {QStringLiteral("SkontoBetrag"), QVariant::fromValue(Money::fromUnits(12098100))},
            {QStringLiteral("MwstBetrag"), QVariant::fromValue(Money::fromUnits(261500))},
            {QStringLiteral("MwstBetrag2"), QVariant::fromValue(Money::fromUnits(151700))},
        };
        for (const auto &value : values)
            orders->fieldByName(value.first)->setValue(value.second);
        ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
        // Moves to the only order, which becomes the grid's current row and the row the module
        // prints.
        ASSERT_TRUE(orders->first());

        std::unique_ptr<DbTable> lineTable = openTable(QStringLiteral("Verkauf-Artikel"));
        ASSERT_TRUE(lineTable);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(lineTable->insert());
            lineTable->fieldByName(QStringLiteral("AuftragNummer"))->setValue(QStringLiteral("25007"));
            lineTable->fieldByName(QStringLiteral("Posnummer"))->setValue(QStringLiteral("%1").arg((i + 1) * 10));
            lineTable->fieldByName(QStringLiteral("Artikelnummer"))->setValue(i == 0 ? "GT-101" : "ZB-7");
            lineTable->fieldByName(QStringLiteral("Bezeichnung"))
                ->setValue(i == 0 ? "Gyokuro Kakuzen" : "Tetsubin Gusseisenkanne");
            lineTable->fieldByName(QStringLiteral("Menge"))->setValue(i == 0 ? 5 : 1);
            lineTable->fieldByName(QStringLiteral("Steuersatz"))->setValue(i == 0 ? 2.6 : 8.1);
            lineTable->fieldByName(QStringLiteral("EinzelPreis"))
                ->setValue(QVariant::fromValue(Money::fromUnits(i == 0 ? 2064000 : 2025000)));
            lineTable->fieldByName(QStringLiteral("Gesamtpreis"))
                ->setValue(QVariant::fromValue(Money::fromUnits(i == 0 ? 10320000 : 2025000)));
            ASSERT_TRUE(lineTable->post()) << lineTable->lastError().text().toStdString();
        }
        // The line table goes into tables so that tables.front() is the line dataset handed to the
        // module.
        tables.push_back(std::move(lineTable));

        // The four installed forms are copied into the work directory's REPORTS folder, so prints
        // use the real forms without touching the source tree.
        QDir(work.path()).mkpath(QStringLiteral("REPORTS"));
        for (const char *form : {"RECHNUNG.FR3", "LIEFERSCHEIN.FR3", "PROFORMA_MWST.FR3", "PROFORMA_OHNE_MWST.FR3"})
            ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/install/REPORTS/") + QString::fromUtf8(form),
                                    work.filePath(QStringLiteral("REPORTS/") + QString::fromUtf8(form))));

        bus = std::make_unique<TMessageController>();
        stammdaten = std::make_unique<Handler>(QStringLiteral("STAMMDATEN"));
        // A counter as the master data keep it: each drawing answers the
        // next number.
        stammdaten->answer = [this](const QString &, const QString &parameters) {
            // Parameters arrive as "key,flag"; only a flag of "1" draws a number.
            const QString key = parameters.section(QLatin1Char(','), 0, 0);
            const bool draw = parameters.section(QLatin1Char(','), 1, 1) == QLatin1String("1");
            if (key == QLatin1String("RechnungNr"))
                return QString::number(draw ? nextInvoice++ : nextInvoice);
            if (key == QLatin1String("QRIBAN"))
                return QStringLiteral("CH44 3199 9123 0008 8901 2");
            // Any other key gets an empty answer.
            return QString();
        };
        openItems = std::make_unique<Handler>(QStringLiteral("OP-LISTE"));
        helper = std::make_unique<Handler>(QStringLiteral("ET-VERKAUF"));
        grid = std::make_unique<OrderGrid>(orders.get());
    }

    void TearDown() override
    {
        // Torn down in reverse order of creation. The module and grid hold raw pointers to the
        // order and line tables, and the handlers unregister themselves, so all of these go before
        // the controller and the tables.
        module.reset();
        grid.reset();
        helper.reset();
        openItems.reset();
        stammdaten.reset();
        bus.reset();
        tables.clear();
        orders.reset();
        // Configuration opened by startModule is closed before the base removes the database and
        // work directory.
        CloseIniVariables();
        CloseMainConfiguration();
        DbEngineTest::TearDown();
    }

    std::unique_ptr<DbTable> openTable(const QString &name)
    {
        // Each call opens a separate cursor on the same table. On failure the error is recorded as
        // a test failure and null is returned, so callers ASSERT or test the pointer.
        auto table = std::make_unique<DbTable>(db.get());
        table->setTableName(name);
        if (!table->open()) {
            ADD_FAILURE() << table->lastError().text().toStdString();
            return nullptr;
        }
        return table;
    }

    void startModule(const QString &ini = QString())
    {
        // An empty ini gives the program an empty configuration file. The file must be written
        // before the configuration is opened, and both must happen before the module is built.
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), ini);
        OpenMainConfiguration();
        OpenIniVariables();
        module = std::make_unique<TFR3_DM>();
        // The order table comes first and the line table second; both must stay open as long as
        // the module lives.
        module->CreateTableDatasets({orders.get(), tables.front().get()});
    }

    bool print(const QString &form, int mode, const QString &pdf)
    {
        // A relative name lands in the work directory, and an empty name clears any earlier output
        // file, as preview requires.
        module->printToFile = pdf.isEmpty() ? QString() : work.filePath(pdf);
        const bool ok = module->doPrintFR3(grid.get(), form, QString(), mode, 1, QString(), true, false, false);
        // Report errors count as a test failure even when doPrintFR3 reports success, so a form
        // that prints with errors does not pass quietly.
        EXPECT_TRUE(module->report().errors().isEmpty()) << module->report().errors().join('\n').toStdString();
        return ok;
    }

    QString storedField(const QString &field)
    {
        // A fresh cursor reads what was actually posted to the database, not what the fixture's
        // own order buffer holds. An unreadable table gives an empty string.
        std::unique_ptr<DbTable> reader = openTable(QStringLiteral("Verkauf"));
        return reader && reader->first() ? reader->fieldByName(field)->value().toString() : QString();
    }

    ScopedWorkDir work;
    std::unique_ptr<DbTable> orders;
    std::vector<std::unique_ptr<DbTable>> tables;
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<Handler> stammdaten;
    std::unique_ptr<Handler> openItems;
    std::unique_ptr<Handler> helper;
    std::unique_ptr<OrderGrid> grid;
    std::unique_ptr<TFR3_DM> module;
    // The counter behind the master-data stub; tests read it to see whether a print drew a number.
    int nextInvoice = 250001;
};

// The module fills the invoice number on the stored order. The date is checked on the fixture's
// own cursor.
TEST_P(InvoiceFormTest, TheFirstPrintDrawsTheNumberAndQueuesTheOpenItemAReprintKeepsIt)
{
    startModule();
    ASSERT_TRUE(print(QStringLiteral("RECHNUNG.FR3"), TFR3_DM::ModePrint, QStringLiteral("r1.pdf")));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(storedField(QStringLiteral("RechnungNr")), QStringLiteral("250001"));
    EXPECT_EQ(orders->fieldByName(QStringLiteral("RechDatum"))->value().toDate(), QDate::currentDate());
    // Exactly one drawing call with flag 1 proves the number was taken once from the counter.
    EXPECT_EQ(stammdaten->calls.count(QStringLiteral("GETSTAMMDATA RechnungNr,1")), 1);

    // The open item with its 17 fields, then print history and status, after printing.
    const QStringList expected{
        QStringLiteral("OPADDBRUTTO 250001 | 25007 | ") + today +
        QStringLiteral(" | VK | 10002 | Erika Muster | Limmatquai 12 | 8001 Zürich | Frau Erika Muster | 1234.50 | "
                       "1209.81 | 2.00 | 30 | 10 |  | VK2 | D")};
    EXPECT_EQ(openItems->calls, expected);
    // The part after the command splits into 17 fields on '|'. The sixteenth field is empty in the
    // expected text, between 10 and VK2.
    EXPECT_EQ(openItems->calls.value(0).section(QLatin1Char(' '), 1).split(QLatin1Char('|')).size(), 17);
    // Print history and order status are reported to the helper handler, each naming the invoice
    // number.
    EXPECT_EQ(helper->calls, (QStringList{QStringLiteral("AUFTRAGDRUCKSTATUS RE ~ Rechnung 250001 gedruckt"),
                                          QStringLiteral("AUFTRAGSTATUS RE - Rechnung 250001")}));

    // Amounts appear in two formats on the page: 1'234.50 in the body and 1 234.50 in the payment
    // part. The discount line uses a typographic apostrophe. The grouped reference is the one the
    // first test derives from invoice 250001.
    const QString text = pdfToText(work.filePath(QStringLiteral("r1.pdf")));
    for (const QString &expectedText :
         {QStringLiteral("Rechnung 250001"), QStringLiteral("Gyokuro Kakuzen"), QStringLiteral("1'234.50"),
          QStringLiteral("10 Tagen mit 2.0 % Skonto (CHF 1’209.81)"), QStringLiteral("Zahlteil"),
          QStringLiteral("Empfangsschein"), QStringLiteral("CH44 3199 9123 0008 8901 2"),
          QStringLiteral("00 00000 00000 00000 00025 00015"), QStringLiteral("1 234.50")})
        EXPECT_TRUE(text.contains(expectedText)) << expectedText.toStdString() << "\n" << text.toStdString();

    // A reprint keeps number and date and draws nothing.
    openItems->calls.clear();
    // The second print writes to a new file, so r1.pdf is not what gets checked.
    ASSERT_TRUE(print(QStringLiteral("RECHNUNG.FR3"), TFR3_DM::ModePrint, QStringLiteral("r2.pdf")));
    EXPECT_EQ(storedField(QStringLiteral("RechnungNr")), QStringLiteral("250001"));
    // The drawing count stays at one and the counter at 250002, so the reprint reused the stored
    // number instead of drawing again.
    EXPECT_EQ(stammdaten->calls.count(QStringLiteral("GETSTAMMDATA RechnungNr,1")), 1);
    EXPECT_EQ(nextInvoice, 250002);
    EXPECT_TRUE(pdfToText(work.filePath(QStringLiteral("r2.pdf"))).contains(QStringLiteral("Rechnung 250001")));
    // The reprint still sends one open item, with the same number and today's date, since the
    // calls were cleared just before it.
    ASSERT_EQ(openItems->calls.size(), 1);
    EXPECT_TRUE(openItems->calls.front().startsWith(QStringLiteral("OPADDBRUTTO 250001 | 25007 | ") + today));
}

TEST_P(InvoiceFormTest, ATestPrintDrawsNoNumberAndQueuesNothing)
{
    // The preview runs with this INI setting, and no output file is named.
    startModule(QStringLiteral("[FASTREPORT]\nnoEditinPreview=1\n"));
    ASSERT_TRUE(print(QStringLiteral("RECHNUNG.FR3"), TFR3_DM::ModePreview, QString()));
    // Nothing is stored and the counter does not move. The form still asks for the number without
    // the draw flag, which the stub answers with the current value without advancing.
    EXPECT_EQ(storedField(QStringLiteral("RechnungNr")), QString());
    EXPECT_EQ(nextInvoice, 250001);
    EXPECT_TRUE(stammdaten->calls.contains(QStringLiteral("GETSTAMMDATA RechnungNr")));
    EXPECT_TRUE(openItems->calls.isEmpty());
    EXPECT_TRUE(helper->calls.isEmpty());
}

// The symbol of a payment part, read module by module from the page: the
// QR code sits 67 mm from the left and 17 mm below the top of the 105 mm
// payment part at the foot of the page, 46 mm square.
QByteArray ModulesOnPage(const QString &pdf, const QString &png, int side)
{
    const double dotsPerMm = 400 / 25.4;
    const int margin = 40;
    // At 400 dpi a millimetre is about 15.75 pixels. The crop starts 40 pixels before the symbol,
    // at x 1055 − 40 = 1015 and y 209 mm → 3291 − 40 = 3251, with 209 = 297 − 105 + 17. It spans
    // 724 + 80 = 804 pixels square.
    const int left = qRound(67 * dotsPerMm) - margin;
    const int top = qRound((297 - 105 + 17) * dotsPerMm) - margin;
    const int size = qRound(46 * dotsPerMm) + 2 * margin;
    // With -singlefile the tool appends ".png" to the given prefix, so the last four characters of
    // png are cut off and the image lands exactly at png.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("400"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             QStringLiteral("-x"), QString::number(left), QStringLiteral("-y"), QString::number(top),
             QStringLiteral("-W"), QString::number(size), QStringLiteral("-H"), QString::number(size), pdf,
             png.chopped(4)});
    const QImage image(png);
    // The bounding box of all dark pixels is taken as the symbol's extent, since QR finder
    // patterns sit in three corners and so reach its outer edges.
    QRect dark;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                dark |= QRect(x, y, 1, 1);
        }
    }
    QByteArray modules(side * side, 0);
    // A blank crop gives all-light modules, so a missing symbol shows up as differences rather
    // than as a crash.
    if (dark.isEmpty())
        return modules;
    // Pixels per module; each module is sampled at its centre so that edge blur around module
    // borders does not flip the reading.
    const double module = dark.width() / double(side);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const QPoint center(dark.left() + int((column + 0.5) * module), dark.top() + int((row + 0.5) * module));
            modules[row * side + column] = qGray(image.pixel(center)) < 128 ? 1 : 0;
        }
    }
    return modules;
}

TEST_P(InvoiceFormTest, TheQrCodeOfThePaymentPartNamesAccountAmountAndReference)
{
    startModule();
    ASSERT_TRUE(print(QStringLiteral("RECHNUNG.FR3"), TFR3_DM::ModePrint, QStringLiteral("qr.pdf")));

    // The payload a bank reads: account, creditor, amount, debtor, reference.
    const QString payload = QStringList{"SPC",
                                        "0200",
                                        "1",
                                        "CH4431999123000889012",
                                        "S",
                                        "Teehaus Kalvorix",
                                        "Teegasse",
                                        "7",
                                        "3000",
                                        "Bern",
                                        "CH",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "1234.50",
                                        "CHF",
                                        "K",
                                        "Erika Muster",
                                        "Limmatquai 12",
                                        "8001 Zürich",
                                        "",
                                        "",
                                        "CH",
                                        "QRR",
                                        "000000000000000000002500015",
                                        "Rechnung 250001",
                                        "EPD"}
                                .join(QLatin1Char('\n'));
    BarcodeModules expected;
    QString error;
    ASSERT_TRUE(encodeQrCode(payload, &expected, &error)) << error.toStdString();
    // The printed symbol is compared against this encoding, so its width in modules sets the
    // sampling grid.
    const int side = expected.width;

    // A reader finds that payload in the symbol (drawn without the cross here)...
    QImage clean((side + 8) * 8, (side + 8) * 8, QImage::Format_Grayscale8);
    clean.fill(Qt::white);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            // The condition on the module stops the loop at once for light modules, leaving them
            // white.
            for (int dy = 0; dy < 8 && expected.modules.at(row * side + column); ++dy) {
                for (int dx = 0; dx < 8; ++dx)
                    clean.setPixel((column + 4) * 8 + dx, (row + 4) * 8 + dy, qRgb(0, 0, 0));
            }
        }
    }
    ASSERT_TRUE(clean.save(work.filePath(QStringLiteral("clean.png"))));
    QString decoded =
        runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                                            work.filePath(QStringLiteral("clean.png"))});
    // The reader ends its output with a newline; it is cut off so the text can equal the payload
    // exactly.
    while (decoded.endsWith(QLatin1Char('\n')))
        decoded.chop(1);
    EXPECT_EQ(decoded, payload);

    // ... and the printed symbol carries exactly these modules: everything
    // outside the Swiss cross in the middle (7 of 46 mm plus a module of
    // rounding) matches.
    const QByteArray printed =
        ModulesOnPage(work.filePath(QStringLiteral("qr.pdf")), work.filePath(QStringLiteral("qr.png")), side);
    // Half the cross's 7 mm width in modules, plus one module of slack. With a side of 73, for
    // example, this is 5.55 + 1 = 6.55. That skips about a 13 × 13 square of the 5329 modules and
    // compares roughly 5160.
    const double crossModules = side * 7.0 / 46.0 / 2 + 1;
    int compared = 0;
    int differing = 0;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            if (std::abs(row + 0.5 - side / 2.0) <= crossModules && std::abs(column + 0.5 - side / 2.0) <= crossModules)
                continue;
            ++compared;
            differing += printed.at(row * side + column) != expected.modules.at(row * side + column);
        }
    }
    // Makes sure the exclusion around the cross did not skip so much that the comparison proves
    // little.
    EXPECT_GT(compared, side * side * 9 / 10);
    EXPECT_EQ(differing, 0);
}

TEST_P(InvoiceFormTest, DeliveryNoteAndProformasPrintTheOrderAndChangeNothing)
{
    startModule();
    struct Case {
        const char *form;
        QStringList present;
        QStringList absent;
    };
    // Each form must show its own texts and must leave out the listed ones. The net-price proforma
    // shows 1032.00 / 1.026 = 1005.85 instead of 1'032.00, then 202.50 / 1.081 = 187.33, and
    // 1005.85 + 187.33 = 1193.18. The 15.17 is the 8.1 % tax contained in 202.50.
    const QList<Case> cases{
        {"LIEFERSCHEIN.FR3",
         {"Lieferschein zu Auftrag 25007", "Teestube Muster", "Rennweg 3", "Gyokuro Kakuzen", "Tetsubin Gusseisenkanne",
          "Anzahl Positionen: 2"},
         {"Preis CHF", "1'234.50"}},
        {"PROFORMA_MWST.FR3",
         {"Proforma-Rechnung zu Auftrag 25007", "Total inkl. MWST CHF", "1'234.50", "enthaltene MWST 8.1 %", "15.17"},
         {"Zahlteil"}},
        {"PROFORMA_OHNE_MWST.FR3",
         {"Proforma-Rechnung zu Auftrag 25007", "Total ohne MWST CHF", "1'005.85", "187.33", "1'193.18"},
         {"1'032.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        // All three forms write to doc.pdf in turn, so each check reads only the form just
        // printed.
        ASSERT_TRUE(print(QString::fromUtf8(c.form), TFR3_DM::ModePrint, QStringLiteral("doc.pdf")));
        const QString text = pdfToText(work.filePath(QStringLiteral("doc.pdf")));
        for (const QString &s : c.present)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        for (const QString &s : c.absent)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
    // After all three prints the order still has no invoice number, and neither the open-item
    // handler nor the helper handler received any command.
    EXPECT_EQ(storedField(QStringLiteral("RechnungNr")), QString());
    EXPECT_TRUE(openItems->calls.isEmpty());
    EXPECT_TRUE(helper->calls.isEmpty());
}

// InvoiceFormTest is a value-parameterised suite, so its TEST_P cases run only through this
// instantiation.
KALVO_INSTANTIATE_ENGINES(InvoiceFormTest);

} // namespace
