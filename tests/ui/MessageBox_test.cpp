/*
 * Tests the message box wrapper and its helpers. A trailing brace block in the message text can
 * name a default button by letter, set options such as Color, and left-align the text with a
 * leading '<', while ';' splits it into lines. The tests drive key and mouse events straight into
 * the widgets and check the default button and whether Enter is refused. They then check German
 * labels, headless answers, log lines and numbered error texts read from ZEB_INFO.ASC.
 */
#include "support/FormTestSupport.h"

#include "ui/Zeb_Dialogs.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Sends both a press and a release to this exact widget with sendEvent, so the events are handled
// synchronously and do not depend on which widget has focus.
void pressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

QLabel *textLabel(QMessageBox &box)
{
    // Looks up the box's internal text label by the object name Qt gives it; this returns null if
    // no such child exists, so callers assert before using it.
    return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
}

} // namespace

TEST(MessageBox, LowerCaseLetterRefusesAnImmediateEnter)
{
    TZebMessageBox box(QMessageBox::Question, QStringLiteral("Auftrag löschen?{j}"),
                       QMessageBox::Yes | QMessageBox::No);
    box.show();
    EXPECT_EQ(box.DefaultAnswer(), QMessageBox::Yes);
    EXPECT_EQ(static_cast<QAbstractButton *>(box.defaultButton()), box.button(QMessageBox::Yes));
    // A lowercase letter makes the box start out refusing confirmation, although Yes is already
    // its default button.
    EXPECT_TRUE(box.RefusesConfirmation());
    pressKey(&box, Qt::Key_Return);
    // A Space sent to the default button itself is refused too, so neither key may close the box
    // or record a clicked button.
    pressKey(box.button(QMessageBox::Yes), Qt::Key_Space);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.clickedButton(), nullptr);

    pressKey(&box, Qt::Key_Right); // any other key arms the box
    EXPECT_FALSE(box.RefusesConfirmation());
    pressKey(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.clickedButton(), box.button(QMessageBox::Yes));
}

TEST(MessageBox, UpperCaseLetterTakesEnterAtOnce)
{
    TZebMessageBox box(QMessageBox::Question, QStringLiteral("Auftrag löschen?{J}"),
                       QMessageBox::Yes | QMessageBox::No);
    box.show();
    EXPECT_FALSE(box.RefusesConfirmation());
    pressKey(&box, Qt::Key_Return);
    // With an uppercase letter the first Return closes the box at once and counts as a click on
    // Yes.
    EXPECT_EQ(box.clickedButton(), box.button(QMessageBox::Yes));
}

TEST(MessageBox, AClickArmsARefusingBox)
{
    TZebMessageBox box(QMessageBox::Question, QStringLiteral("Weiter?{n}"), QMessageBox::Yes | QMessageBox::No);
    box.show();
    EXPECT_EQ(box.DefaultAnswer(), QMessageBox::No);
    // Only a press is sent, with no release, so no click completes; the press alone is enough to
    // arm the box.
    QTest::mousePress(box.button(QMessageBox::Yes), Qt::LeftButton);
    EXPECT_FALSE(box.RefusesConfirmation());
}

TEST(MessageBox, DefaultButtonsOfTheLetters)
{
    struct Case {
        const char *text;
        QList<MsgButton> buttons;
        MsgButton expected;
    };
    const QList<MsgButton> yesNo = {MsgButton::Yes, MsgButton::No};
    const QList<MsgButton> yesNoCancel = {MsgButton::Yes, MsgButton::No, MsgButton::Cancel};
    // A box with no letter falls back to No. A letter whose button is missing, such as {C} with
    // only Yes and No, also yields No. A lone OK button stays the default whatever letter is
    // given.
    const Case cases[] = {
        {"Frage", yesNo, MsgButton::No},
        {"Frage{Y}", yesNo, MsgButton::Yes},
        {"Frage{C}", yesNoCancel, MsgButton::Cancel},
        {"Frage{C}", yesNo, MsgButton::No},
        {"Info{J}", {MsgButton::OK}, MsgButton::OK},
        {"Wiederholen{r}", {MsgButton::Retry, MsgButton::Abort}, MsgButton::Retry},
        {"Alle{A}", {MsgButton::All, MsgButton::No}, MsgButton::All},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultButtonOf(LayoutMessageText(QString::fromLatin1(c.text)), c.buttons), c.expected) << c.text;
}

TEST(MessageBox, TheBoxDefaultsToTheButtonItsTextNames)
{
    const struct {
        const char *text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton expected;
    } cases[] = {
        {"Frage{C}", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
        {"Info{J}", QMessageBox::Ok, QMessageBox::Ok},
        {"Abbrechen{x}", QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry},
    };
    for (const auto &c : cases) {
        TZebMessageBox box(QMessageBox::Question, QString::fromLatin1(c.text), c.buttons);
        EXPECT_EQ(box.DefaultAnswer(), c.expected) << c.text;
    }
}

TEST(MessageBox, LinesAlignmentAndColour)
{
    TZebMessageBox box(QMessageBox::Warning, QStringLiteral("<Erste Zeile;zweite{Color=clYellow}"), QMessageBox::Ok);
    // ';' becomes a line break, and the shorter line is padded with trailing spaces to the longer
    // one's length: "zweite" (6) gets 5 spaces to match "Erste Zeile" (11).
    EXPECT_EQ(box.text(), QStringLiteral("Erste Zeile\nzweite     "));
    ASSERT_NE(textLabel(box), nullptr);
    EXPECT_TRUE(textLabel(box)->alignment() & Qt::AlignLeft);
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(MessageBox, GermanButtons)
{
    TZebMessageBox box(QMessageBox::Question, QStringLiteral("Frage"),
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Bestätigen"));
}

TEST(MessageBox, WithoutDisplayQuestionsAnswerTheirDefaultButton)
{
    ProgramEnvironment program;
    // Inside ProgramEnvironment, dialogs must not block, so each Ask call returns at once with the
    // button the text would make default.
    ASSERT_TRUE(DialogsNeverBlock());
    EXPECT_EQ(AskYesNo(0, QStringLiteral("Speichern?{j}")), MsgButton::Yes);
    EXPECT_EQ(AskYesNo(0, QStringLiteral("Speichern?")), MsgButton::No);
    EXPECT_EQ(AskYesNoCancel(0, QStringLiteral("Speichern?{c}")), MsgButton::Cancel);
    // Several options share one brace block separated by commas; the letter J still selects Yes
    // alongside the Color entry.
    EXPECT_EQ(AskYesNoCancel(0, QStringLiteral("Speichern?{J,Color=clRed}")), MsgButton::Yes);
}

TEST(MessageBox, ErrorAndWarningBoxesAreLoggedWithoutTheirOptions)
{
    ProgramEnvironment program;
    ShowError(0, QStringLiteral("Platte voll{Color=clRed}"));
    ShowWarning(0, QStringLiteral("Bestand knapp{Color=clYellow}"));
    const QString log = ReadUtf8(DefaultLogFileName());
    // The level field is padded to a fixed width (ERROR plus two spaces matches WARNING), and the
    // station number is right-aligned in three places.
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR  ] [Station=  1] [User=tester] Platte voll")));
    EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] [Station=  1] [User=tester] Bestand knapp")));
    EXPECT_FALSE(log.contains(QStringLiteral("Color=")));
}

TEST(MessageBox, NumberedErrorsStartWithMessage2049)
{
    ProgramEnvironment program;
    // Each line holds a number and a text in which '#' is replaced by the argument; entry 2049
    // gives the heading that precedes the numbered message.
    WriteUtf8(program.dir.filePath(QStringLiteral("ZEB_INFO.ASC")),
              QStringLiteral("2049 Fehler Nr. #\r\n1002 Datei # fehlt\r\n"));
    // Called after the file is written, so that the lookups below take their texts from it.
    ResetMessageTexts();
    // 2049 supplies "Fehler Nr. 1002", 1002 supplies "Datei Kalvorix.INI fehlt", and the two are
    // joined with ';'.
    EXPECT_EQ(ErrorBoxText(1002, QStringLiteral("Kalvorix.INI")),
              QStringLiteral("Fehler Nr. 1002;Datei Kalvorix.INI fehlt"));
    // Number 0 passes the given text through unchanged, with no heading added.
    EXPECT_EQ(ErrorBoxText(0, QStringLiteral("frei;formuliert")), QStringLiteral("frei;formuliert"));
    const MessageLayout layout = LayoutMessageText(ErrorBoxText(1002, QStringLiteral("X")));
    // The ';' between the heading and the message yields exactly two layout lines.
    EXPECT_EQ(layout.lines.size(), 2);
}
