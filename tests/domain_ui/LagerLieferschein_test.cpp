// The supplier-order lists on the demo orders: they follow the article and
// tell the article mask what the clerk does, take its read-only answer, show
// a reference search across all articles, find the PDFs under the order
// reference and write the order's PDF when it is printed.
#include "DomainUiTestSupport.h"

#include "core/Zeb_ProcessIdentity.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_SupplierOrders.h"
#include "domain/ui/Kalvo_LALagerLieferscheinFrame.h"
#include "reports/Zeb_PrintMenus.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The article mask as the lists see it: records what it is told and answers
// CHECKACCESS as set.
class ArticleMaskStub final : public TAbstractHandler {
public:
    // Every command except CHECKACCESS, logged as "COMMAND parameters" in arrival order.
    QStringList commands;
    // The CHECKACCESS answer. It is empty unless a test sets it.
    QString access;

    // CHECKACCESS is answered without being logged. Every other command is logged and reported as
    // handled.
    bool Execute(const QString &command, const QString &parameters, QString &result) override
    {
        if (command.compare(QLatin1String("CHECKACCESS"), Qt::CaseInsensitive) == 0) {
            result = access;
            return true;
        }
        commands << command + QLatin1Char(' ') + parameters;
        return true;
    }
    QString ClassName() const override { return QStringLiteral("ArticleMaskStub"); }
};

// The order and call-off frames are opened with "TestArtikel" as their owner, so everything they
// tell the article mask arrives at the stub.
class SupplierOrderListTest : public DemoWindowTest {
protected:
    void SetUp() override
    {
        DemoWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner.RegisterHandler(QStringLiteral("TestArtikel"));
        // The article table is kept so tests can move the article. The two list tables must open
        // for the frames to have data.
        articles = dbm->OpenCatalogueTable(QStringLiteral("Lager"));
        ASSERT_NE(articles, nullptr);
        ASSERT_NE(dbm->OpenCatalogueTable(QStringLiteral("LagerLieferschein")), nullptr);
        ASSERT_NE(dbm->OpenCatalogueTable(QStringLiteral("LagerAbruf")), nullptr);
    }
    void TearDown() override
    {
        // The frames are destroyed before the base teardown closes the database they use.
        orders.reset();
        callOffs.reset();
        DemoWindowTest::TearDown();
    }
    TKalvo_LALagerLieferscheinFrame *openOrders()
    {
        orders = std::make_unique<TKalvo_LALagerLieferscheinFrame>();
        orders->SetOwnerHandler(QStringLiteral("TestArtikel"));
        orders->InitMaskFrame(dbm->DataSourceOfObject(QStringLiteral("LagerLieferschein")), nullptr, QString());
        // Sized and shown so the grid is laid out like a visible list.
        orders->resize(1000, 500);
        orders->show();
        return orders.get();
    }
    void locateArticle(const QString &number)
    {
        ASSERT_TRUE(articles->locate({QStringLiteral("Artikelnummer")}, {number}, false)) << number.toStdString();
        // Processing events lets the list follow the article change before the next check.
        QCoreApplication::processEvents();
    }
    // Reads a field of the list's current row, trimmed.
    QString rowField(const QString &name) const { return orders->DataTable()->findField(name)->asString().trimmed(); }
    void locateRow(const QString &field, const QString &value)
    {
        ASSERT_TRUE(orders->DataTable()->locate({field}, {value}, false)) << value.toStdString();
    }

    ArticleMaskStub owner;
    DbTable *articles = nullptr;
    std::unique_ptr<TKalvo_LALagerLieferscheinFrame> orders;
    std::unique_ptr<TKalvo_LALagerAbrufFrame> callOffs;
};

TEST_P(SupplierOrderListTest, ActivationEditAndStoreTellTheArticleMaskAndTheStatusFollowsTheDelivery)
{
    openOrders();
    locateArticle(QStringLiteral("SW-301"));
    // A row of SW-301 ordered but not yet fully delivered; its status is "R".
    locateRow(QStringLiteral("Bestellref"), QStringLiteral("B-2025/014"));
    ASSERT_EQ(rowField(QStringLiteral("Status")), QStringLiteral("R"));

    orders->ActivateFrame(QString());
    EXPECT_TRUE(owner.commands.contains(QStringLiteral("ACTIVEHANDLER LagerLieferschein")))
        << owner.commands.join('|').toStdString();
    EXPECT_TRUE(owner.commands.contains(QStringLiteral("LAGERBESTELLUNG ON")));

    // The rest of the ordered 10 kg arrives: the row is delivered.
    owner.commands.clear();
    DbDataSet *rows = orders->DataTable();
    // Starting an edit first switches order mode off, then asks the mask to locate the row's
    // article, in that order.
    ASSERT_TRUE(rows->edit());
    EXPECT_EQ(owner.commands.value(0), QStringLiteral("LAGERBESTELLUNG OFF"));
    EXPECT_EQ(owner.commands.value(1), QStringLiteral("LOCATEARTIKEL SW-301"));
    // Delivered quantity and weight are raised to the full 10 kg ordered.
    rows->findField(QStringLiteral("Liefermenge"))->setValue(10);
    rows->findField(QStringLiteral("Liefergewicht"))->setValue(10);
    ASSERT_TRUE(orders->PostDataSet(rows, false, nullptr, false));
    // Posting switches order mode back on. The new status is read from the database, not from the
    // grid.
    EXPECT_EQ(owner.commands.value(2), QStringLiteral("LAGERBESTELLUNG ON"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"Status\" FROM \"LagerLieferschein\" WHERE \"Bestellref\" = 'B-2025/014'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("OK"));
}

TEST_P(SupplierOrderListTest, ARecordTheArticleMaskKeepsShutCannotBeChangedInTheList)
{
    openOrders();
    locateArticle(QStringLiteral("GT-101"));
    const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM \"LagerLieferschein\"")).toLongLong();
    // With "Gesperrt" as the owner's answer, the flags are all zero and both edit and remove are
    // refused. The row count proves nothing was deleted.
    owner.access = QStringLiteral("Gesperrt");
    EXPECT_EQ(orders->GetAccessFlags(orders->DataTable()), QStringLiteral("0,0,0"));
    EXPECT_FALSE(orders->DataTable()->edit());
    EXPECT_FALSE(orders->DataTable()->remove());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"LagerLieferschein\"")).toLongLong(), before);
    owner.access.clear();
    // Clearing the answer gives the flags back.
    EXPECT_NE(orders->GetAccessFlags(orders->DataTable()), QStringLiteral("0,0,0"));
}

TEST_P(SupplierOrderListTest, TheReferenceSearchListsRowsOfAllArticlesAndWarnsUntilTheArticleRowsReturn)
{
    openOrders();
    locateArticle(QStringLiteral("GT-101"));
    // Kept to check that the grid returns to the article's rows when a search finds nothing.
    const qint64 articleRows = orders->GridFrame()->RecordCount();
    // "2025/0" stands in order references of several articles and in the
    // contract's Abrufliste.
    const qint64 found = scalar(QStringLiteral("SELECT COUNT(*) FROM \"LagerLieferschein\" WHERE UPPER(\"Bestellref\") "
                                               "LIKE '%2025/0%' OR UPPER(\"Abrufliste\") LIKE '%2025/0%'"))
                             .toLongLong();
    ASSERT_GT(found, 1);
    // ShowSearchList returns the number of hits. It must match the database count over both
    // searched columns.
    EXPECT_EQ(orders->ShowSearchList(QStringLiteral("2025/0")), found);
    EXPECT_TRUE(orders->SearchListShown());
    EXPECT_FALSE(orders->SearchWarning->isHidden());
    EXPECT_EQ(orders->GridFrame()->RecordCount(), found);
    bool otherArticle = false;
    DbDataSet *shown = orders->GridFrame()->DataSet();
    for (shown->first(); !shown->eof(); shown->next())
        otherArticle |=
            shown->findField(QStringLiteral("ArtikelNummer"))->asString().trimmed() == QLatin1String("SW-301");
    EXPECT_TRUE(otherArticle);
    QString reference;
    // GETBESTELLREF answers with the current search text.
    ASSERT_TRUE(send(QStringLiteral("LagerLieferschein"), QStringLiteral("GETBESTELLREF"), QString(), &reference));
    EXPECT_EQ(reference, QStringLiteral("2025/0"));

    // A reference with SQL in it is a text to look for, nothing else.
    EXPECT_EQ(orders->ShowSearchList(QStringLiteral("x' OR '1'='1")), 0);
    // A search without hits hides both the list and the warning and restores the article rows.
    EXPECT_FALSE(orders->SearchListShown());
    EXPECT_TRUE(orders->SearchWarning->isHidden());
    EXPECT_EQ(orders->GridFrame()->RecordCount(), articleRows);
}

TEST_P(SupplierOrderListTest, PdfsAreFoundUnderTheReferenceInTheExportFolderAndAMissingOneIsReported)
{
    openOrders();
    const QString folder = TKalvo_SupplierOrderListFrame::PdfFolder();
    EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    EXPECT_EQ(folder, QDir(Identity().workDir).absoluteFilePath(QStringLiteral("BestellPDF")));
    // The '/' in the reference becomes '_' and the extension is ".PDF".
    EXPECT_EQ(TKalvo_SupplierOrderListFrame::PdfFileOf(QStringLiteral("K-2025/03")),
              QDir(folder).filePath(QStringLiteral("K-2025_03.PDF")));
    // A reference cannot lead out of the folder.
    EXPECT_EQ(QFileInfo(TKalvo_SupplierOrderListFrame::PdfFileOf(QStringLiteral("../../etc/passwd"))).absolutePath(),
              folder);

    // Clears earlier messages, so the count below sees only the failed open.
    user.boxes.clear();
    EXPECT_FALSE(orders->OpenPdf(QStringLiteral("K-2025/03")));
    // Exactly one message with this number, and it names the missing file.
    ASSERT_EQ(user.count(20036), 1) << user.all().toStdString();
    EXPECT_TRUE(user.all().contains(QStringLiteral("K-2025_03.PDF")));
}

TEST_P(SupplierOrderListTest, TheCallOffListShowsTheRowsListAndAClickPicksTheReferenceAfterTheMark)
{
    struct Case {
        const char *line;
        const char *reference;
    };
    // The reference is the text after the "-" mark, trimmed. A line without the mark yields the
    // whole trimmed line, and an empty line yields an empty reference.
    for (const Case &c : {Case{"14.02.2025: -B-2025/009", "B-2025/009"}, Case{"20.01.2025: - K-2025/03 ", "K-2025/03"},
                          Case{" B-2025/020 ", "B-2025/020"}, Case{"", ""}})
        EXPECT_EQ(TKalvo_LALagerLieferscheinFrame::CallOffReference(QString::fromUtf8(c.line)),
                  QString::fromUtf8(c.reference))
            << c.line;

    openOrders();
    locateArticle(QStringLiteral("GT-101"));
    locateRow(QStringLiteral("KontraktNr"), QStringLiteral("K-2025/03"));
    // Moves to a contract row, so the call-off memo has lines.
    orders->DataTable()->locate({QStringLiteral("Kontrakt")}, {true}, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(orders->Abrufliste->toPlainText(), rowField(QStringLiteral("Abrufliste")));
    ASSERT_TRUE(orders->Abrufliste->toPlainText().contains(QStringLiteral("K-2025/03")));
    orders->SelectCallOffLine(0);
    EXPECT_EQ(orders->SelectedCallOffReference(), QStringLiteral("K-2025/03"));
}

TEST_P(SupplierOrderListTest, PrintingTheOrderWritesItsPdfUnderTheReference)
{
    // Copies the print menu and the order report from the demo's parent folder into the work
    // folder, where printing looks for them.
    for (const char *name : {"DRUCKMENUS.INI", "REPORTS/BESTELLUNG.FR3"}) {
        const QString target = work.filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(QDir(DemoFolder()).filePath(QStringLiteral("../") + QString::fromLatin1(name)), target))
            << name;
    }
    openOrders();
    locateArticle(QStringLiteral("SW-301"));
    locateRow(QStringLiteral("Bestellref"), QStringLiteral("B-2025/014"));
    QString answer;
    ASSERT_TRUE(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERBESTELLDRUCK"), QString(), &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE")) << user.all().toStdString();
    QFile pdf(TKalvo_SupplierOrderListFrame::PdfFileOf(QStringLiteral("B-2025/014")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    // Without the form in the print menu nothing is printed, and the clerk is told.
    TPopUpItems menu(QString(), QStringLiteral("LagerLieferschein"), true);
    // Removing the "Bestellung" entry leaves the menu without the order form.
    menu.Delete(false, menu.IndexOf(false, QStringLiteral("Bestellung")));
    ASSERT_TRUE(menu.Save());
    // The file is closed and removed first, so its absence afterwards shows the second print wrote
    // nothing.
    pdf.close();
    ASSERT_TRUE(pdf.remove());
    ASSERT_TRUE(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERBESTELLDRUCK"), QString(), &answer));
    EXPECT_EQ(answer, QStringLiteral("FALSE"));
    EXPECT_FALSE(pdf.exists());
    EXPECT_TRUE(user.all().contains(QStringLiteral("Kein Druckformular \"Bestellung\""))) << user.all().toStdString();
}

TEST_P(SupplierOrderListTest, OpeningAndClosingTheListsLeavesEachNameOnceBesideItsService)
{
    // A second round would show names left behind by the first.
    for (int round = 1; round <= 2; ++round) {
        openOrders();
        callOffs = std::make_unique<TKalvo_LALagerAbrufFrame>();
        callOffs->SetOwnerHandler(QStringLiteral("TestArtikel"));
        callOffs->InitMaskFrame(dbm->DataSourceOfObject(QStringLiteral("LagerAbruf")), nullptr, QString());
        // The service answers the business commands, the list its window commands.
        EXPECT_EQ(registrations(QStringLiteral("LagerLieferschein")), 2) << round;
        EXPECT_EQ(registrations(QStringLiteral("LagerAbruf")), 2) << round;
        orders.reset();
        callOffs.reset();
        // After both lists are destroyed, only the service's registration remains for each name.
        EXPECT_EQ(registrations(QStringLiteral("LagerLieferschein")), 1) << round;
        EXPECT_EQ(registrations(QStringLiteral("LagerAbruf")), 1) << round;
    }
}

KALVO_INSTANTIATE_ENGINES(SupplierOrderListTest);

} // namespace
