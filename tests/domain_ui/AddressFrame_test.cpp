// The address mask on the demo data: the rules run at the right moments,
// the detail lists follow the address and obey its access, deleting asks
// for what hangs on the address, and the mask's choices come back.
#include "DomainUiTestSupport.h"

#include "data/Zeb_DBFunctionsEdit.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/ui/Kalvo_DetailListFrame.h"
#include "domain/ui/Kalvo_LAAdressenFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>

namespace {

// Unlike the article fixture, this one builds no mask in SetUp; each test calls open(), so a test
// may close the mask with frame.reset() and open it again.
class AddressFrameTest : public DemoWindowTest {
protected:
    // The mask goes first because closing it writes its tab and splitter width to the desktop
    // file, as the settings test reads back, and the base TearDown closes that file and restores
    // the earlier user interface.
    void TearDown() override
    {
        frame.reset();
        DemoWindowTest::TearDown();
    }
    // The assignment builds the new mask before the old one is destroyed, so a test that reopens
    // resets the frame first; otherwise two masks would hold the bus names at once. The size and
    // show() give the splitter and the tabs real geometry.
    TKalvo_LAAdressenFrame *open()
    {
        frame = std::make_unique<TKalvo_LAAdressenFrame>();
        EXPECT_TRUE(frame->Open(*dbm, QStringLiteral("Adressen")));
        frame->resize(1200, 700);
        frame->show();
        return frame.get();
    }
    // The mask's own dataset of addresses; field() reads from its current record.
    DbDataSet *addresses() const { return frame->DataTable(); }
    // The result of findField is used unchecked, so the field name must exist on the address
    // table.
    QString field(const QString &name) const { return addresses()->findField(name)->asString(); }
    // Controls are found by the object name "DBEdit_" plus the field name. A miss is recorded as a
    // failure and yields nullptr, so callers that dereference it check first.
    QWidget *control(const QString &fieldName) const
    {
        auto *found = frame->findChild<QWidget *>(QStringLiteral("DBEdit_") + fieldName);
        EXPECT_NE(found, nullptr) << fieldName.toStdString();
        return found;
    }
    // Types a value into a field's control and leaves it, as the clerk does.
    void type(const QString &fieldName, const QString &text)
    {
        // Only line edits are handled here; the name block (Name2) is a QPlainTextEdit and is
        // read, never typed.
        auto *edit = qobject_cast<QLineEdit *>(control(fieldName));
        ASSERT_NE(edit, nullptr) << fieldName.toStdString();
        edit->setText(text);
        // The modified flag is set as real typing would set it, and only then is the control
        // handed to FieldExitChanged, which takes the text into the record and runs the field's
        // rules.
        edit->setModified(true);
        frame->FieldExitChanged(edit);
    }
    // Moves the address cursor to the record with this Name, or stops the test if there is none.
    void locate(const QString &name)
    {
        ASSERT_TRUE(addresses()->locate({QStringLiteral("Name")}, {name}, false)) << name.toStdString();
    }
    // The number is pasted into the SQL as a quoted literal, so this helper suits only the demo's
    // plain customer numbers.
    qint64 count(const QString &table, const QString &kundenNummer)
    {
        return scalar(
                   QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"Kundennummer\" = '%2'").arg(table, kundenNummer))
            .toLongLong();
    }

    std::unique_ptr<TKalvo_LAAdressenFrame> frame;
};

TEST_P(AddressFrameTest, AStoredAddressShowsItsNameBlockAndAChangedFirstNameRebuildsIt)
{
    // The ADD command travels over the bus to the "Adressen" handler and must put the dataset into
    // Insert before anything is typed.
    open();
    ASSERT_TRUE(send(QStringLiteral("Adressen"), QStringLiteral("ADD")));
    ASSERT_EQ(addresses()->state(), DbDataSetState::Insert);
    type(QStringLiteral("Anrede"), QStringLiteral("Herr"));
    type(QStringLiteral("Titel"), QStringLiteral("Dr."));
    type(QStringLiteral("Vorname"), QStringLiteral("Hans"));
    type(QStringLiteral("Name"), QStringLiteral("Muster-Meier"));
    type(QStringLiteral("Ort"), QStringLiteral("8004 Zürich"));
    // On failure the message boxes that were shown are printed, which names the rule that refused
    // the post.
    ASSERT_TRUE(frame->PostDataSet(addresses(), false, nullptr, false)) << user.all().toStdString();
    ASSERT_EQ(addresses()->state(), DbDataSetState::Browse);

    // No number was typed, so the post itself must have assigned one.
    const QString number = field(QStringLiteral("KundenNummer"));
    EXPECT_FALSE(number.isEmpty());
    // The block takes Anrede on its own line, then Titel, Vorname and Name: "Herr" / "Dr. Hans
    // Muster-Meier".
    EXPECT_EQ(field(QStringLiteral("Name2")), QStringLiteral("Herr\nDr. Hans Muster-Meier"));
    // The match code is the name in upper case with the hyphen dropped: "Muster-Meier" becomes
    // "MUSTERMEIER".
    EXPECT_EQ(field(QStringLiteral("Matchcode")), QStringLiteral("MUSTERMEIER"));
    // The postal code is taken from the leading digits of Ort: "8004 Zürich" gives "8004".
    EXPECT_EQ(field(QStringLiteral("Plz")), QStringLiteral("8004"));
    EXPECT_EQ(field(QStringLiteral("BuchhaltKonto")), number);
    EXPECT_EQ(field(QStringLiteral("RechAn")), number);
    auto *block = qobject_cast<QPlainTextEdit *>(control(QStringLiteral("Name2")));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->toPlainText(), QStringLiteral("Herr\nDr. Hans Muster-Meier"));
    // The stored row must match both the record and the control, so the block is built before the
    // row is written and not only for display.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"Name2\" FROM \"Adressen\" WHERE \"KundenNummer\" = '%1'").arg(number))
                  .toString(),
              QStringLiteral("Herr\nDr. Hans Muster-Meier"));

    ASSERT_TRUE(send(QStringLiteral("Adressen"), QStringLiteral("EDIT")));
    // Only the first name changes; the block must be rebuilt from it, "Hans" becoming "Peter",
    // while Anrede and Titel stay.
    type(QStringLiteral("Vorname"), QStringLiteral("Peter"));
    ASSERT_TRUE(frame->PostDataSet(addresses(), false, nullptr, false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"Name2\" FROM \"Adressen\" WHERE \"KundenNummer\" = '%1'").arg(number))
                  .toString(),
              QStringLiteral("Herr\nDr. Peter Muster-Meier"));
    EXPECT_EQ(block->toPlainText(), QStringLiteral("Herr\nDr. Peter Muster-Meier"));
}

TEST_P(AddressFrameTest, F3DrawsTheNextCustomerNumberAndTheCountryCodeSetsTheCountry)
{
    open();
    // The counter is read before ADD; this value is the one F3 has to hand out.
    const QString next = GetStammWert(*db, QStringLiteral("KundenNr"));
    ASSERT_TRUE(send(QStringLiteral("Adressen"), QStringLiteral("ADD")));
    QWidget *number = control(QStringLiteral("KundenNummer"));
    // Only while the field is empty: a typed number stays.
    EXPECT_TRUE(frame->FieldKeyDown(number, Qt::Key_F3, Qt::NoModifier));
    // F3 fills both the record and the visible edit and moves the master counter on by one.
    EXPECT_EQ(field(QStringLiteral("KundenNummer")), next);
    EXPECT_EQ(qobject_cast<QLineEdit *>(number)->text(), next);
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("KundenNr")), NextCounterText(next));
    // The field now holds a number, so a second F3 is not taken and the counter stays where it is.
    EXPECT_FALSE(frame->FieldKeyDown(number, Qt::Key_F3, Qt::NoModifier));
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("KundenNr")), NextCounterText(next));

    type(QStringLiteral("LandesCode"), QStringLiteral("DE"));
    // This guard keeps the next check from passing on two empty texts.
    EXPECT_FALSE(GetFesttext(*db, QStringLiteral("Land-DE")).isEmpty());
    EXPECT_EQ(field(QStringLiteral("Land")), GetFesttext(*db, QStringLiteral("Land-DE")));
    EXPECT_EQ(qobject_cast<QLineEdit *>(control(QStringLiteral("Land")))->text(),
              GetFesttext(*db, QStringLiteral("Land-DE")));
    // The insert is cancelled so that no half-filled address stays open in Insert state.
    addresses()->cancel();
}

TEST_P(AddressFrameTest, TheContactListOfAnAddressAnotherSessionHoldsRefusesEdits)
{
    open();
    // In the demo this address has exactly one contact and no special prices, as the row counts
    // below expect.
    locate(QStringLiteral("Hamburger Teekontor GmbH"));
    const QString number = field(QStringLiteral("KundenNummer"));
    DbTable *contacts = dbm->Table(QStringLiteral("Ansprechpartner"));
    ASSERT_EQ(contacts->recordCount(), 1);
    // The lists show the rows of the address they stand beside.
    QApplication::processEvents();
    // These are the rows held by the detail grids' models, not by the tables, so the check shows
    // that the lists followed the located address.
    EXPECT_EQ(frame->AnsprechpartnerFrame->Grid->GridModel()->rowCount(), 1);
    EXPECT_EQ(frame->SonderpreislisteFrame->Grid->GridModel()->rowCount(), 0);

    // A second connection, standing for another session, puts the same address into edit and so
    // holds it.
    std::unique_ptr<DbDatabase> second = handle->openDatabase();
    ASSERT_TRUE(second);
    DbTable theirs(second.get());
    theirs.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(theirs.open());
    ASSERT_TRUE(theirs.locate({QStringLiteral("KundenNummer")}, {number}, false));
    ASSERT_TRUE(theirs.edit());

    QString flags;
    // While the address is held, all three record rights come back refused as "0,0,0". Add, delete
    // and an edit of a cell are then tried, and none of them may reach the database.
    ASSERT_TRUE(send(QStringLiteral("Ansprechpartner"), QStringLiteral("CHECKACCESS"), QString(), &flags));
    EXPECT_EQ(flags, QStringLiteral("0,0,0"));
    frame->AnsprechpartnerFrame->Grid->AddRow();
    send(QStringLiteral("Ansprechpartner"), QStringLiteral("DELETE"), QStringLiteral("NOCONFIRM"));
    TXDGridModel *model = frame->AnsprechpartnerFrame->Grid->GridModel();
    // The first column whose header contains "Name" is used, with column 0 as a fallback when no
    // header matches.
    const int nameColumn = [model] {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().contains(QStringLiteral("Name")))
                return column;
        }
        return 0;
    }();
    model->setData(model->index(0, nameColumn), QStringLiteral("Geändert"), Qt::EditRole);
    // There is still one contact, and its name is unchanged at "Petersen".
    EXPECT_EQ(count(QStringLiteral("Ansprechpartner"), number), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT \"Name\" FROM \"Ansprechpartner\" WHERE \"Kundennummer\" = '%1'").arg(number))
            .toString(),
        QStringLiteral("Petersen"));

    // Once the other session lets go, the list takes a new contact.
    ASSERT_TRUE(theirs.cancel());
    // Once the other session has let go, the rights answer is empty, and the same AddRow now
    // inserts a second contact.
    ASSERT_TRUE(send(QStringLiteral("Ansprechpartner"), QStringLiteral("CHECKACCESS"), QString(), &flags));
    EXPECT_EQ(flags, QString());
    frame->AnsprechpartnerFrame->Grid->AddRow();
    EXPECT_EQ(count(QStringLiteral("Ansprechpartner"), number), 2) << user.all().toStdString();
}

TEST_P(AddressFrameTest, ANewSpecialPriceTakesTheCustomersName)
{
    open();
    // In the demo this customer has one special price.
    locate(QStringLiteral("Teestube Aare GmbH"));
    const QString number = field(QStringLiteral("KundenNummer"));
    ASSERT_EQ(count(QStringLiteral("Sonderpreisliste"), number), 1);
    // The mask's record actions act on the list that has the focus.
    frame->SonderpreislisteFrame->ActivateFrame(QString());
    ASSERT_EQ(frame->ActiveHandler(), QStringLiteral("Sonderpreisliste"));
    frame->Action_Add->trigger();
    // The address itself stays as it was.
    EXPECT_EQ(addresses()->state(), DbDataSetState::Browse);
    EXPECT_EQ(count(QStringLiteral("Adressen"), number), 1);
    // Both the old row and the new row carry the customer's name; the first carried it already in
    // the demo.
    EXPECT_EQ(count(QStringLiteral("Sonderpreisliste"), number), 2) << user.all().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"Sonderpreisliste\" WHERE \"Kundennummer\" = '%1' "
                                    "AND \"Name\" = 'Teestube Aare GmbH'")
                         .arg(number))
                  .toLongLong(),
              2);
}

TEST_P(AddressFrameTest, DeletingAnAddressWithContactsAsks20001AndTakesThemAlong)
{
    open();
    locate(QStringLiteral("Hamburger Teekontor GmbH"));
    const QString number = field(QStringLiteral("KundenNummer"));
    ASSERT_EQ(count(QStringLiteral("Ansprechpartner"), number), 1);

    // The scripted user answers No to the first question. Message 20001, which names what hangs on
    // the address, must be asked once, and nothing is deleted.
    user.answers = {MsgButton::No};
    send(QStringLiteral("Adressen"), QStringLiteral("DELETE"));
    EXPECT_EQ(user.count(20001), 1) << user.all().toStdString();
    EXPECT_EQ(count(QStringLiteral("Adressen"), number), 1);
    EXPECT_EQ(count(QStringLiteral("Ansprechpartner"), number), 1);

    // The boxes are cleared so that each round counts only its own questions.
    user.boxes.clear();
    user.answers = {MsgButton::Yes};
    send(QStringLiteral("Adressen"), QStringLiteral("DELETE"));
    EXPECT_EQ(user.count(20001), 1) << user.all().toStdString();
    // With Yes to 20001, the ordinary delete question 2006 must not follow; the address and its
    // contacts go in the same step.
    EXPECT_EQ(user.count(2006), 0) << "one question is enough";
    EXPECT_EQ(count(QStringLiteral("Adressen"), number), 0);
    EXPECT_EQ(count(QStringLiteral("Ansprechpartner"), number), 0);

    // Nothing hangs on this one: the ordinary question, not 20001.
    locate(QStringLiteral("Aebischer"));
    const QString plain = field(QStringLiteral("KundenNummer"));
    ASSERT_EQ(count(QStringLiteral("Ansprechpartner"), plain) + count(QStringLiteral("Sonderpreisliste"), plain), 0);
    user.boxes.clear();
    user.answers = {MsgButton::No};
    send(QStringLiteral("Adressen"), QStringLiteral("DELETE"));
    EXPECT_EQ(user.count(20001), 0);
    EXPECT_EQ(user.count(2006), 1) << user.all().toStdString();
    EXPECT_EQ(count(QStringLiteral("Adressen"), plain), 1);
}

TEST_P(AddressFrameTest, DetailTabsAreChosenByTheHandlerNamePrefix)
{
    open();
    // Each case is a bus command, its parameters and the tab index expected afterwards.
    struct Case {
        const char *command;
        const char *parameters;
        int tab;
    };
    // The cases run in order on one mask. "Sonderpreisliste_2" still reaches tab 1, so only the
    // start of the handler name counts. "Adressen" expects the 2 that the case before it left.
    for (const Case &c : {Case{"ACTIVATE_TS", "Sonderpreisliste_2", 1}, Case{"SELECT_TS_D", "Ansprechpartner", 0},
                          Case{"ACTIVATE_TS", "GekaufteArtikel", 2}, Case{"ACTIVATE_TS", "Adressen", 2},
                          Case{"SELECT_TS_D", "Sonderpreisliste", 1}}) {
        send(QStringLiteral("Adressen"), QString::fromLatin1(c.command), QString::fromLatin1(c.parameters));
        EXPECT_EQ(frame->PageControl_3->currentIndex(), c.tab) << c.command << " " << c.parameters;
    }

    // The contact list, taking the focus, becomes the mask's active handler
    // and brings its tab to the front; the mask's actions then act on it.
    ASSERT_EQ(frame->PageControl_3->currentIndex(), 1);
    // Activating the contact list switches the tab back to 0.
    frame->AnsprechpartnerFrame->ActivateFrame(QString());
    EXPECT_EQ(frame->ActiveHandler(), QStringLiteral("Ansprechpartner"));
    EXPECT_EQ(frame->PageControl_3->currentIndex(), 0);
    // The special prices say only that they are active.
    frame->SonderpreislisteFrame->ActivateFrame(QString());
    EXPECT_EQ(frame->ActiveHandler(), QStringLiteral("Sonderpreisliste"));
    EXPECT_EQ(frame->PageControl_3->currentIndex(), 0);
}

TEST_P(AddressFrameTest, TheBoughtArticlesFollowTheAddressOnlyOnTheirTabAndStayReadOnly)
{
    open();
    // The demo has two addresses named Aebischer, so the second locate, on the first name, picks
    // the Bern customer.
    locate(QStringLiteral("Aebischer"));
    // The customer of Bern, not the delivery address in Thun.
    ASSERT_TRUE(addresses()->locate({QStringLiteral("Vorname")}, {QStringLiteral("Regula")}, false));
    const QString bern = field(QStringLiteral("KundenNummer"));
    // The expected rows come from the "Verkauf-Artikel" table through the test's own connection,
    // independent of the grid.
    const qint64 expected =
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf-Artikel\" WHERE \"KundenNummer\" = '%1'").arg(bern))
            .toLongLong();
    ASSERT_GT(expected, 0);
    DbTable *orderLines = dbm->Table(QStringLiteral("VerkaufMaterial"));
    // The current master of the order lines is kept, to show below that the grid's copy does not
    // rewire it.
    DbDataSet *orderMaster = orderLines->masterSource();

    // Only bringing tab 2 forward opens the grid's table, so this comes before the grid is read.
    frame->PageControl_3->setCurrentIndex(2);
    TXDGridEditFrame *grid = frame->GekaufteArtikelGrid;
    ASSERT_NE(grid->Table(), nullptr);
    EXPECT_EQ(grid->Table()->recordCount(), expected);
    // Each row is checked as the cursor walks it, so every row belongs to the Bern customer.
    for (qint64 i = 0; i < expected; ++i) {
        EXPECT_EQ(grid->Table()->findField(QStringLiteral("KundenNummer"))->asString(), bern);
        grid->Table()->next();
    }
    // Another customer: the list follows.
    locate(QStringLiteral("Hamburger Teekontor GmbH"));
    const QString hamburg = field(QStringLiteral("KundenNummer"));
    EXPECT_EQ(
        grid->Table()->recordCount(),
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf-Artikel\" WHERE \"KundenNummer\" = '%1'").arg(hamburg))
            .toLongLong());
    // What was sold is not changed here, and the order lines of the orders keep their link.
    ASSERT_TRUE(addresses()->locate({QStringLiteral("KundenNummer")}, {bern}, false));
    // Both edit() and insert() must refuse on the bought articles.
    EXPECT_FALSE(grid->Table()->edit());
    EXPECT_FALSE(grid->Table()->insert());
    EXPECT_EQ(orderLines->masterSource(), orderMaster);
    // Off its tab the copy reads nothing.
    frame->PageControl_3->setCurrentIndex(0);
    // Leaving the tab closes the copy, so it reads nothing while it is hidden.
    EXPECT_FALSE(grid->Table()->isOpen());
}

TEST_P(AddressFrameTest, TheImportUpdateNormalisesLanguageAndPaymentTypeAndPadsContactNumbers)
{
    open();
    // Each case gives the update mode, the payment type and language that were set, and what the
    // mask must leave in them.
    struct Case {
        const char *mode;
        const char *zahlungsart;
        const char *sprache;
        const char *expectedZahlungsart;
        const char *expectedSprache;
    };
    // " mo-Vorauskasse" with an empty language becomes "SA" and "D" on IMPORT. On EDIT,
    // "Nachnahme" becomes "RE" and "f" becomes "F". On INSERT, "MOBIL" becomes "SA". BROWSE
    // changes neither.
    for (const Case &c :
         {Case{"IMPORT", " mo-Vorauskasse", "", "SA", "D"}, Case{"EDIT", "Nachnahme", "f", "RE", "F"},
          Case{"INSERT", "MOBIL", "e", "SA", "E"}, Case{"BROWSE", "Nachnahme", "f", "Nachnahme", "f"}}) {
        locate(QStringLiteral("Hamburger Teekontor GmbH"));
        // The record is put into edit directly, not through the mask, so that the values below can
        // be set raw.
        ASSERT_TRUE(addresses()->edit());
        addresses()->findField(QStringLiteral("Zahlungsart"))->setValue(QString::fromLatin1(c.zahlungsart));
        addresses()->findField(QStringLiteral("Sprache"))->setValue(QString::fromLatin1(c.sprache));
        // The parameter names the table and then the mode.
        send(QStringLiteral("Adressen"), QStringLiteral("UPDATEDATASET"),
             QStringLiteral("Adressen ") + QString::fromLatin1(c.mode));
        EXPECT_EQ(field(QStringLiteral("Zahlungsart")), QString::fromLatin1(c.expectedZahlungsart)) << c.mode;
        EXPECT_EQ(field(QStringLiteral("Sprache")), QString::fromLatin1(c.expectedSprache)) << c.mode;
        // Each case cancels its changes, so the next one starts from the stored address.
        addresses()->cancel();
    }

    DbTable *contacts = dbm->Table(QStringLiteral("Ansprechpartner"));
    ASSERT_FALSE(contacts->isEmpty());
    ASSERT_TRUE(contacts->edit());
    // A short contact customer number is padded with zeros to five digits: "42" becomes "00042".
    contacts->findField(QStringLiteral("Kundennummer"))->setValue(QStringLiteral("42"));
    send(QStringLiteral("Ansprechpartner"), QStringLiteral("UPDATEDATASET"), QStringLiteral("Ansprechpartner IMPORT"));
    EXPECT_EQ(contacts->findField(QStringLiteral("Kundennummer"))->asString(), QStringLiteral("00042"));
    contacts->cancel();
}

TEST_P(AddressFrameTest, TheDetailTabAndTheWidthOfTheDetailsComeBack)
{
    open();
    // Switching to tab 1 and processing events lets the splitter take its real sizes before they
    // are read.
    frame->PageControl_3->setCurrentIndex(1);
    QApplication::processEvents();
    // The detail pane is made 40 pixels narrower, with the total kept, so the value saved differs
    // from the width the mask starts with.
    const int width = frame->SplitterDetails->sizes().value(1) - 40;
    const int total = frame->SplitterDetails->sizes().value(0) + frame->SplitterDetails->sizes().value(1);
    frame->SplitterDetails->setSizes({total - width, width});
    // The settings are written when the mask closes; a default of -1 tells a missing key apart
    // from a stored one.
    frame.reset();
    EXPECT_EQ(DesktopIniFile()->ReadInteger(QStringLiteral("Kalvo_LAAdressenFrame"),
                                            QStringLiteral("PageControl_3.TabIndex"), -1),
              1);
    EXPECT_EQ(DesktopIniFile()->ReadInteger(QStringLiteral("Kalvo_LAAdressenFrame"),
                                            QStringLiteral("AnsprechGroupBox_Width"), -1),
              width);
    // A new mask must bring back both the tab and the exact detail width.
    open();
    QApplication::processEvents();
    EXPECT_EQ(frame->PageControl_3->currentIndex(), 1);
    EXPECT_EQ(frame->SplitterDetails->sizes().value(1), width);
}

TEST_P(AddressFrameTest, OpeningAndClosingTheMaskLeavesEachHandlerOnce)
{
    // Two rounds show that closing leaves nothing behind that a second opening would register
    // again.
    for (int round = 0; round < 2; ++round) {
        open();
        // Every name must be registered exactly once while the mask is open, and not at all after
        // it is gone.
        for (const char *name : {"Adressen", "Ansprechpartner", "Sonderpreisliste"})
            EXPECT_EQ(registrations(QString::fromLatin1(name)), 1) << name << " round " << round;
        frame.reset();
        for (const char *name : {"Adressen", "Ansprechpartner", "Sonderpreisliste"})
            EXPECT_EQ(registrations(QString::fromLatin1(name)), 0) << name << " round " << round;
    }
}

// Every TEST_P above runs once for each database engine.
KALVO_INSTANTIATE_ENGINES(AddressFrameTest);

} // namespace
