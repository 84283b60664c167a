/*
 * Tests template storage and editing. fillDesign fills a design with a page, two bands and objects
 * of every kind, set to non-default values, including text with XML-special characters and binary
 * image bytes. The round-trip test saves and loads it, compares the XML of both and spot-checks
 * properties. The other tests check that unreadable files leave the loaded design untouched,
 * lookup and cloning by name, paper swapping by orientation, the factory's numbered names, and
 * finding a template file whose name differs in letter case.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/Report.h"
#include "reports/ReportBarcode.h"
#include "reports/ReportFactory.h"
#include "reports/ReportLine.h"
#include "reports/ReportPicture.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportText.h"
#include "reports/ReportXml.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The ASSERT only returns from this helper, and the calling test continues with the file missing.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets properties away from their defaults, so a save/load that drops any of them changes the XML
// the round-trip test compares.
void fillDesign(ReportTemplate &design)
{
    design.description = QStringLiteral("Columns=3\nSizeX=70");
    design.script = QStringLiteral("var x = 1;\nfunction f(a) { return a < 2 && x > 0; }");
    // A variable whose name starts with a space heads a category: the round-trip test expects
    // BenutzerName to belong to "Windows Informationen".
    design.variables.set(QStringLiteral(" Windows Informationen"), QString());
    design.variables.set(QStringLiteral("BenutzerName"), QStringLiteral("Müller"));
    // The page gets no explicit name, yet the round-trip test finds it as Page1.
    ReportPage *page = design.addPage();
    // Landscape gives the 297 paper width the round-trip test reads back.
    page->setOrientation(ReportPage::Orientation::Landscape);
    page->leftMargin = 15;
    page->bottomMargin = 12.5;
    auto band = std::make_unique<ReportBand>(ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"));
    band->top = 120;
    band->height = 30;
    band->stretch = true;
    band->allowSplit = true;
    band->dataSetName = QStringLiteral("Data");
    band->columns = 3;
    band->columnWidth = 264.5;
    band->columnGap = 7.5;
    band->childBand = QStringLiteral("Child1");
    band->beforePrint = QStringLiteral("Sender.Visible = true;");
    ReportBand *data = page->addBand(std::move(band));
    auto group = std::make_unique<ReportBand>(ReportBand::Kind::GroupHeader, QStringLiteral("GroupHeader1"));
    group->condition = QStringLiteral("<Data.\"Gruppe\">");
    group->startNewPage = true;
    page->addBand(std::move(group));

    // "&" and "<b>" in the text check that XML-special characters survive saving and loading.
    ReportText *text =
        addText(data, QStringLiteral("MemoData"), QStringLiteral("[<Data.\"Preis\">] & <b>"), QRectF(4, 2, 100.5, 18));
    text->tag = 7;
    text->font.family = QStringLiteral("Liberation Serif");
    text->font.size = 11.5;
    text->font.bold = true;
    text->font.italic = true;
    text->font.color = QColor(0x12, 0x34, 0x56);
    text->hAlign = HAlign::Right;
    text->vAlign = VAlign::Center;
    text->wordWrap = false;
    text->frame.lines = FrameLeft | FrameBottom;
    text->frame.width = 0.5;
    text->fillColor = QColor(255, 255, 0, 128);
    text->stretchMode = StretchMode::ActualHeight;
    text->shiftMode = ShiftMode::WhenOverlapped;
    text->anchors = AnchorLeft | AnchorBottom;
    text->displayFormat =
        DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("%2.2m"), QLatin1Char('.'), QLatin1Char('\'')};
    // The condition contains '<', another character that must be escaped in the file.
    text->highlight = ReportHighlight{QStringLiteral("<Data.\"Preis\"> < 0"), Qt::red, QColor(), true};
    text->beforePrint = QStringLiteral("if (Value('<Data.\"Preis\">') > 5) Sender.Text = 'teuer';");

    auto picture = std::make_unique<ReportPicture>();
    picture->name = QStringLiteral("Logo");
    // The explicit length of 12 keeps the bytes after the embedded NUL, which a C-string
    // constructor would cut off.
    picture->imageData = QByteArray("\x89PNG-bytes\x00\x01", 12);
    picture->keepAspect = false;
    picture->center = true;
    data->addObject(std::move(picture));
    auto line = std::make_unique<ReportLine>();
    line->name = QStringLiteral("Line1");
    line->diagonalUp = true;
    line->setBounds(QRectF(0, 29, 500, 0));
    data->addObject(std::move(line));
    auto rectangle = std::make_unique<ReportRectangle>();
    rectangle->name = QStringLiteral("Box");
    rectangle->cornerRadius = 3;
    data->addObject(std::move(rectangle));
    auto barcode = std::make_unique<ReportBarcode>();
    barcode->name = QStringLiteral("Ean");
    barcode->type = ReportBarcode::Type::Code128;
    barcode->text = QStringLiteral("[<Data.\"Nr\">]");
    barcode->showText = false;
    data->addObject(std::move(barcode));
}
} // namespace

TEST(Templates, SaveAndLoadKeepEveryProperty)
{
    QTemporaryDir dir;
    ReportTemplate design;
    fillDesign(design);
    const QString path = dir.filePath(QStringLiteral("Liste.FR3"));
    QString error;
    ASSERT_TRUE(saveReportFile(path, design, &error)) << error.toStdString();

    ReportTemplate loaded;
    ASSERT_TRUE(loadReportFile(path, &loaded, &error)) << error.toStdString();
    // Identical XML from the loaded and the original design is the main check; the lines after it
    // spot-check single properties.
    EXPECT_EQ(writeReportXml(loaded), writeReportXml(design));

    // The lower-case name still finds MemoData, so object lookup ignores case.
    auto *text = static_cast<ReportText *>(loaded.findObject(QStringLiteral("memodata")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QStringLiteral("[<Data.\"Preis\">] & <b>"));
    EXPECT_EQ(text->tag, 7);
    EXPECT_TRUE(text->font.bold && text->font.italic);
    EXPECT_DOUBLE_EQ(text->font.size, 11.5);
    EXPECT_EQ(text->hAlign, HAlign::Right);
    EXPECT_EQ(text->displayFormat.thousandSeparator, QLatin1Char('\''));
    EXPECT_EQ(text->highlight.fontColor, QColor(Qt::red));
    EXPECT_EQ(text->fillColor.alpha(), 128);
    EXPECT_EQ(text->shiftMode, ShiftMode::WhenOverlapped);
    EXPECT_EQ(text->frame.lines, FrameLeft | FrameBottom);
    ReportBand *band = loaded.findBand(QStringLiteral("Masterdata1"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->columns, 3);
    EXPECT_DOUBLE_EQ(band->columnGap, 7.5);
    EXPECT_EQ(text->band(), band);
    const ReportPage *page = loaded.findPage(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->orientation(), ReportPage::Orientation::Landscape);
    EXPECT_DOUBLE_EQ(page->paperWidth(), 297);
    EXPECT_EQ(static_cast<ReportPicture *>(loaded.findObject(QStringLiteral("Logo")))->imageData,
              QByteArray("\x89PNG-bytes\x00\x01", 12));
    EXPECT_EQ(loaded.variables.categoryOf(QStringLiteral("BenutzerName")), QStringLiteral("Windows Informationen"));
    // Variable lookup ignores case too.
    EXPECT_EQ(loaded.variables.value(QStringLiteral("benutzername")).toString(), QStringLiteral("Müller"));
    EXPECT_EQ(loaded.script, design.script);
}

// Five failures: a missing file, text that is not XML, a wrong root element, an unknown band kind
// and XML cut off after 300 bytes.
TEST(Templates, UnreadableFilesAreRefusedAndLeaveTheDesign)
{
    QTemporaryDir dir;
    Report report;
    fillDesign(report.design());
    const QByteArray before = writeReportXml(report.design());
    const QString garbage = dir.filePath(QStringLiteral("garbage.fr3"));
    WriteBytes(garbage, "this is no xml <<<");
    const QString otherRoot = dir.filePath(QStringLiteral("other.fr3"));
    WriteBytes(otherRoot, "<?xml version=\"1.0\"?><OtherReport/>");
    const QString badBand = dir.filePath(QStringLiteral("band.fr3"));
    WriteBytes(badBand, "<KalvorixReport><Page name=\"Page1\"><Band kind=\"Nonsense\"/></Page></KalvorixReport>");
    const QString truncated = dir.filePath(QStringLiteral("cut.fr3"));
    WriteBytes(truncated, writeReportXml(report.design()).left(300));
    for (const QString &path : {dir.filePath(QStringLiteral("missing.fr3")), garbage, otherRoot, badBand, truncated}) {
        EXPECT_FALSE(report.loadFromFile(path)) << path.toStdString();
        // Each failed load must leave the current design exactly as it was.
        EXPECT_EQ(writeReportXml(report.design()), before) << path.toStdString();
    }
    // One error for each refused file.
    EXPECT_EQ(report.errors().size(), 5);
    // No load succeeded, so the report still has no file name.
    EXPECT_TRUE(report.fileName().isEmpty());
}

TEST(Templates, ObjectsAreFoundAndClonedByName)
{
    ReportTemplate design;
    fillDesign(design);
    EXPECT_EQ(design.findObject(QStringLiteral("nothing")), nullptr);
    // Page2, because Page1 already exists; Memo1, because MemoData does not count as a numbered
    // Memo.
    EXPECT_EQ(design.uniqueName(QStringLiteral("Page")), QStringLiteral("Page2"));
    EXPECT_EQ(design.uniqueName(QStringLiteral("Memo")), QStringLiteral("Memo1"));

    ReportObject *sample = design.findObject(QStringLiteral("MemoData"));
    ASSERT_NE(sample, nullptr);
    ReportPage *page = design.pages().front().get();
    ReportBand *header =
        page->addBand(std::make_unique<ReportBand>(ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeader1")));
    std::unique_ptr<ReportObject> copy = sample->clone();
    // The copy is renamed before it is added, so the design does not hold two objects named
    // MemoData.
    copy->name = QStringLiteral("Memo2Data");
    auto *clone = static_cast<ReportText *>(header->addObject(std::move(copy)));
    const auto *original = static_cast<ReportText *>(sample);
    // Adding the clone to the header band makes that band its owner, while the original stays on
    // Masterdata1.
    EXPECT_EQ(clone->band(), header);
    EXPECT_EQ(original->band()->name, QStringLiteral("Masterdata1"));
    EXPECT_EQ(clone->font, original->font);
    EXPECT_EQ(clone->displayFormat, original->displayFormat);
    EXPECT_EQ(clone->highlight, original->highlight);
    EXPECT_EQ(clone->frame, original->frame);
    EXPECT_EQ(clone->beforePrint, original->beforePrint);
    EXPECT_EQ(clone->bounds(), original->bounds());
    EXPECT_EQ(design.findObject(QStringLiteral("Memo2Data")), clone);

    ReportTemplate copyOfDesign(design);
    EXPECT_EQ(writeReportXml(copyOfDesign), writeReportXml(design));
    // Copying a design copies its objects as well: the copy holds its own MemoData, not the
    // original pointer.
    EXPECT_NE(copyOfDesign.findObject(QStringLiteral("MemoData")), sample);
}

TEST(Templates, OrientationSwapsThePaper)
{
    ReportPage page(QStringLiteral("Page1"));
    page.setPaperSize(210, 297);
    page.setOrientation(ReportPage::Orientation::Landscape);
    EXPECT_DOUBLE_EQ(page.paperWidth(), 297);
    EXPECT_DOUBLE_EQ(page.paperHeight(), 210);
    // Setting the orientation it already has changes nothing; only an actual change swaps width
    // and height.
    page.setOrientation(ReportPage::Orientation::Landscape);
    EXPECT_DOUBLE_EQ(page.paperWidth(), 297);
    page.setOrientation(ReportPage::Orientation::Portrait);
    EXPECT_DOUBLE_EQ(page.paperWidth(), 210);
    page.leftMargin = 20;
    page.rightMargin = 10;
    // 210 mm minus 20 and 10 mm of margins leaves 180 mm, times 3.77953 pixels per millimetre.
    EXPECT_NEAR(page.printableWidthPx(), 180 * 3.77953, 1e-9);
}

TEST(Templates, FactoryNamesAndClonesObjects)
{
    ReportTemplate design;
    ReportPage *page = design.addPage();
    // Bands are named after their kind with a counter per kind, so two master-data bands become
    // MasterData1 and MasterData2.
    ReportBand *header = createBand(page, ReportBand::Kind::ColumnHeader, 0, 20);
    // The trailing true makes the band stretch.
    ReportBand *data = createBand(page, ReportBand::Kind::MasterData, 30, 18, true);
    ReportBand *second = createBand(page, ReportBand::Kind::MasterData, 60, 18);
    EXPECT_EQ(header->name, QStringLiteral("ColumnHeader1"));
    EXPECT_EQ(data->name, QStringLiteral("MasterData1"));
    EXPECT_EQ(second->name, QStringLiteral("MasterData2"));
    EXPECT_TRUE(data->stretch);
    ReportText *sample = createText(data, QRectF(0, 0, 100, 18), QStringLiteral("[<Data.\"Name\">]"));
    sample->font.bold = true;
    sample->hAlign = HAlign::Center;
    EXPECT_EQ(sample->name, QStringLiteral("Memo1"));
    // cloneObject copies the properties, gives the copy the next free Memo name and places it on
    // the header band.
    ReportObject *copy = cloneObject(*sample, header);
    EXPECT_EQ(copy->name, QStringLiteral("Memo2"));
    EXPECT_EQ(copy->band(), header);
    EXPECT_TRUE(static_cast<ReportText *>(copy)->font.bold);
    EXPECT_EQ(static_cast<ReportText *>(copy)->hAlign, HAlign::Center);
    EXPECT_EQ(createPicture(header, QRectF(0, 0, 10, 10))->name, QStringLiteral("Picture1"));
}

TEST(Templates, AFileNameInAnotherLetterCaseIsFound)
{
    QTemporaryDir dir;
    Report report;
    report.design().addPage(QStringLiteral("Page1"));
    report.design().description = QStringLiteral("Columns=3");
    ASSERT_TRUE(report.saveToFile(dir.filePath(QStringLiteral("Rechnung.FR3"))));
    const QString stored = dir.filePath(QStringLiteral("Rechnung.FR3"));
    const QString asked[] = {dir.filePath(QStringLiteral("RECHNUNG.fr3")), dir.filePath(QStringLiteral("rechnung.Fr3")),
                             dir.path() + QStringLiteral("\\rechnung.FR3")};
    for (const QString &path : asked) {
        Report loaded;
        ASSERT_TRUE(loaded.loadFromFile(path)) << path.toStdString();
        EXPECT_EQ(loaded.design().description, QStringLiteral("Columns=3"));
        // fileName() reports the name as stored on disk, not the spelling that was asked for.
        EXPECT_EQ(loaded.fileName(), stored);
    }
    Report missing;
    EXPECT_FALSE(missing.loadFromFile(dir.filePath(QStringLiteral("Lieferschein.FR3"))));
}
