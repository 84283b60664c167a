// The order mask on the demo data: a new order's number and VAT rates, the
// invoice recipient with a different delivery address and with a blocked
// customer, the status box and its history, hiding the paid orders, the
// commands it answers and the line mask beside it.
#include "DomainUiTestSupport.h"

#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/ui/Kalvo_LAAuftragPosFrame.h"
#include "domain/ui/Kalvo_LAVerkaufFrame.h"
#include "domain/ui/Kalvo_LagerViewFrame.h"
#include "ui/Zeb_DB_MaskEditMainFrame.h"
#include "ui/Zeb_DB_MaskInputFormUnit.h"
#include "ui/Zeb_InputDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

namespace {

// The scripted user where no window may wait: inputs are answered by the
// input hook, boxes are recorded by the scripted user.
class UnattendedUser final : public TUserInterface {
public:
    // Keeps a reference to the scripted user, which must outlive this object.
    explicit UnattendedUser(ScriptedUser &user) : user_(user) {}
    bool NeverBlocks() const override { return true; }
    void Beep() override {}
    // Only message boxes go on to the scripted user, so its counts and queued answers still apply.
    MsgButton ShowBox(BoxKind kind, const QString &text, const QList<MsgButton> &buttons, QObject *owner) override
    {
        return user_.ShowBox(kind, text, buttons, owner);
    }
    // Password, date and list requests are declined at once, so no window opens.
    bool AskPassword(QObject *, const QString &, const QString &, const QString &) override { return false; }
    void ShowProgress(const QString &, int, const QString &, int, const QString &, const QString &, bool) override {}
    bool UpdateProgress(int, const QString &, int) override { return true; }
    void CloseProgress() override {}
    bool PickDate(QObject *, QDate &, const QString &, const QDate &) override { return false; }
    int ChooseFromList(QObject *, QStringList &, int, bool, const QString &, TColor, QString &,
                       const QString &) override
    {
        return -1;
    }

private:
    ScriptedUser &user_;
};

// Answers under a name, recording the commands it gets.
class CountingHandler : public TAbstractHandler {
public:
    // Records "command parameters" for each command, always reports it handled and leaves the
    // answer untouched.
    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        received << command + QLatin1Char(' ') + parameters;
        return true;
    }
    QStringList received;
};

class VerkaufFrameTest : public DemoWindowTest {
protected:
    void SetUp() override
    {
        // The base setup runs first; when it skipped or failed, nothing more is prepared.
        DemoWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The order table's settings as installed: its data links fill the address blocks.
        FreeTableSettings();
        const QString settings = TableSettingsDir() + QStringLiteral("Verkauf.INI");
        QFile::remove(settings);
        ASSERT_TRUE(QFile::copy(QDir(DemoFolder()).filePath(QStringLiteral("../DATASETTINGS/Verkauf.INI")), settings));
        // The helper is created after the table settings are in place.
        helper = std::make_unique<TETVerkauf>();
    }
    void TearDown() override
    {
        frame.reset();
        helper.reset();
        DemoWindowTest::TearDown();
    }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a failed Open is recorded and the frame is still returned.
    TKalvo_LAVerkaufFrame *open()
    {
        frame = std::make_unique<TKalvo_LAVerkaufFrame>();
        EXPECT_TRUE(frame->Open(*dbm, QStringLiteral("Verkauf")));
        frame->resize(1400, 900);
        frame->show();
        return frame.get();
    }
    DbDataSet *orders() const { return frame->DataTable(); }
    // Reads the named field of the orders' current record as text.
    QString field(const QString &name) const { return orders()->findField(name)->asString(); }
    // Imitates typing into a field's edit and leaving it: set the text, mark it modified, then let
    // the frame handle the field exit.
    void type(const QString &fieldName, const QString &text)
    {
        auto *edit = frame->findChild<QLineEdit *>(QStringLiteral("DBEdit_") + fieldName);
        ASSERT_NE(edit, nullptr) << fieldName.toStdString();
        edit->setText(text);
        edit->setModified(true);
        frame->FieldExitChanged(edit);
    }
    bool locateStatus(const QString &status)
    {
        return orders()->locate({QStringLiteral("RepStatus")}, {status}, false);
    }
    // Counts the status-history rows of one order; the order number is pasted into the SQL.
    qint64 history(const QString &order)
    {
        return scalar(
                   QStringLiteral("SELECT COUNT(*) FROM \"Verkauf-Status\" WHERE \"AuftragNummer\" = '%1'").arg(order))
            .toLongLong();
    }
    QString customer(const QString &name)
    {
        return scalar(QStringLiteral("SELECT \"KundenNummer\" FROM \"Adressen\" WHERE \"Name\" = '%1'").arg(name))
            .toString();
    }
    // The lower tab in front is the one of the line's article.
    bool articleTabShown() const
    {
        // The article tab is the scroll area whose widget is the frame's article view.
        auto *page = qobject_cast<QScrollArea *>(frame->PageControl_B->currentWidget());
        return page && page->widget() == frame->ArticleView;
    }
    // Moves the focus as a click would; false when the window cannot take it.
    bool focus(QWidget *target)
    {
        // The window is activated first, and events are processed so the focus change is delivered
        // before it is checked.
        frame->activateWindow();
        target->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == target;
    }
    void ctrlEnter(QWidget *target)
    {
        // The key press is delivered synchronously to the target.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(target, &press);
    }

    std::unique_ptr<TETVerkauf> helper;
    std::unique_ptr<TKalvo_LAVerkaufFrame> frame;
};

TEST_P(VerkaufFrameTest, ANewOrderTakesTheNextNumberAndTheVatRatesOfTheMasterData)
{
    open();
    // The next order number is read from the master data before ADD uses it.
    const QString next =
        scalar(QStringLiteral("SELECT \"Wert\" FROM \"Stammdaten\" WHERE \"Schluessel\" = 'VerkaufAuftragNr'"))
            .toString();
    ASSERT_FALSE(next.isEmpty());
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    ASSERT_EQ(orders()->state(), DbDataSetState::Insert);
    EXPECT_EQ(field(QStringLiteral("AuftragNummer")), next);
    EXPECT_EQ(field(QStringLiteral("BelegArt")), QStringLiteral("VK"));
    // The demo master data's two VAT rates.
    EXPECT_DOUBLE_EQ(orders()->findField(QStringLiteral("MwstSatz"))->asFloat(), 2.6);
    EXPECT_DOUBLE_EQ(orders()->findField(QStringLiteral("MwstSatz2"))->asFloat(), 8.1);
    EXPECT_EQ(frame->PageControl_A->tabText(frame->PageControl_A->currentIndex()), QStringLiteral("Auftrag"));
    // The next order takes the number after it.
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    // After storing, a second ADD takes a higher number, compared as integers.
    EXPECT_NE(field(QStringLiteral("AuftragNummer")), next);
    EXPECT_GT(field(QStringLiteral("AuftragNummer")).toLongLong(), next.toLongLong());
}

TEST_P(VerkaufFrameTest, ACustomerFillsTheInvoiceAndDeliveryBlocksAndABlockedOneClearsThem)
{
    open();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    // Zürich's customer is delivered to the address in Thun.
    const QString zuerich =
        scalar(QStringLiteral("SELECT \"KundenNummer\" FROM \"Adressen\" WHERE \"LiefKundenNummer\" > ''")).toString();
    // The place of that delivery customer's address.
    const QString thunOrt =
        scalar(QStringLiteral("SELECT \"Ort\" FROM \"Adressen\" WHERE \"KundenNummer\" = "
                              "(SELECT \"LiefKundenNummer\" FROM \"Adressen\" WHERE \"KundenNummer\" = '%1')")
                   .arg(zuerich))
            .toString();
    const QString zuerichOrt =
        scalar(QStringLiteral("SELECT \"Ort\" FROM \"Adressen\" WHERE \"KundenNummer\" = '%1'").arg(zuerich))
            .toString();
    ASSERT_FALSE(thunOrt.isEmpty());
    type(QStringLiteral("KundenNummer"), zuerich);
    EXPECT_EQ(field(QStringLiteral("RechnungOrt")), zuerichOrt);
    // Message 20025 is not shown for a customer who may be delivered.
    EXPECT_EQ(user.count(20025), 0) << user.all().toStdString();
    // Stored without a delivery name, the order takes the customer's delivery address.
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    EXPECT_EQ(field(QStringLiteral("RechnungOrt")), zuerichOrt);
    EXPECT_EQ(field(QStringLiteral("LieferOrt")), thunOrt);
    EXPECT_NE(thunOrt, zuerichOrt);
    // EDIT takes the stored order back into edit mode.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("EDIT")));
    ASSERT_TRUE(orders()->isEditing());

    // Caduff may not be delivered: the blocks are emptied with 20025.
    const QString blocked = customer(QStringLiteral("Caduff"));
    ASSERT_FALSE(blocked.isEmpty());
    // The blocked customer raises 20025 once and empties the customer number too, not just the
    // address blocks.
    type(QStringLiteral("KundenNummer"), blocked);
    EXPECT_EQ(user.count(20025), 1) << user.all().toStdString();
    for (const char *name : {"KundenNummer", "RechnungName", "LieferName", "LieferOrt"})
        EXPECT_EQ(field(QString::fromLatin1(name)), QString()) << name;
}

TEST_P(VerkaufFrameTest, AnUnknownCustomerNumberAsksToCreateTheAddress)
{
    open();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    // The answer is queued before typing, so the question is declined at once.
    user.answers.push_back(MsgButton::No);
    type(QStringLiteral("KundenNummer"), QStringLiteral("99999"));
    // Message 10150 is asked once, and its recorded text carries the table and the typed value.
    EXPECT_EQ(user.count(10150), 1) << user.all().toStdString();
    EXPECT_TRUE(user.all().contains(QStringLiteral("Adressen;99999"))) << user.all().toStdString();
    // Declining leaves the invoice block empty.
    EXPECT_EQ(field(QStringLiteral("RechnungName")), QString());
    // A known number asks nothing.
    type(QStringLiteral("KundenNummer"), customer(QStringLiteral("Teestube Aare GmbH")));
    // Still one 10150, so a known number asks nothing more.
    EXPECT_EQ(user.count(10150), 1) << user.all().toStdString();
    EXPECT_EQ(field(QStringLiteral("RechnungName")), QStringLiteral("Teestube Aare GmbH"));
}

TEST_P(VerkaufFrameTest, TheQuestionForATypedValueNamesTheTableAndTheValue)
{
    // The installed message texts instead of the bare numbers.
    const QString messages = work.filePath(QStringLiteral("ZEB_INFO.ASC"));
    // The old file is removed because QFile::copy does not overwrite; ResetMessageTexts makes the
    // copied texts load on the next message.
    QFile::remove(messages);
    ASSERT_TRUE(QFile::copy(QDir(DemoFolder()).filePath(QStringLiteral("../ZEB_INFO.ASC")), messages));
    ResetMessageTexts();
    open();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    user.answers.push_back(MsgButton::No);
    type(QStringLiteral("KundenNummer"), QStringLiteral("99999"));
    // Exactly one box: the question for the typed number.
    ASSERT_EQ(user.boxes.size(), 1) << user.all().toStdString();
    const QString address = user.boxes.last();
    EXPECT_FALSE(address.contains(QStringLiteral("not found"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("Adressen"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("\"99999\""))) << address.toStdString();
    // The table name comes before the value in the question.
    EXPECT_LT(address.indexOf(QStringLiteral("Adressen")), address.indexOf(QStringLiteral("99999")));
    type(QStringLiteral("KundenNummer"), customer(QStringLiteral("Teestube Aare GmbH")));
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();

    // An article number the article table lacks asks the same question of it.
    TKalvo_LAAuftragPosFrame *lines = frame->ETMaterialFrame1;
    // A new line on the order stored just before.
    ASSERT_TRUE(lines->InsertDataSet(lines->DataTable(), QString()));
    auto *article = lines->findChild<QLineEdit *>(QStringLiteral("DBEdit_Artikelnummer"));
    ASSERT_NE(article, nullptr);
    // Counts the boxes already shown, so only the one for the article is checked.
    const qsizetype before = user.boxes.size();
    user.answers.push_back(MsgButton::No);
    article->setText(QStringLiteral("XX-404"));
    article->setModified(true);
    lines->FieldExitChanged(article);
    ASSERT_EQ(user.boxes.size(), before + 1) << user.all().toStdString();
    const QString asked = user.boxes.last();
    EXPECT_FALSE(asked.contains(QStringLiteral("not found"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(LagerFileName())) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("\"XX-404\""))) << asked.toStdString();
    // Drops the unfinished line.
    lines->DataTable()->cancel();
}

TEST_P(VerkaufFrameTest, AnArticleCreatedForAnUnknownNumberIsTakenAndBookedOnTheLine)
{
    open();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    type(QStringLiteral("KundenNummer"), customer(QStringLiteral("Teestube Aare GmbH")));
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    const QString number = field(QStringLiteral("AuftragNummer"));
    TKalvo_LAAuftragPosFrame *lines = frame->ETMaterialFrame1;
    ASSERT_TRUE(lines->InsertDataSet(lines->DataTable(), QString()));
    auto *article = lines->findChild<QLineEdit *>(QStringLiteral("DBEdit_Artikelnummer"));
    ASSERT_NE(article, nullptr);
    const auto lastMovement = [this] {
        return scalar(QStringLiteral("SELECT \"LetzteBewegung\" FROM \"%1\" WHERE \"Artikelnummer\" = 'XX-405'")
                          .arg(LagerFileName()));
    };
    // The clerk names the new article in the article mask and stores it.
    QString opened;
    QVariant movedBefore;
    // The zero timer fires once the field exit runs an event loop for the article window. If that
    // window holds a new record, the callback names the article, finishes it and samples the last
    // movement before the line is booked. Then it rejects any visible dialog.
    QTimer::singleShot(0, [&opened, &movedBefore, &lastMovement] {
        TZeb_DBMaskInputForm *window = FindMaskWindow(LagerFileName());
        DbDataSet *created = window && window->Frame ? window->Frame->DataTable() : nullptr;
        if (created && created->state() == DbDataSetState::Insert) {
            opened = created->findField(QStringLiteral("Artikelnummer"))->asString();
            created->findField(QStringLiteral("Bezeichnung_D"))->setValue(QStringLiteral("Bergtee neu"));
            window->Finish(true);
            movedBefore = lastMovement();
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject(); // ends the modal loop whatever happened
        }
    });
    article->setText(QStringLiteral("XX-405"));
    article->setModified(true);
    lines->FieldExitChanged(article);
    // The question to create the article came once and was answered, and the article window opened
    // on the typed number.
    EXPECT_EQ(user.count(10150), 1) << user.all().toStdString();
    EXPECT_EQ(opened, QStringLiteral("XX-405"));
    // Exactly one article row with the new number.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"Artikelnummer\" = 'XX-405'").arg(LagerFileName()))
            .toLongLong(),
        1);
    // The line took the new article and was stored, its goods booked.
    EXPECT_FALSE(lines->DataTable()->isEditing());
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"Bezeichnung\" FROM \"Verkauf-Artikel\" WHERE \"AuftragNummer\" = '%1' "
                                    "AND \"Artikelnummer\" = 'XX-405'")
                         .arg(number))
                  .toString(),
              QStringLiteral("Bergtee neu"));
    // The booking marks the article's last movement, which the new article had not.
    EXPECT_TRUE(movedBefore.isNull()) << movedBefore.toString().toStdString();
    EXPECT_FALSE(lastMovement().isNull());
}

TEST_P(VerkaufFrameTest, EnteringTheLinesStoresTheOrderAndHandsThemTheOrderActions)
{
    open();
    TKalvo_LAAuftragPosFrame *lines = frame->ETMaterialFrame1;
    // An order with status AN, which has lines.
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    const QString number = field(QStringLiteral("AuftragNummer"));
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("EDIT")));
    type(QStringLiteral("RechnungTelefon"), QStringLiteral("031 555 01 02"));
    ASSERT_TRUE(orders()->isEditing());
    // Another lower tab is put in front, so the later article-tab check shows a real switch.
    ASSERT_TRUE(frame->SelectLowerTab(QStringLiteral("Statusverlauf")));
    auto *headerField = frame->findChild<QWidget *>(QStringLiteral("DBEdit_RechnungName"));
    ASSERT_NE(headerField, nullptr);
    // Without focus the focus-driven steps below cannot happen, so the test is skipped instead of
    // failed.
    if (!focus(headerField))
        GTEST_SKIP() << "the platform gives no window the focus";

    // Moving the focus from the header into the line grid is what triggers storing the order and
    // handing over the actions.
    ASSERT_TRUE(focus(lines->GridFrame()->XDBGrid));
    // The order mask did what the lines asked: its edit is stored, its
    // actions go to the lines and the article of the line shows below.
    EXPECT_FALSE(orders()->isEditing());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT \"RechnungTelefon\" FROM \"Verkauf\" WHERE \"AuftragNummer\" = '%1'").arg(number))
            .toString(),
        QStringLiteral("031 555 01 02"));
    EXPECT_EQ(frame->ActiveHandler(), lines->HandlerName());
    EXPECT_TRUE(articleTabShown());

    // What they send, counted under an order handler of its own.
    CountingHandler orderHandler;
    // Registers the counting handler under a name and makes it the lines' owner, so what the lines
    // send to their owner is recorded.
    orderHandler.RegisterHandler(QStringLiteral("AuftragZeuge"));
    lines->SetOwnerHandler(QStringLiteral("AuftragZeuge"));
    // Back to the header and into the grid again, so the lines send their commands to the new
    // owner.
    ASSERT_TRUE(focus(headerField));
    ASSERT_TRUE(focus(lines->GridFrame()->XDBGrid));
    // The three commands in order: EDITPOST with no parameters (the space comes from the
    // recording), ACTIVEHANDLER with the lines' name, SELECT_TS_C with the article table's name.
    const QStringList expected{QStringLiteral("EDITPOST "), QStringLiteral("ACTIVEHANDLER ") + lines->HandlerName(),
                               QStringLiteral("SELECT_TS_C ") + LagerFileName()};
    EXPECT_EQ(orderHandler.received, expected);
    // Moving within the lines sends nothing more; coming back from the header does.
    auto *lineField = lines->findChild<QWidget *>(QStringLiteral("DBEdit_Menge"));
    ASSERT_NE(lineField, nullptr);
    ASSERT_TRUE(focus(lineField));
    // A move within the lines adds nothing to the three.
    EXPECT_EQ(orderHandler.received.size(), 3) << orderHandler.received.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(focus(headerField));
    ASSERT_TRUE(focus(lineField));
    // Header and back again sends the same three once more, six in all.
    EXPECT_EQ(orderHandler.received.size(), 6) << orderHandler.received.join(QLatin1Char('|')).toStdString();
    // Points the lines back at the order mask before the counting handler goes out of scope.
    lines->SetOwnerHandler(frame->HandlerName());
}

TEST_P(VerkaufFrameTest, AnInternetOrderAsksForTheCustomerOrderNumberAndWarnsOfADuplicate)
{
    // The unattended user forwards boxes to the scripted one, but never blocks.
    UnattendedUser unattended(user);
    InstallUserInterface(&unattended);
    QStringList asked;
    // Every input question is answered "A-12/34" and its message number recorded.
    SetInputAnswerHook([&asked](int number, const QString &, const QString &) -> std::optional<QString> {
        asked << QString::number(number);
        return QStringLiteral("A-12/34");
    });
    open();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    type(QStringLiteral("EingangsArt"), QStringLiteral("per Internet/paypal"));
    // Choosing the internet entry asks exactly one question, 20110.
    EXPECT_EQ(asked, QStringList{QStringLiteral("20110")});
    // The answer is stored without its separators: "A-12/34" becomes "A1234".
    EXPECT_EQ(field(QStringLiteral("KundenAuftragNr")), QStringLiteral("A1234"));
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    // Removes the hook and puts the scripted user back before the next orders.
    SetInputAnswerHook({});
    InstallUserInterface(&user);
    // A second new order with the same (numeric) number is warned of.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    // The first order with 4711 has nothing to compare with, so no 20050.
    type(QStringLiteral("KundenAuftragNr"), QStringLiteral("4711"));
    EXPECT_EQ(user.count(20050), 0) << user.all().toStdString();
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    // "47-11" is warned of as the 4711 stored before, so the separators do not count in the
    // comparison.
    type(QStringLiteral("KundenAuftragNr"), QStringLiteral("47-11"));
    EXPECT_EQ(user.count(20050), 1) << user.all().toStdString();
}

TEST_P(VerkaufFrameTest, CtrlEnterInTheStatusBoxAppliesTheStatusAndAClosedOrderRefuses)
{
    open();
    // More than three entries, so the status list is filled.
    ASSERT_GT(frame->StatusBox->count(), 3);
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    const QString number = field(QStringLiteral("AuftragNummer"));
    const qint64 before = history(number);
    // The text holds code and description; StatusCode takes the code, "FE", from the stored
    // status.
    frame->StatusBox->setEditText(QStringLiteral("FE - fertig gepackt"));
    ctrlEnter(frame->StatusBox);
    EXPECT_EQ(TETVerkauf::StatusCode(field(QStringLiteral("RepStatus"))), QStringLiteral("FE"));
    EXPECT_EQ(history(number), before + 1);
    // Applying empties the box and adds one row to both the history table and its grid.
    EXPECT_EQ(frame->StatusBox->currentText(), QString());
    EXPECT_EQ(frame->StatusGrid->Table()->recordCount(), before + 1);
    // The history's count goes to its own tab.
    const int statusTab = frame->PageControl_B->indexOf(frame->StatusGrid->parentWidget());
    // The tab shows the new count, e.g. two rows before gives "Statusverlauf [ 3 ]".
    EXPECT_EQ(frame->PageControl_B->tabText(statusTab), QStringLiteral("Statusverlauf [ %1 ]").arg(before + 1));

    // An invoiced order (RE) is closed: the box is cleared, 11016 is shown
    // and nothing is written.
    ASSERT_TRUE(locateStatus(QStringLiteral("RE")));
    const QString closed = field(QStringLiteral("AuftragNummer"));
    const qint64 closedBefore = history(closed);
    frame->StatusBox->setEditText(QStringLiteral("AN"));
    // Called directly so the refusal's false result can be seen.
    EXPECT_FALSE(frame->SaveStatus());
    EXPECT_EQ(user.count(11016), 1) << user.all().toStdString();
    EXPECT_EQ(field(QStringLiteral("RepStatus")), QStringLiteral("RE"));
    EXPECT_EQ(history(closed), closedBefore);
    EXPECT_EQ(frame->StatusBox->currentText(), QString());
}

TEST_P(VerkaufFrameTest, AStatusPickedFromTheListIsAppliedWithAHistoryRow)
{
    open();
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    const QString number = field(QStringLiteral("AuftragNummer"));
    const qint64 before = history(number);
    // The first entry starting with "FE - ".
    const int picked = frame->StatusBox->findText(QStringLiteral("FE - "), Qt::MatchStartsWith);
    ASSERT_GE(picked, 0);
    // Arrow down opens the list; Return on an entry picks it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(frame->StatusBox, &down);
    QAbstractItemView *list = frame->StatusBox->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(picked, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return goes to the popup list, and processing events lets the box take the picked entry and
    // apply it.
    QApplication::sendEvent(list, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(TETVerkauf::StatusCode(field(QStringLiteral("RepStatus"))), QStringLiteral("FE"));
    EXPECT_EQ(history(number), before + 1);
    EXPECT_EQ(frame->StatusGrid->Table()->recordCount(), before + 1);
    EXPECT_EQ(frame->StatusBox->currentText(), QString());
}

TEST_P(VerkaufFrameTest, HideAuftragDataHidesThePaidOrdersAndShowsThemAgain)
{
    open();
    // The count of all orders, taken before hiding.
    const qint64 all = orders()->recordCount();
    const qint64 paid =
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf\" WHERE \"ZahlStatus\" = 'BE'")).toLongLong();
    // The demo must hold a paid order, or hiding would prove nothing.
    ASSERT_GT(paid, 0);
    const QString paidOrder =
        scalar(QStringLiteral("SELECT \"AuftragNummer\" FROM \"Verkauf\" WHERE \"ZahlStatus\" = 'BE'")).toString();
    QString answer;
    // The command answers "TRUE" through the out parameter.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("HideAuftragData"), QStringLiteral("TRUE"), &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    EXPECT_EQ(orders()->recordCount(), all - paid);
    // The paid order can no longer be located in the data set.
    EXPECT_FALSE(orders()->locate({QStringLiteral("AuftragNummer")}, {paidOrder}, false));
    // Sent twice it stays as it is.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("HideAuftragData"), QStringLiteral("TRUE")));
    EXPECT_EQ(orders()->recordCount(), all - paid);

    // "FALSE" brings the paid orders back.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("HideAuftragData"), QStringLiteral("FALSE")));
    EXPECT_EQ(orders()->recordCount(), all);
    EXPECT_TRUE(orders()->locate({QStringLiteral("AuftragNummer")}, {paidOrder}, false));
}

TEST_P(VerkaufFrameTest, TheMaskAnswersItsCommands)
{
    open();
    QString answer;
    // Without an e-mail module the caller learns that nothing was sent.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("SENDEMAIL"), QStringLiteral("a@example.org"), &answer));
    EXPECT_EQ(answer, QStringLiteral("FALSE"));
    // SELECT_TS_C brings the lower tab of that caption to the front.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("SELECT_TS_C"), QStringLiteral("Druckverlauf")));
    // The current lower page is the one holding the print-history grid.
    EXPECT_EQ(frame->PageControl_B->currentWidget(), frame->DruckStatusGrid->parentWidget());
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("SELECT_TS_C"), QStringLiteral("Lager")));
    EXPECT_TRUE(articleTabShown());
    // BEZAHLT of an unknown order shows 2309 with the number.
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("BEZAHLT"), QStringLiteral("999999"), &answer));
    EXPECT_EQ(answer, QStringLiteral("FALSE"));
    EXPECT_EQ(user.count(2309), 1) << user.all().toStdString();
}

TEST_P(VerkaufFrameTest, TheLineMaskFollowsTheOrderAndItsArticleViewTheLine)
{
    open();
    TKalvo_LAAuftragPosFrame *lines = frame->ETMaterialFrame1;
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    const QString number = field(QStringLiteral("AuftragNummer"));
    // The order's line count, read directly from the database.
    const qint64 expected =
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf-Artikel\" WHERE \"AuftragNummer\" = '%1'").arg(number))
            .toLongLong();
    // More than one line, so moving to the next one can change the shown article.
    ASSERT_GT(expected, 1);
    EXPECT_EQ(lines->DataTable()->recordCount(), expected);
    ASSERT_TRUE(lines->DataTable()->first());
    const QString first = lines->DataTable()->findField(QStringLiteral("Artikelnummer"))->asString();
    // The article view follows the current line without any command.
    EXPECT_EQ(frame->ArticleView->ShownText(QStringLiteral("Artikelnummer")), first);
    ASSERT_TRUE(lines->DataTable()->next());
    const QString second = lines->DataTable()->findField(QStringLiteral("Artikelnummer"))->asString();
    ASSERT_NE(first, second);
    EXPECT_EQ(frame->ArticleView->ShownText(QStringLiteral("Artikelnummer")), second);
}

TEST_P(VerkaufFrameTest, TheWeightOfALockedLineCannotBeEditedAndThePickUpLineShowsItsLabel)
{
    open();
    TKalvo_LAAuftragPosFrame *lines = frame->ETMaterialFrame1;
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    DbDataSet *line = lines->DataTable();
    ASSERT_TRUE(line->first());
    auto *weight = lines->findChild<QWidget *>(QStringLiteral("DBEdit_Gewicht"));
    ASSERT_NE(weight, nullptr);
    // The line is put into edit mode and its values set without storing; ShowLineState is called
    // after each change so the controls follow the current values.
    ASSERT_TRUE(line->edit());
    ASSERT_TRUE(line->findField(QStringLiteral("GewichtSperren"))->setValue(true));
    ASSERT_TRUE(line->findField(QStringLiteral("Artikelnummer"))->setValue(QStringLiteral("WIRD")));
    lines->ShowLineState();
    EXPECT_FALSE(weight->isEnabled());
    // The pick-up label shows for article "WIRD"; for GT-101 it is hidden.
    EXPECT_FALSE(lines->AbholerLabel->isHidden());
    ASSERT_TRUE(line->findField(QStringLiteral("GewichtSperren"))->setValue(false));
    ASSERT_TRUE(line->findField(QStringLiteral("Artikelnummer"))->setValue(QStringLiteral("GT-101")));
    lines->ShowLineState();
    EXPECT_TRUE(weight->isEnabled());
    EXPECT_TRUE(lines->AbholerLabel->isHidden());
    // Discards the line's unstored edits.
    line->cancel();
}

TEST_P(VerkaufFrameTest, AClerkSellsLooseTeaAtTheSpecialPriceAndATeapotAndSeesTheTotals)
{
    open();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("ADD")));
    type(QStringLiteral("KundenNummer"), customer(QStringLiteral("Teestube Aare GmbH")));
    ASSERT_FALSE(field(QStringLiteral("KundenNummer")).isEmpty());
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();

    TKalvo_LAAuftragPosFrame *lines = frame->ETMaterialFrame1;
    DbDataSet *line = lines->DataTable();
    // The same typing as type(), on the line mask's fields.
    auto typeLine = [&](const QString &fieldName, const QString &text) {
        auto *edit = lines->findChild<QLineEdit *>(QStringLiteral("DBEdit_") + fieldName);
        ASSERT_NE(edit, nullptr) << fieldName.toStdString();
        edit->setText(text);
        edit->setModified(true);
        lines->FieldExitChanged(edit);
    };
    // Inserts a line, types article, weight when given, then quantity, and stores the line.
    auto addLine = [&](const QString &article, const QString &weight, const QString &quantity) {
        ASSERT_TRUE(lines->InsertDataSet(line, QString()));
        typeLine(QStringLiteral("Artikelnummer"), article);
        if (!weight.isEmpty())
            typeLine(QStringLiteral("Gewicht"), weight);
        typeLine(QStringLiteral("Menge"), quantity);
        ASSERT_TRUE(lines->PostDataSet(line, false, nullptr, false)) << user.all().toStdString();
    };
    // 250 g of the Sencha at the tea room's special price of 0.095 per gram.
    addLine(QStringLiteral("GT-101"), QStringLiteral("250"), QStringLiteral("1"));
    ASSERT_TRUE(line->locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("GT-101")}, false));
    EXPECT_TRUE(line->findField(QStringLiteral("Sonderpreis"))->asBoolean());
    // The customer's special price per gram.
    EXPECT_NEAR(line->findField(QStringLiteral("EinzelPreis"))->asFloat(), 0.095, 1e-9);
    // 250 × 0.095 = 23.75, rounded as the installation rounds line amounts.
    const double tea = line->findField(QStringLiteral("Gesamtpreis"))->asFloat();
    // The tolerance lets the total be off by at most 0.05 (plus float slack) from 23.75.
    EXPECT_NEAR(tea, 23.75, 0.05 + 1e-9);
    addLine(QStringLiteral("ZB-901"), QString(), QStringLiteral("1"));
    ASSERT_TRUE(line->locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("ZB-901")}, false));
    const double teapot = line->findField(QStringLiteral("Gesamtpreis"))->asFloat();
    EXPECT_GT(teapot, 0);
    EXPECT_FALSE(line->findField(QStringLiteral("Sonderpreis"))->asBoolean());

    // The special-price line is drawn in its colour, the teapot on the grid's own.
    QCoreApplication::processEvents();
    int special = -1;
    int plain = -1;
    ASSERT_TRUE(line->first());
    // Records the last row of each kind: the ternary picks which index the row number goes to.
    for (int row = 0; !line->eof(); ++row, line->next())
        (line->findField(QStringLiteral("Sonderpreis"))->asBoolean() ? special : plain) = row;
    ASSERT_GE(special, 0);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(lines->RowColour(special), QColor(Qt::yellow));
    // An invalid colour means the line sets no colour of its own.
    EXPECT_FALSE(lines->RowColour(plain).isValid());

    // The header: tea at 2.6 %, the teapot at 8.1 %, the total to 0.05.
    orders()->refresh();
    const auto amount = [this](const char *name) { return orders()->findField(QString::fromLatin1(name))->asFloat(); };
    EXPECT_NEAR(amount("Material"), tea, 0.001);
    EXPECT_NEAR(amount("Material2"), teapot, 0.001);
    EXPECT_DOUBLE_EQ(amount("MwstSatz"), 2.6);
    EXPECT_DOUBLE_EQ(amount("MwstSatz2"), 8.1);
    // Gross is all goods plus shipping and other costs.
    const double gross = amount("Material") + amount("Material2") + amount("Versand") + amount("SonstigeKosten");
    // Rounded to 0.05: e.g. 31.62 × 20 = 632.4, rounded 632, divided by 20 gives 31.60.
    EXPECT_NEAR(amount("Brutto"), std::round(gross * 20) / 20, 0.001);
    // VAT is contained in the tea amount: 2.6 × 23.75 / 102.6 = 0.6018, rounded to cents 0.60.
    EXPECT_NEAR(amount("MwstBetrag"), std::round(2.6 * tea / 102.6 * 100) / 100, 0.001);
    // The higher rate covers the teapot and also shipping and other costs.
    EXPECT_NEAR(amount("MwstBetrag2"),
                std::round(8.1 * (amount("Material2") + amount("Versand") + amount("SonstigeKosten")) / 108.1 * 100) /
                    100,
                0.001);
}

TEST_P(VerkaufFrameTest, ThePrintButtonOpensThePrintMenuWithTheDefaultForm)
{
    QStringList printed;
    // Records each print request as "command|parameters" and reports it handled, so no print runs.
    SetMaskPrintHook([&printed](TMaskEditMainFrame &, const QString &command, const QString &parameters) {
        printed << command + QLatin1Char('|') + parameters;
        return true;
    });
    open();
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    // The first print has no form chosen: the parameter is "Verkauf" with an empty form name.
    frame->PrintButton->click();
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("EDIT")));
    auto *withoutVat = frame->findChild<QCheckBox *>(QStringLiteral("DBCheck_RechnungKeineMwst"));
    ASSERT_NE(withoutVat, nullptr);
    // With no VAT on the invoice, the stored order prints on the pro-forma form without VAT.
    withoutVat->setChecked(true);
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    frame->PrintButton->click();
    // The hook is removed before the assertions, so a failed one cannot leave it installed.
    SetMaskPrintHook({});
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0], QStringLiteral("PRINT|Verkauf "));
    EXPECT_EQ(printed[1], QStringLiteral("PRINT|Verkauf 05-Proforma Rechnung o. MWSt."));
}

TEST_P(VerkaufFrameTest, AChangedPriceGroupRepricesTheLinesAfterTheStore)
{
    open();
    ASSERT_TRUE(locateStatus(QStringLiteral("AN")));
    DbDataSet *line = frame->ETMaterialFrame1->DataTable();
    ASSERT_FALSE(line->isEmpty());
    // Takes the group the order does not have: A when it is B, otherwise B.
    const QString group =
        field(QStringLiteral("Preisgruppe")) == QLatin1String("B") ? QStringLiteral("A") : QStringLiteral("B");
    ASSERT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("EDIT")));
    type(QStringLiteral("Preisgruppe"), group);
    // Nothing is repriced before the order is stored.
    EXPECT_NE(line->findField(QStringLiteral("Preisgruppe"))->asString(), group);
    ASSERT_TRUE(frame->PostDataSet(orders(), false, nullptr, false)) << user.all().toStdString();
    // Re-reads the lines so the repricing done by the store is seen.
    line->refresh();
    ASSERT_TRUE(line->first());
    for (; !line->eof(); line->next())
        EXPECT_EQ(line->findField(QStringLiteral("Preisgruppe"))->asString(), group);
}

KALVO_INSTANTIATE_ENGINES(VerkaufFrameTest);

} // namespace
