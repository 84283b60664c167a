/*
 * Tests the report designer window on an invoice template built by designer_sample, saved to a
 * temporary file and loaded back so each test starts from a file-backed report whose bytes are
 * kept in original. Tests drive the canvas with synthesized keys and mouse events, trigger the
 * save actions, change property editors and tree items, then check bounds, selection, the undo
 * stack and files on disk. Several tests undo every step and compare writeReportXml with original,
 * which holds only while a saved file and writeReportXml give the same bytes.
 * ReportDesignerOptions (save callbacks, dialog hook, restrictions, resources) chooses which
 * designer behaviour each test reaches.
 */
#include "designer_sample.h"
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/Report.h"
#include "reports/ReportResources.h"
#include "reports/ReportXml.h"
#include "reports/ui/ReportDesigner.h"
#include "reports/ui/ReportDesignerCanvas.h"
#include "reports/ui/ReportDesignerDocument.h"
#include "reports/ui/ReportDesignerProperties.h"
#include "reports/ui/ReportDesignerTextDialog.h"
#include "reports/ui/ReportDesignerTree.h"
#include "reports/ui/ReportDesignerWindow.h"
#include "reports/ui/ReportPreviewControl.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <gtest/gtest.h>

using ReportUnits::mmToPx;
using ReportUnits::pxToMm;

namespace {
// Fixture giving every test a fresh invoice report that was loaded from its own template file,
// plus that file's bytes for later comparison.
class DesignerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The design is built in memory, written, then read back, so the report carries the file
        // name and the design exactly as the loader produces it.
        designer_sample::buildInvoice(report.design());
        templatePath = folder.filePath(QStringLiteral("RECHNUNG.FR3"));
        ASSERT_TRUE(report.saveToFile(templatePath));
        ASSERT_TRUE(report.loadFromFile(templatePath));
        // Read after saving, so it is the reference for both untouched-file checks and
        // writeReportXml comparisons.
        original = readFile(templatePath);
    }
    // An unreadable file yields an empty array, so a comparison with original fails instead of the
    // test crashing.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // findObject returns null for an unknown name and callers dereference the result, so only
    // names from the invoice sample may be passed.
    ReportObject *object(const char *name) { return report.design().findObject(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    QString templatePath;
    QByteArray original;
    Report report;
};
} // namespace

// Arrow keys move by the grid and Shift resizes by it; with Control the step is 0.1 mm whatever
// the grid, as the Ctrl+Left case on a 5 mm grid shows.
TEST_F(DesignerWindow, ArrowKeysMoveAndShiftArrowKeysResizeByTheGridStep)
{
    ReportDesignerWindow window(report, {});
    ReportDesignerCanvas *canvas = window.canvas();
    window.document().selectObjects({QStringLiteral("MemoAddress")});
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double gridMm;
        // Expected change of left, top, width and height after one key press.
        double dx, dy, dw, dh; // millimetres
    };
    // For example, Shift+Down on a 5 mm grid grows the height by 5 mm and leaves the position
    // alone, while Shift+Ctrl+Up shrinks it by 0.1 mm.
    const Case cases[] = {{Qt::Key_Down, Qt::NoModifier, 1, 0, 1, 0, 0},
                          {Qt::Key_Up, Qt::NoModifier, 1, 0, -1, 0, 0},
                          {Qt::Key_Right, Qt::NoModifier, 2.5, 2.5, 0, 0, 0},
                          {Qt::Key_Left, Qt::ControlModifier, 5, -0.1, 0, 0, 0},
                          {Qt::Key_Right, Qt::ShiftModifier, 1, 0, 0, 1, 0},
                          {Qt::Key_Down, Qt::ShiftModifier, 5, 0, 0, 0, 5},
                          {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, 1, 0, 0, 0, -0.1}};
    for (const Case &c : cases) {
        // Changed before each press, so every case sees its own grid.
        window.document().gridMm = c.gridMm;
        const QRectF before = object("MemoAddress")->bounds();
        QTest::keyClick(canvas, c.key, c.modifiers);
        const QRectF after = object("MemoAddress")->bounds();
        // Differences are converted from pixels to millimetres before comparing, so the expected
        // values stay in millimetres.
        EXPECT_NEAR(pxToMm(after.left() - before.left()), c.dx, 1e-9) << c.key;
        EXPECT_NEAR(pxToMm(after.top() - before.top()), c.dy, 1e-9) << c.key;
        EXPECT_NEAR(pxToMm(after.width() - before.width()), c.dw, 1e-9) << c.key;
        EXPECT_NEAR(pxToMm(after.height() - before.height()), c.dh, 1e-9) << c.key;
    }
    // Each key press left an undo entry; undoing them all must restore the template byte for byte.
    while (window.document().undoStack()->canUndo())
        window.document().undoStack()->undo();
    EXPECT_EQ(writeReportXml(report.design()), original);
}

// A drag of 5.2 mm on the 1 mm grid lands on 5 mm and is recorded as one undo command.
TEST_F(DesignerWindow, MouseDragMovesOnTheGridAsOneStep)
{
    ReportDesignerWindow window(report, {});
    window.resize(1400, 900);
    // The window must be shown and exposed so canvas geometry, page origin and zoom have real
    // values for the mouse positions.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ReportDesignerCanvas *canvas = window.canvas();
    ReportDesignerDocument &document = window.document();
    const QRectF before = object("MemoTitle")->bounds();
    const QRectF onPage = document.objectRect(*object("MemoTitle"));
    // Page pixels map to canvas coordinates as pageOrigin plus position times zoom; the press hits
    // the middle of the title.
    const QPoint start = (canvas->pageOrigin() + onPage.center() * canvas->zoom()).toPoint();
    const QPoint end = start + QPoint(0, qRound(mmToPx(5.2) * canvas->zoom()));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
    // The move is built by hand so the event carries the held left button in its button state.
    QMouseEvent move(QEvent::MouseMove, end, canvas->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(document.selectedObjectNames(), QStringList{QStringLiteral("MemoTitle")});
    // The title sat on whole millimetres and moves 5 mm on the 1 mm grid.
    EXPECT_NEAR(pxToMm(object("MemoTitle")->top - before.top()), 5, 1e-9);
    EXPECT_EQ(object("MemoTitle")->left, before.left());
    // Press, move and release together produce a single entry, so one undo restores the old
    // bounds.
    EXPECT_EQ(document.undoStack()->count(), 1);
    document.undoStack()->undo();
    EXPECT_EQ(object("MemoTitle")->bounds(), before);
}

TEST_F(DesignerWindow, ClicksSelectToggleRubberBandAndInsert)
{
    ReportDesignerWindow window(report, {});
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ReportDesignerCanvas *canvas = window.canvas();
    ReportDesignerDocument &document = window.document();
    // Converts a point in page pixels to a canvas widget point.
    auto at = [&](const QPointF &pagePx) { return (canvas->pageOrigin() + pagePx * canvas->zoom()).toPoint(); };
    auto centre = [&](const char *name) { return at(document.objectRect(*object(name)).center()); };

    // A plain click selects only the object under the cursor; Control adds an object and Control
    // on a selected one removes it.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, centre("MemoData"));
    EXPECT_EQ(document.selectedObjectNames(), QStringList{QStringLiteral("MemoData")});
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, centre("MemoData3"));
    EXPECT_EQ(document.selectedObjectNames(), (QStringList{QStringLiteral("MemoData"), QStringLiteral("MemoData3")}));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, centre("MemoData"));
    EXPECT_EQ(document.selectedObjectNames(), QStringList{QStringLiteral("MemoData3")});

    // A rubber band over the column headings takes all five.
    const QRectF headings = document.bandRect(*report.design().findBand(QStringLiteral("ColumnHeader1")));
    // The band starts 20 px left of the column headings and ends 2 px past their right edge but
    // inside their top and bottom, so only objects of that band are enclosed.
    const QPoint from = at(headings.topLeft() + QPointF(-20, 1));
    const QPoint to = at(headings.bottomRight() + QPointF(2, -2));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(document.selectedObjects().size(), 5);
    for (ReportObject *selected : document.selectedObjects())
        EXPECT_EQ(selected->band()->name, QStringLiteral("ColumnHeader1"));

    // Inserting: the next click on a band places a bar code there, on the grid.
    const QRectF summary = document.bandRect(*report.design().findBand(QStringLiteral("ReportSummary1")));
    // In insert mode the next left click creates the object where it lands instead of selecting.
    canvas->startInsert(ReportObject::Kind::Barcode);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier,
                      at(summary.topLeft() + QPointF(mmToPx(10.3), mmToPx(3.2))));
    ASSERT_EQ(document.selectedObjects().size(), 1);
    ReportObject *added = document.selectedObjects().first();
    EXPECT_EQ(added->kind(), ReportObject::Kind::Barcode);
    EXPECT_EQ(added->band()->name, QStringLiteral("ReportSummary1"));
    EXPECT_NEAR(pxToMm(added->left), 10, 0.5);
    EXPECT_NEAR(pxToMm(added->top), std::round(pxToMm(added->top)), 1e-9);
    // The comparison relies on the insertion being the only undo entry left by this test's clicks.
    window.document().undoStack()->undo();
    EXPECT_EQ(writeReportXml(report.design()), original);
}

// With onSaveReport set, both save actions call it, passing false for a plain save and true for
// Save As, and its return value decides success.
TEST_F(DesignerWindow, PlainSaveAndSaveAsCallTheSaveEventWithTheNewNameFlag)
{
    QList<bool> calls;
    bool answer = true;
    ReportDesignerOptions options;
    options.onSaveReport = [&](Report &saved, bool saveAs) {
        EXPECT_EQ(&saved, &report);
        calls << saveAs;
        // Changed below, so the same callback first accepts and later refuses.
        return answer;
    };
    ReportDesignerWindow window(report, options);
    ASSERT_TRUE(window.saveAction()->isVisible());
    window.document().selectObjects({QStringLiteral("MemoAddress")});
    // A real change, so the document is modified before saving.
    window.document().moveSelection(0, 5);
    window.saveAction()->trigger();
    window.saveAsAction()->trigger();
    EXPECT_EQ(calls, (QList<bool>{false, true}));
    EXPECT_TRUE(window.wasSaved());
    // An accepted save clears the modified flag and wasSaved reports it.
    EXPECT_FALSE(window.document().isModified());
    // The event saves, not the designer: the file is as it was.
    EXPECT_EQ(readFile(templatePath), original);

    // A refusing callback makes save fail and the document stays modified.
    answer = false;
    window.document().moveSelection(0, 1);
    EXPECT_FALSE(window.save(false));
    EXPECT_TRUE(window.document().isModified());
}

// Without onSaveReport, a plain save writes to the report's own file and never opens the save
// dialog.
TEST_F(DesignerWindow, WithoutSaveEventPlainSaveWritesTheTemplateFile)
{
    QStringList dialogs;
    ReportDesignerOptions options;
    options.onSaveDialog = [&](const QString &suggested) {
        dialogs << suggested;
        return QString();
    };
    ReportDesignerWindow window(report, options);
    window.document().selectObjects({QStringLiteral("MemoAddress")});
    window.document().moveSelection(0, 5);
    ASSERT_TRUE(window.save(false));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(report.fileName(), templatePath);

    // The template loads back identical apart from the edit.
    ReportTemplate expected;
    designer_sample::buildInvoice(expected);
    expected.findObject(QStringLiteral("MemoAddress"))->top += mmToPx(5);
    ReportTemplate loaded;
    ASSERT_TRUE(loadReportFile(templatePath, &loaded));
    EXPECT_EQ(writeReportXml(loaded), writeReportXml(expected));
    // Also proves the file really changed on disk.
    EXPECT_NE(writeReportXml(loaded), original);
}

// Save As asks onSaveDialog with the save folder plus the report's file name; an empty answer
// cancels.
TEST_F(DesignerWindow, SaveAsAsksForAFileInTheSaveFolder)
{
    QTemporaryDir saveFolder;
    ASSERT_TRUE(saveFolder.isValid());
    QStringList suggestions;
    QString chosen;
    ReportDesignerOptions options;
    options.saveFolder = saveFolder.path();
    options.onSaveDialog = [&](const QString &suggested) {
        suggestions << suggested;
        return chosen;
    };
    ReportDesignerWindow window(report, options);
    window.document().selectObjects({QStringLiteral("SumData")});
    window.document().moveSelection(1, 0);

    // Cancelled: nothing written, still modified.
    EXPECT_FALSE(window.save(true));
    ASSERT_EQ(suggestions.size(), 1);
    // The suggestion keeps the template's file name but places it in saveFolder.
    EXPECT_EQ(suggestions.first(), QDir(saveFolder.path()).filePath(QStringLiteral("RECHNUNG.FR3")));
    EXPECT_TRUE(window.document().isModified());
    EXPECT_FALSE(window.wasSaved());

    // Chosen without an extension; the written file gets ".FR3" appended and becomes the report's
    // file name.
    chosen = QDir(saveFolder.path()).filePath(QStringLiteral("RECHNUNG2"));
    ASSERT_TRUE(window.save(true));
    const QString written = chosen + QStringLiteral(".FR3");
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(report.fileName(), written);
    // Save As leaves the original template file untouched.
    EXPECT_EQ(readFile(templatePath), original);
    ReportTemplate loaded;
    ASSERT_TRUE(loadReportFile(written, &loaded));
    EXPECT_NEAR(pxToMm(loaded.findObject(QStringLiteral("SumData"))->left -
                       report.design().findObject(QStringLiteral("SumData"))->left),
                0, 1e-6);
    EXPECT_FALSE(window.document().isModified());
}

// Saving is available only when saveEnabled is set and restrictSave is not; restrictLoad hides
// Open and restrictPageOptions disables page setup and the page margin editor.
TEST_F(DesignerWindow, RestrictionsHideSavingAndLoadingAndLockThePageSetUp)
{
    struct Case {
        bool saveEnabled;
        bool restrictSave;
        bool restrictLoad;
        bool restrictPage;
    };
    // First case: saving disabled outright; second: saving restricted; third: loading and page
    // options restricted; fourth: nothing restricted.
    const Case cases[] = {{false, false, false, false},
                          {true, true, false, false},
                          {true, false, true, true},
                          {true, false, false, false}};
    for (const Case &c : cases) {
        bool called = false;
        ReportDesignerOptions options;
        options.saveEnabled = c.saveEnabled;
        options.restrictSave = c.restrictSave;
        options.restrictLoad = c.restrictLoad;
        options.restrictPageOptions = c.restrictPage;
        // Records whether any save path reached the callback.
        options.onSaveReport = [&](Report &, bool) { return called = true; };
        ReportDesignerWindow window(report, options);
        const bool saving = c.saveEnabled && !c.restrictSave;
        EXPECT_EQ(window.saveAction()->isVisible(), saving);
        EXPECT_EQ(window.saveAsAction()->isVisible(), saving);
        EXPECT_EQ(window.openAction()->isVisible(), !c.restrictLoad);
        EXPECT_EQ(window.pageSetupAction()->isEnabled(), !c.restrictPage);
        // With nothing selected the properties panel shows the page, where the MarginLeft editor
        // lives.
        window.document().clearSelection();
        auto *margin = qobject_cast<QDoubleSpinBox *>(window.properties()->editor(QStringLiteral("MarginLeft")));
        ASSERT_NE(margin, nullptr);
        EXPECT_EQ(margin->isEnabled(), !c.restrictPage);
        window.document().selectObjects({QStringLiteral("MemoAddress")});
        window.document().moveSelection(0, 1);
        // The action is triggered even when hidden; the test expects the callback to be reached
        // after this and save(false) only when saving is available.
        window.saveAction()->trigger();
        EXPECT_EQ(window.save(false), saving);
        EXPECT_EQ(called, saving);
    }
}

// Closing through reject asks only when there are unsaved changes: Cancel keeps the window open,
// No closes without saving, Yes saves with a plain save then closes.
TEST_F(DesignerWindow, ClosingWithUnsavedChangesAsks)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool staysOpen;
        bool saves;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, true, false}, {QMessageBox::No, false, false}, {QMessageBox::Yes, false, true}};
    for (const Case &c : cases) {
        int asked = 0;
        int saves = 0;
        ReportDesignerOptions options;
        options.onSaveReport = [&](Report &, bool saveAs) {
            EXPECT_FALSE(saveAs);
            ++saves;
            return true;
        };
        ReportDesignerWindow window(report, options);
        // Replaces the question to the user, so the test counts the questions and supplies the
        // answer.
        window.askSaveChanges = [&] {
            ++asked;
            return c.answer;
        };
        window.show();
        // Unchanged document: closes without asking.
        window.reject();
        EXPECT_EQ(asked, 0) << "unchanged";
        EXPECT_FALSE(window.isVisible());
        window.show();
        window.document().selectObjects({QStringLiteral("MemoAddress")});
        window.document().moveSelection(0, 1);
        window.reject();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(window.isVisible(), c.staysOpen);
        // Only the Yes answer reaches onSaveReport, once.
        EXPECT_EQ(saves, c.saves ? 1 : 0);
    }
    // With saving hidden there is nothing to ask.
    ReportDesignerOptions hidden;
    // With saving disabled a modified document is closed without a question.
    hidden.saveEnabled = false;
    ReportDesignerWindow window(report, hidden);
    int asked = 0;
    window.askSaveChanges = [&] {
        ++asked;
        return QMessageBox::Cancel;
    };
    window.show();
    window.document().selectObjects({QStringLiteral("MemoAddress")});
    window.document().moveSelection(0, 1);
    window.reject();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(window.isVisible());
}

// Switching to the preview tab prepares the report from the design as currently edited, not as
// stored in the file.
TEST_F(DesignerWindow, PreviewPreparesTheDesignAsEdited)
{
    auto lines = designer_sample::invoiceLines();
    auto customer = designer_sample::invoiceCustomer();
    // The data sets must be added to the report for the invoice to prepare a page.
    report.addDataSet(lines.get());
    report.addDataSet(customer.get());
    ReportDesignerWindow window(report, {});
    window.document().selectObjects({QStringLiteral("MemoTitle")});
    // The lambda casts to ReportText, so it is applied only where the selection is a text object
    // such as MemoTitle.
    window.document().editSelectedObjects(QStringLiteral("Inhalt"), [](ReportObject &object) {
        static_cast<ReportText &>(object).text = QStringLiteral("Rechnung Nr. 4711");
    });
    // Tab index 1 is the preview; selecting it triggers preparation.
    window.tabs()->setCurrentIndex(1);
    ASSERT_EQ(window.previewControl()->pageCount(), 1);
    bool found = false;
    // Searches the first prepared page for an item carrying the edited text.
    for (const PreparedItem &item : report.preparedPages().pages.first().items)
        found = found || item.text == QStringLiteral("Rechnung Nr. 4711");
    EXPECT_TRUE(found);
}

// Selecting in the document selects the matching tree item and loads the properties panel; editor
// changes write back to the object as undoable edits.
TEST_F(DesignerWindow, TreeAndPropertiesFollowTheSelection)
{
    ReportDesignerWindow window(report, {});
    window.document().selectObjects({QStringLiteral("SumData")});
    const QList<QTreeWidgetItem *> selected = window.tree()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->text(0), QStringLiteral("SumData"));
    auto *size = qobject_cast<QDoubleSpinBox *>(window.properties()->editor(QStringLiteral("FontSize")));
    ASSERT_NE(size, nullptr);
    // The sample's SumData uses an 11 pt font.
    EXPECT_DOUBLE_EQ(size->value(), 11);
    size->setValue(14);
    EXPECT_EQ(static_cast<ReportText *>(object("SumData"))->font.size, 14);
    auto *top = qobject_cast<QDoubleSpinBox *>(window.properties()->editor(QStringLiteral("Top")));
    ASSERT_NE(top, nullptr);
    // The Top editor works in millimetres; 5 more gives 7 mm, so SumData started 2 mm from its
    // band top.
    top->setValue(top->value() + 5);
    EXPECT_NEAR(pxToMm(object("SumData")->top), 7, 1e-6);
    // One undo entry per editor change: font size and top.
    EXPECT_EQ(window.document().undoStack()->count(), 2);

    // Choosing a band in the tree selects it.
    window.tree()->clearSelection();
    window.tree()->findItems(QStringLiteral("Masterdata1"), Qt::MatchRecursive).first()->setSelected(true);
    // Checked after processing events, so it also holds if the tree passes its selection on
    // through queued work.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.document().selectedBandName(), QStringLiteral("Masterdata1"));
}

// Rename is refused when the new name belongs to another object or a band or is blank, leaving the
// old name; a free name is accepted.
TEST_F(DesignerWindow, RenamesStayUniqueAndThePagePanelSetsThePaper)
{
    ReportDesignerWindow window(report, {});
    ReportDesignerDocument &document = window.document();
    document.selectObjects({QStringLiteral("MemoTitle")});
    auto *name = qobject_cast<QLineEdit *>(window.properties()->editor(QStringLiteral("Name")));
    ASSERT_NE(name, nullptr);
    struct Case {
        QString typed;
        QString expected;
    };
    const Case cases[] = {{QStringLiteral("SumData"), QStringLiteral("MemoTitle")},
                          {QStringLiteral("Masterdata1"), QStringLiteral("MemoTitle")},
                          {QStringLiteral("  "), QStringLiteral("MemoTitle")},
                          {QStringLiteral("MemoInvoiceTitle"), QStringLiteral("MemoInvoiceTitle")}};
    for (const Case &c : cases) {
        // Looked up again each round, so the check does not depend on the panel keeping the same
        // widget across a rename.
        name = qobject_cast<QLineEdit *>(window.properties()->editor(QStringLiteral("Name")));
        ASSERT_NE(name, nullptr);
        name->setText(c.typed);
        // Emitted by hand as the commit that a real Enter or focus loss would send.
        emit name->editingFinished();
        QCoreApplication::processEvents();
        EXPECT_EQ(document.selectedObjectNames(), QStringList{c.expected}) << c.typed.toStdString();
        EXPECT_NE(report.design().findObject(c.expected), nullptr);
    }
    // After the last case the object exists only under its new name.
    EXPECT_EQ(report.design().findObject(QStringLiteral("MemoTitle")), nullptr);
    // Enter in a field presses no button of the window (which would open a dialog).
    for (QPushButton *button : window.properties()->findChildren<QPushButton *>())
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();

    // Nothing selected: the page. A5 keeps the landscape orientation.
    document.clearSelection();
    ReportPage *page = report.design().pages().front().get();
    // Set directly on the page, not through the undo stack.
    page->setOrientation(ReportPage::Orientation::Landscape);
    auto *paper = qobject_cast<QComboBox *>(window.properties()->editor(QStringLiteral("PaperSize")));
    ASSERT_NE(paper, nullptr);
    const int a5 = paper->findText(QStringLiteral("A5"));
    ASSERT_GE(a5, 0);
    paper->setCurrentIndex(a5);
    // Emitted by hand because setCurrentIndex alone does not emit activated, the signal the panel
    // reacts to.
    emit paper->activated(a5);
    // A5 in landscape: the long side, 210 mm, becomes the width and 148 mm the height.
    EXPECT_DOUBLE_EQ(page->paperWidth(), 210);
    EXPECT_DOUBLE_EQ(page->paperHeight(), 148);
    EXPECT_EQ(page->orientation(), ReportPage::Orientation::Landscape);
    document.undoStack()->undo();
    // One undo restores the paper from before, 297 mm wide in landscape.
    EXPECT_DOUBLE_EQ(report.design().pages().front()->paperWidth(), 297);
}

// designReport runs the window modally and returns whether a save succeeded, and writes through
// its last argument whether the design is left modified.
TEST_F(DesignerWindow, DesignReportIsModalAndTellsWhetherItSaved)
{
    struct Case {
        bool saveEnabled;
        bool saveBeforeClosing;
        bool saved;
        bool modified;
    };
    // First case saves before closing; second has saving disabled, so nothing is saved and the
    // edit stays unsaved.
    const Case cases[] = {{true, true, true, false}, {false, false, false, true}};
    for (const Case &c : cases) {
        int saves = 0;
        ReportDesignerOptions options;
        options.saveEnabled = c.saveEnabled;
        options.onSaveReport = [&](Report &, bool) { return ++saves > 0; };
        bool ran = false;
        // A zero timer fires inside the modal event loop, where the window is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<ReportDesignerWindow *>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            ran = true;
            window->document().selectObjects({QStringLiteral("MemoAddress")});
            window->document().moveSelection(0, 5);
            if (c.saveBeforeClosing)
                window->saveAction()->trigger();
            // Closing ends the modal loop and lets designReport return.
            window->reject();
        });
        // Starts at the opposite of the expected value, proving designReport wrote it.
        bool modified = !c.modified;
        EXPECT_EQ(designReport(report, options, nullptr, &modified), c.saved);
        EXPECT_TRUE(ran);
        EXPECT_EQ(modified, c.modified);
        EXPECT_EQ(saves, c.saveBeforeClosing ? 1 : 0);
    }
}

// A caption found in the given resources replaces the built-in text; captions not in them keep the
// built-in German texts.
TEST_F(DesignerWindow, CaptionsComeFromTheLanguageResources)
{
    ReportResources resources;
    resources.setText(QStringLiteral("Save"), QStringLiteral("Sichern"));
    ReportDesignerOptions options;
    options.resources = &resources;
    ReportDesignerWindow translated(report, options);
    EXPECT_EQ(translated.saveAction()->text(), QStringLiteral("Sichern"));
    EXPECT_EQ(translated.saveAsAction()->text(), QStringLiteral("Speichern unter..."));
    ReportDesignerWindow plain(report, {});
    EXPECT_EQ(plain.saveAction()->text(), QStringLiteral("Speichern"));
    EXPECT_TRUE(plain.windowTitle().startsWith(QStringLiteral("Berichtsdesigner")));
    // The title also names the report's template file.
    EXPECT_TRUE(plain.windowTitle().contains(QStringLiteral("RECHNUNG.FR3")));
}

// The text dialog lists data set fields, variables and built-in items in one tree and turns each
// into the expression inserted on double-click.
TEST(DesignerTextDialog, FieldsAndVariablesInsertTheirExpressions)
{
    ReportText text;
    text.name = QStringLiteral("MemoOrder");
    text.text = QStringLiteral("Bestellung ");
    ReportDesignerTextDialog dialog(text, {{QStringLiteral("Verkauf"), {QStringLiteral("AuftragNummer")}}},
                                    {QStringLiteral(" Firma"), QStringLiteral("FirmaName")}, nullptr);
    QTreeWidget *tree = dialog.fieldTree();
    const QList<QTreeWidgetItem *> field = tree->findItems(QStringLiteral("AuftragNummer"), Qt::MatchRecursive);
    const QList<QTreeWidgetItem *> variable = tree->findItems(QStringLiteral("FirmaName"), Qt::MatchRecursive);
    const QList<QTreeWidgetItem *> page = tree->findItems(QStringLiteral("Seite (Page#)"), Qt::MatchRecursive);
    ASSERT_EQ(field.size(), 1);
    ASSERT_EQ(variable.size(), 1);
    ASSERT_EQ(page.size(), 1);
    // Built-in items give a plain bracket expression, fields name the data set and quoted field,
    // variables just the name in angle brackets.
    EXPECT_EQ(ReportDesignerTextDialog::expressionFor(page.first()), QStringLiteral("[Page#]"));
    EXPECT_EQ(ReportDesignerTextDialog::expressionFor(field.first()), QStringLiteral("[<Verkauf.\"AuftragNummer\">]"));
    EXPECT_EQ(ReportDesignerTextDialog::expressionFor(variable.first()), QStringLiteral("[<FirmaName>]"));
    EXPECT_EQ(variable.first()->parent()->text(0), QStringLiteral("Firma"));
    // Double-click inserts at the editor cursor, so it is moved to the end to append after the
    // existing text.
    dialog.contentEditor()->moveCursor(QTextCursor::End);
    emit tree->itemDoubleClicked(field.first(), 0);
    ReportText edited;
    // Applied to a fresh object, so the assertion sees only what the dialog holds.
    dialog.applyTo(edited);
    EXPECT_EQ(edited.text, QStringLiteral("Bestellung [<Verkauf.\"AuftragNummer\">]"));
}
