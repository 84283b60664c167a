/*
 * Checks the designer's grid snapping helpers, the editing commands of ReportDesignerDocument and
 * the page image drawn for the design canvas, all against the sample invoice. Each document test
 * wraps the fixture's ReportTemplate in a document and edits it only through document calls. It
 * then reads the results back from the template, converting pixels to millimetres with pxToMm.
 * Edits go onto the document's undo stack, and undoing every step must make writeReportXml(design)
 * byte-equal to the snapshot taken in SetUp, which shows each command restores everything it
 * touched. The snapping tests call DesignerSnapping's static functions directly and need no
 * template.
 */
#include "designer_sample.h"
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/ReportBarcode.h"
#include "reports/ReportXml.h"
#include "reports/ui/ReportDesignerDocument.h"
#include "reports/ui/ReportDesignerPageImage.h"
#include "reports/ui/ReportDesignerSnapping.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

using ReportUnits::mmToPx;
using ReportUnits::pxToMm;

namespace {
// Every test gets a freshly built invoice and an XML snapshot of it, so edits made in one test
// cannot leak into the next.
class DesignerDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        designer_sample::buildInvoice(design);
        // The snapshot is taken before any document wraps the design; tests compare against it
        // after undoing to show that nothing else changed.
        original = writeReportXml(design);
    }
    // Both lookups go by name and yield nullptr when nothing matches, which the deletion tests
    // rely on.
    ReportObject *object(const char *name) const { return design.findObject(QString::fromLatin1(name)); }
    ReportBand *band(const char *name) const { return design.findBand(QString::fromLatin1(name)); }

    ReportTemplate design;
    QByteArray original;
};
} // namespace

TEST(DesignerSnapping, ValuesSnapToTheMillimetreGrid)
{
    struct Case {
        double valueMm;
        double gridMm;
        double expectedMm;
    };
    // Each value rounds to the nearest grid multiple: 13.8 / 2.5 = 5.52 rounds to 6, giving 15;
    // 0.24 / 0.5 = 0.48 rounds to 0, while 0.26 gives 0.52 and so 0.5; -1.3 goes to -1; a grid of
    // 0 leaves 7.3 as it is.
    const Case cases[] = {{12.4, 1, 12}, {12.6, 1, 13}, {12.6, 2.5, 12.5}, {13.8, 2.5, 15},
                          {-1.3, 1, -1}, {7.3, 0, 7.3}, {0.24, 0.5, 0},    {0.26, 0.5, 0.5}};
    for (const Case &c : cases) {
        // Values go to pixels and back again, so the tight tolerance also needs mmToPx and pxToMm
        // to invert each other.
        EXPECT_NEAR(pxToMm(DesignerSnapping::snapPx(mmToPx(c.valueMm), c.gridMm)), c.expectedMm, 1e-9)
            << c.valueMm << " on " << c.gridMm;
    }
}

TEST(DesignerSnapping, GroupOffsetPutsTheAnchorOnTheGrid)
{
    const QPointF anchor(mmToPx(10.3), mmToPx(4.0));
    // The anchor at 10.3, 4.0 mm dragged by 2.1, 0.6 mm would land on 12.4, 4.6. The returned
    // offset instead brings it to the nearest grid point, 12, 5, so the offset itself need not be
    // a whole millimetre.
    const QPointF offset = DesignerSnapping::snappedOffset(anchor, QPointF(mmToPx(2.1), mmToPx(0.6)), 1.0);
    EXPECT_NEAR(pxToMm(anchor.x() + offset.x()), 12.0, 1e-9);
    EXPECT_NEAR(pxToMm(anchor.y() + offset.y()), 5.0, 1e-9);
}

TEST(DesignerSnapping, ResizeKeepsTheOppositeEdgeAndAMinimum)
{
    // Start rectangle: left 10, top 10, width 20, height 5 mm, so its bottom is at 15 mm; the last
    // argument is a 1 mm minimum size.
    const QRectF start(mmToPx(10), mmToPx(10), mmToPx(20), mmToPx(5));
    // The right handle pulled to x = 41.2 mm snaps to 41, which keeps left at 10 and gives a width
    // of 31.
    const QRectF right = DesignerSnapping::snappedResize(start, QPointF(mmToPx(41.2), 0),
                                                         static_cast<int>(DesignerHandle::Right), 1.0, mmToPx(1));
    EXPECT_NEAR(pxToMm(right.left()), 10, 1e-9);
    EXPECT_NEAR(pxToMm(right.width()), 31, 1e-9);
    // Dragging the top edge below the bottom stops at the minimum height.
    const QRectF top = DesignerSnapping::snappedResize(start, QPointF(0, mmToPx(40)),
                                                       static_cast<int>(DesignerHandle::Top), 1.0, mmToPx(1));
    // The bottom edge, opposite the dragged handle, stays at 15 mm while the top is held 1 mm
    // above it.
    EXPECT_NEAR(pxToMm(top.bottom()), 15, 1e-9);
    EXPECT_NEAR(pxToMm(top.height()), 1, 1e-9);
}

// Five one-millimetre moves down and a half-millimetre move left merge into a single undo command.
// Undoing that one step restores the bounds, clears the modified flag and returns the XML to the
// snapshot; redo reapplies the full 5 mm.
TEST_F(DesignerDocument, KeyMovesChangeTheModelByMillimetresAndMergeIntoOneStep)
{
    ReportDesignerDocument document(design);
    document.selectObjects({QStringLiteral("MemoAddress")});
    const QRectF before = object("MemoAddress")->bounds();
    for (int i = 0; i < 5; ++i)
        document.moveSelection(0, 1);
    document.moveSelection(-0.5, 0);
    EXPECT_NEAR(pxToMm(object("MemoAddress")->top - before.top()), 5.0, 1e-9);
    EXPECT_NEAR(pxToMm(object("MemoAddress")->left - before.left()), -0.5, 1e-9);
    // A move must leave the size untouched.
    EXPECT_EQ(object("MemoAddress")->width, before.width());
    EXPECT_EQ(document.undoStack()->count(), 1);
    EXPECT_TRUE(document.isModified());

    document.undoStack()->undo();
    EXPECT_EQ(object("MemoAddress")->bounds(), before);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(writeReportXml(design), original);
    document.undoStack()->redo();
    EXPECT_NEAR(pxToMm(object("MemoAddress")->top - before.top()), 5.0, 1e-9);
}

// Key resizes grow every selected object by the given millimetres while keeping its top-left
// corner. The two resize calls and the two moves with the third argument false end up as three
// undo steps, and three undos bring both objects back.
TEST_F(DesignerDocument, ResizeByKeysAndMouseMovesAreSeparateSteps)
{
    ReportDesignerDocument document(design);
    document.selectObjects({QStringLiteral("SumData"), QStringLiteral("MemoTotalCaption")});
    const QRectF sum = object("SumData")->bounds();
    const QRectF caption = object("MemoTotalCaption")->bounds();
    document.resizeSelection(2, 0);
    document.resizeSelection(0, 1.5);
    EXPECT_NEAR(pxToMm(object("SumData")->width - sum.width()), 2, 1e-9);
    EXPECT_NEAR(pxToMm(object("SumData")->height - sum.height()), 1.5, 1e-9);
    EXPECT_NEAR(pxToMm(object("MemoTotalCaption")->width - caption.width()), 2, 1e-9);
    EXPECT_EQ(object("SumData")->bounds().topLeft(), sum.topLeft());
    document.moveSelection(1, 0, false);
    document.moveSelection(1, 0, false);
    EXPECT_EQ(document.undoStack()->count(), 3);
    document.undoStack()->undo();
    document.undoStack()->undo();
    document.undoStack()->undo();
    EXPECT_EQ(object("SumData")->bounds(), sum);
    EXPECT_EQ(object("MemoTotalCaption")->bounds(), caption);
}

// The first selected name, MemoTitle at 0, 62 mm and sized 90 × 9 mm, is the reference. The others
// take its right edge, then its top, then its height and finally its full size.
TEST_F(DesignerDocument, AlignAndSameSizeFollowTheFirstSelected)
{
    ReportDesignerDocument document(design);
    document.selectObjects({QStringLiteral("MemoTitle"), QStringLiteral("MemoDate"), QStringLiteral("MemoShop")});
    const QRectF anchor = object("MemoTitle")->bounds();
    document.alignSelection(ReportDesignerDocument::Alignment::Right);
    EXPECT_DOUBLE_EQ(object("MemoDate")->bounds().right(), anchor.right());
    EXPECT_DOUBLE_EQ(object("MemoShop")->bounds().right(), anchor.right());
    document.alignSelection(ReportDesignerDocument::Alignment::Top);
    EXPECT_DOUBLE_EQ(object("MemoShop")->top, anchor.top());
    document.matchSize(ReportDesignerDocument::SizeMatch::Height);
    EXPECT_DOUBLE_EQ(object("MemoShop")->height, anchor.height());
    // Matching the height leaves the width alone: MemoShop keeps its 120 mm against the title's 90
    // mm.
    EXPECT_NE(object("MemoShop")->width, anchor.width());
    document.matchSize(ReportDesignerDocument::SizeMatch::Both);
    EXPECT_DOUBLE_EQ(object("MemoDate")->width, anchor.width());
    // The two alignments and the two size matches are four separate undo steps.
    EXPECT_EQ(document.undoStack()->count(), 4);
    while (document.undoStack()->canUndo())
        document.undoStack()->undo();
    EXPECT_EQ(writeReportXml(design), original);
}

// Each kind is dropped at 140.3, 20.6 mm inside PageHeader1. Its top snaps to 21 mm, and the
// object must still end within the printable width. Its name takes a prefix that depends on its
// kind, and it becomes the only selected object.
TEST_F(DesignerDocument, AddedObjectsHaveUniqueNamesSnapAndStayInTheirBand)
{
    ReportDesignerDocument document(design);
    struct Case {
        ReportObject::Kind kind;
        QString prefix;
    };
    const Case cases[] = {{ReportObject::Kind::Text, QStringLiteral("Memo")},
                          {ReportObject::Kind::Picture, QStringLiteral("Picture")},
                          {ReportObject::Kind::Line, QStringLiteral("Line")},
                          {ReportObject::Kind::Rectangle, QStringLiteral("Shape")},
                          {ReportObject::Kind::Barcode, QStringLiteral("Barcode")}};
    for (const Case &c : cases) {
        const QString name =
            document.addObject(c.kind, QStringLiteral("PageHeader1"), QPointF(mmToPx(140.3), mmToPx(20.6)));
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(name.startsWith(c.prefix)) << name.toStdString();
        ReportObject *added = design.findObject(name);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->kind(), c.kind);
        EXPECT_EQ(added->band(), band("PageHeader1"));
        EXPECT_NEAR(pxToMm(added->top), 21, 1e-9);
        EXPECT_LE(added->bounds().right(), band("PageHeader1")->page()->printableWidthPx() + 1e-6);
        EXPECT_EQ(document.selectedObjectNames(), QStringList{name});
    }
    // A new object on a low band is not taller than the band.
    const QString line = document.addObject(ReportObject::Kind::Picture, QStringLiteral("Masterdata1"), QPointF());
    // Masterdata1 is only 6 mm high, so the dropped picture is limited to that height.
    EXPECT_LE(design.findObject(line)->height, band("Masterdata1")->height + 1e-6);
    while (document.undoStack()->canUndo())
        document.undoStack()->undo();
    // Undoing every addition restores the template and leaves nothing selected.
    EXPECT_EQ(writeReportXml(design), original);
    EXPECT_TRUE(document.selectedObjectNames().isEmpty());
}

// Both selected objects go in one deleteSelection call. Deleting a selected band takes its objects
// with it, as MemoData disappears together with Masterdata1.
TEST_F(DesignerDocument, DeletingObjectsAndBandsCanBeUndone)
{
    ReportDesignerDocument document(design);
    document.selectObjects({QStringLiteral("MemoDate"), QStringLiteral("MemoTitle")});
    document.deleteSelection();
    EXPECT_EQ(object("MemoDate"), nullptr);
    EXPECT_EQ(object("MemoTitle"), nullptr);
    const double summaryTop = band("ReportSummary1")->top;
    const double lineHeight = band("Masterdata1")->height;
    document.selectBand(QStringLiteral("Masterdata1"));
    document.deleteSelection();
    EXPECT_EQ(band("Masterdata1"), nullptr);
    EXPECT_EQ(object("MemoData"), nullptr);
    // The bands below close the gap: ReportSummary1 moves up by the removed band's 6 mm height.
    EXPECT_NEAR(band("ReportSummary1")->top, summaryTop - lineHeight, 1e-9);
    // Two undos, one per deleteSelection call, restore the band and both objects.
    document.undoStack()->undo();
    document.undoStack()->undo();
    EXPECT_EQ(writeReportXml(design), original);
}

TEST_F(DesignerDocument, NewBandsGoToTheirPlaceAndPushTheOthersDown)
{
    ReportDesignerDocument document(design);
    const double summaryTop = band("ReportSummary1")->top;
    const double footerTop = band("PageFooter1")->top;
    const double dataBottom = band("Masterdata1")->top + band("Masterdata1")->height;
    // A group footer is placed right under the data band, at 93 + 6 = 99 mm, and each later band
    // checked here is pushed down by its height. The new band also becomes the selected band.
    const QString footer = document.addBand(ReportBand::Kind::GroupFooter);
    ReportBand *added = design.findBand(footer);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind(), ReportBand::Kind::GroupFooter);
    EXPECT_NEAR(added->top, dataBottom, 1e-9);
    EXPECT_NEAR(band("ReportSummary1")->top, summaryTop + added->height, 1e-9);
    EXPECT_NEAR(band("PageFooter1")->top, footerTop + added->height, 1e-9);
    EXPECT_EQ(document.selectedBandName(), footer);

    // A child band follows the selected band and is named as its child.
    document.selectBand(QStringLiteral("Masterdata1"));
    // With Masterdata1 selected, the child band is linked through childBand and placed at the data
    // band's bottom.
    const QString child = document.addBand(ReportBand::Kind::Child);
    EXPECT_EQ(band("Masterdata1")->childBand, child);
    EXPECT_NEAR(design.findBand(child)->top, dataBottom, 1e-9);

    // The optional second argument sets the new data band's data set name.
    const QString data = document.addBand(ReportBand::Kind::MasterData, QStringLiteral("Positionen"));
    EXPECT_EQ(design.findBand(data)->dataSetName, QStringLiteral("Positionen"));
    while (document.undoStack()->canUndo())
        document.undoStack()->undo();
    EXPECT_EQ(writeReportXml(design), original);
}

TEST_F(DesignerDocument, BandHeightMovesTheBandsBelow)
{
    ReportDesignerDocument document(design);
    const double headerTop = band("PageHeader1")->top;
    const double dataTop = band("Masterdata1")->top;
    // ColumnHeader1 grows from 8 to 12 mm, so the bands below shift down by the 4 mm difference
    // while the bands above stay in place.
    document.setBandHeightMm(QStringLiteral("ColumnHeader1"), 12);
    EXPECT_NEAR(pxToMm(band("ColumnHeader1")->height), 12, 1e-9);
    EXPECT_NEAR(pxToMm(band("Masterdata1")->top - dataTop), 4, 1e-9);
    EXPECT_EQ(band("PageHeader1")->top, headerTop);
    document.undoStack()->undo();
    EXPECT_EQ(writeReportXml(design), original);
}

TEST_F(DesignerDocument, PropertyEditsApplyToEverySelectedObjectAsOneStep)
{
    ReportDesignerDocument document(design);
    // The spy counts modifiedChanged emissions; the first edit must fire it exactly once, with
    // true.
    QSignalSpy modified(&document, &ReportDesignerDocument::modifiedChanged);
    document.selectObjects({QStringLiteral("SumData"), QStringLiteral("MemoTotalCaption")});
    // The callback runs for each selected object, and all the changes form a single undo step. The
    // cast holds because both selected objects are texts in the sample.
    document.editSelectedObjects(QStringLiteral("Schrift"), [](ReportObject &object) {
        static_cast<ReportText &>(object).font.family = QStringLiteral("Courier New");
        static_cast<ReportText &>(object).font.size = 13;
    });
    EXPECT_EQ(static_cast<ReportText *>(object("SumData"))->font.family, QStringLiteral("Courier New"));
    EXPECT_EQ(static_cast<ReportText *>(object("MemoTotalCaption"))->font.size, 13);
    // An unselected text keeps its font.
    EXPECT_EQ(static_cast<ReportText *>(object("MemoData"))->font.family, QStringLiteral("Arial"));
    EXPECT_EQ(document.undoStack()->count(), 1);
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified.at(0).at(0).toBool());
    // markSaved makes the current, edited state the clean one, so undoing past it marks the
    // document as modified again.
    document.markSaved();
    EXPECT_FALSE(document.isModified());
    document.undoStack()->undo();
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(writeReportXml(design), original);
    // The selection survives undo, which rebuilds the design.
    EXPECT_EQ(document.selectedObjects().size(), 2);
}

// Adding a page names it Page2 and switches to it; deleting removes the current page and goes back
// to the first.
TEST_F(DesignerDocument, PagesCanBeAddedAndRemoved)
{
    ReportDesignerDocument document(design);
    document.addPage();
    ASSERT_EQ(design.pages().size(), 2u);
    EXPECT_EQ(document.currentPageIndex(), 1);
    EXPECT_EQ(design.pages().at(1)->name, QStringLiteral("Page2"));
    document.deletePage();
    EXPECT_EQ(design.pages().size(), 1u);
    EXPECT_EQ(document.currentPageIndex(), 0);
    // Adding and then deleting a page leaves the XML as it was.
    EXPECT_EQ(writeReportXml(design), original);
    // The last remaining page cannot be deleted: the count stays at 1.
    document.deletePage();
    EXPECT_EQ(design.pages().size(), 1u);
}

TEST_F(DesignerDocument, HitTestingFindsTheTopmostObjectAndTheBand)
{
    ReportDesignerDocument document(design);
    // objectRect and bandRect give the rectangles whose points the hit tests accept, so their
    // centres must hit their own object or band.
    const QRectF address = document.objectRect(*object("MemoAddress"));
    EXPECT_EQ(document.objectAt(address.center()), object("MemoAddress"));
    const QRectF data = document.bandRect(*band("Masterdata1"));
    EXPECT_EQ(document.bandAt(QPointF(5, data.center().y())), band("Masterdata1"));
    // Right of the address block in the page header lies nothing.
    const QPointF empty(mmToPx(160), mmToPx(50));
    EXPECT_EQ(document.objectAt(empty), nullptr);
    // A point with no object under it still reports the band it lies in.
    EXPECT_EQ(document.bandAt(empty), band("PageHeader1"));
}

TEST_F(DesignerDocument, PageImagePlacesObjectsOnThePaperWithTheirExpressions)
{
    // The bar code is added to the band directly rather than through the document, so it is on no
    // undo stack.
    ReportPage *page = design.pages().front().get();
    auto barcode = std::make_unique<ReportBarcode>();
    barcode->name = QStringLiteral("BarcodeOrder");
    barcode->text = QStringLiteral("[<Verkauf.\"AuftragNummer\">]");
    barcode->setBounds(designer_sample::mm(100, 20, 40, 15));
    band("PageHeader1")->addObject(std::move(barcode));
    // The image is one A4 sheet of 210 × 297 mm with the design's items laid out on it.
    const PreparedReport image = designPageImage(*page);
    ASSERT_EQ(image.pageCount(), 1);
    const PreparedPage &sheet = image.pages.first();
    EXPECT_NEAR(sheet.width, mmToPx(210), 1e-6);
    EXPECT_NEAR(sheet.height, mmToPx(297), 1e-6);
    // Finds the item whose top-left corner matches the expected position within 1e-6 px, and
    // returns nullptr when none does.
    auto itemAt = [&](const QRectF &rect) -> const PreparedItem * {
        for (const PreparedItem &item : sheet.items) {
            if (std::abs(item.rect.left() - rect.left()) < 1e-6 && std::abs(item.rect.top() - rect.top()) < 1e-6)
                return &item;
        }
        return nullptr;
    };
    // The summary's sum sits at margin + band top + object top.
    const PreparedItem *sum =
        itemAt(object("SumData")->bounds().translated(mmToPx(10), mmToPx(10) + band("ReportSummary1")->top));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->kind, PreparedItem::Kind::Text);
    // The sum is drawn as its expression's source text, not as an evaluated value.
    EXPECT_TRUE(sum->text.startsWith(QStringLiteral("[SUM(")));
    // The item holds a font key that is looked up in the image's font table.
    EXPECT_EQ(image.fonts.value(sum->font).bold, true);
    // A bar code over an expression shows a sample symbol.
    const PreparedItem *code = itemAt(design.findObject(QStringLiteral("BarcodeOrder"))
                                          ->bounds()
                                          .translated(mmToPx(10), mmToPx(10) + band("PageHeader1")->top));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->kind, PreparedItem::Kind::Barcode);
    EXPECT_GT(code->dataWidth, 0);
    // A text shows only the lines that fit into it.
    const PreparedItem *address =
        itemAt(object("MemoAddress")->bounds().translated(mmToPx(10), mmToPx(10) + band("PageHeader1")->top));
    ASSERT_NE(address, nullptr);
    // MemoAddress holds three lines in 22 mm at 11 pt, so all of them fit and the text keeps its
    // two line breaks.
    EXPECT_EQ(address->text.count(QLatin1Char('\n')), 2);
    // A justified text is spread like in the preview: every shown line but
    // a paragraph's last is marked to fill the width.
    auto *memo = static_cast<ReportText *>(object("MemoAddress"));
    const QString addressText = memo->text;
    const HAlign addressAlign = memo->hAlign;
    memo->hAlign = HAlign::Justify;
    memo->text =
        QStringLiteral("Schwarzer Tee aus Assam mit kräftigem Aroma und einer malzigen Note, dazu ein Hauch Honig");
    const PreparedReport justified = designPageImage(*page);
    const PreparedItem *spread = nullptr;
    for (const PreparedItem &item : justified.pages.first().items)
        spread = item.text.startsWith(QStringLiteral("Schwarzer")) ? &item : spread;
    ASSERT_NE(spread, nullptr);
    // The number of shown lines is the number of line breaks plus one, and paragraphEnds must
    // carry one entry per shown line.
    const qsizetype shown = spread->text.count(QLatin1Char('\n')) + 1;
    ASSERT_GE(shown, 2) << spread->text.toStdString();
    ASSERT_EQ(spread->paragraphEnds.size(), shown);
    // The first line does not end the paragraph, so its entry is the zero character.
    EXPECT_EQ(spread->paragraphEnds.at(0), '\0');
    // Put the address text and alignment back, so the next image shows the sample's own block.
    memo->text = addressText;
    memo->hAlign = addressAlign;
    // At 5 mm the block has room only for its first line.
    object("MemoAddress")->height = mmToPx(5);
    const PreparedReport shorter = designPageImage(*page);
    bool oneLine = false;
    for (const PreparedItem &item : shorter.pages.first().items)
        oneLine = oneLine || item.text == QStringLiteral("[<Verkauf.\"Name\">]");
    EXPECT_TRUE(oneLine);
    // Bands below the paper make the design page taller.
    band("PageFooter1")->top = mmToPx(400);
    // The footer at 400 mm is 8 mm tall, so the sheet grows to 10 + 400 + 8 + 10 mm, adding 10 mm
    // above and below.
    EXPECT_NEAR(designPageImage(*page).pages.first().height, mmToPx(10 + 400 + 8 + 10), 1e-6);
}
