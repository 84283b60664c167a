/*
 * Tests the input prompt parser, the comma-text history encoding and TInputDialog. A message is
 * split at ';' into caption and label, and a picture in braces masks the edit field. The history
 * is kept under a key in the DIALOGINPUTSTACK section of the main ini file, newest entry first.
 * AskInput without a display cancels unless a hook set with SetInputAnswerHook answers.
 */
#include "support/FormTestSupport.h"

#include "ui/Zeb_InputDialog.h"
#include "ui/Zeb_MaskEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

TEST(InputPrompt, CaptionLabelAndPicture)
{
    struct Case {
        const char *message;
        const char *caption;
        const char *label;
        const char *picture;
    };
    // Worked example: "Datum;Lieferdatum:{99.99.9999}" gives caption Datum, label
    // "Datum\nLieferdatum:" and the picture from inside the braces. Without ';' both caption and
    // label are the whole text, and a brace that is never closed still yields the picture up to
    // the end.
    const Case cases[] = {
        {"Menge;Bitte die Menge eingeben", "Menge", "Menge\nBitte die Menge eingeben", ""},
        {"Datum;Lieferdatum:{99.99.9999}", "Datum", "Datum\nLieferdatum:", "99.99.9999"},
        {"Nur ein Text", "Nur ein Text", "Nur ein Text", ""},
        {"PLZ{99999", "PLZ", "PLZ", "99999"},
    };
    for (const Case &c : cases) {
        const InputPrompt prompt = ParseInputPrompt(QString::fromLatin1(c.message));
        EXPECT_EQ(prompt.caption, QString::fromLatin1(c.caption)) << c.message;
        EXPECT_EQ(prompt.label, QString::fromLatin1(c.label)) << c.message;
        EXPECT_EQ(prompt.picture, QString::fromLatin1(c.picture)) << c.message;
    }
}

TEST(InputDialog, ThePictureInBracesMasksTheField)
{
    ProgramEnvironment program;
    TInputDialog dialog(nullptr, TInputType::Integer, QStringLiteral("Menge;Menge:{##,###}"), QString(), QString());
    dialog.show();
    // Under "##,###", six typed digits give "12.345": only five digit places take input, and the
    // comma place is shown as a dot.
    QTest::keyClicks(dialog.Edit, QStringLiteral("123456"));
    EXPECT_EQ(dialog.Edit->text(), QStringLiteral("12.345"));
    TInputDialog date(nullptr, TInputType::Text, QStringLiteral("Code;Code:{!!-99}"), QString(), QString());
    date.show();
    // In this picture '!' turns letters to upper case and '-' is inserted as a literal, so ab12
    // becomes AB-12.
    QTest::keyClicks(date.Edit, QStringLiteral("ab12"));
    EXPECT_EQ(date.Edit->text(), QStringLiteral("AB-12"));
}

TEST(InputHistory, CommaTextRoundTrips)
{
    // The cases cover blanks, commas and quotes inside items, a single empty item, and an empty
    // item in the middle.
    const QList<QStringList> cases = {
        {"eins", "zwei"},
        {"mit Blank", "mit,Komma", "mit \"Zitat\""},
        {""},
        {"a", "", "b"},
    };
    for (const QStringList &items : cases)
        EXPECT_EQ(FromCommaText(ToCommaText(items)), items) << ToCommaText(items).toStdString();
    // Items holding a blank, comma or quote are quoted, and inner quotes are doubled.
    EXPECT_EQ(ToCommaText({"mit Blank", "x,y", "q\"q"}), "\"mit Blank\",\"x,y\",\"q\"\"q\"");
    // Empty text decodes to no items. Since {""} must round-trip, ToCommaText({""}) cannot be
    // empty text.
    EXPECT_EQ(FromCommaText(""), QStringList{});
}

TEST(InputDialog, HistoryIsReadAndStoredUnderItsKey)
{
    ProgramEnvironment program({QStringLiteral("[DIALOGINPUTSTACK]\r\nSUCHE=Darjeeling,\"Earl Grey\"\r\n")});
    TInputDialog dialog(nullptr, TInputType::Text, QStringLiteral("Suche;Suchbegriff:"), QString(),
                        QStringLiteral("SUCHE"));
    EXPECT_EQ(dialog.History(), (QStringList{"Darjeeling", "Earl Grey"}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Suche"));
    EXPECT_EQ(dialog.PromptLabel->text(), QStringLiteral("Suche\nSuchbegriff:"));
    dialog.Edit->setText(QStringLiteral("Sencha"));
    // Accepting puts the new entry at the front of the stored history and quotes "Earl Grey" again
    // on writing.
    EXPECT_TRUE(dialog.Accept());
    EXPECT_EQ(dialog.Result(), QMessageBox::Ok);
    EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("DIALOGINPUTSTACK"), QStringLiteral("SUCHE"), QString()),
              QStringLiteral("Sencha,Darjeeling,\"Earl Grey\""));
}

TEST(InputDialog, AnInvalidDateIsRefusedWithWarning2202)
{
    ProgramEnvironment program;
    // Text of message 2202, with '#' standing for the entered value. ResetMessageTexts makes the
    // texts be read again from this file.
    WriteUtf8(program.dir.filePath(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("2202 Kein gültiges Datum: #\r\n"));
    ResetMessageTexts();
    TInputDialog dialog(nullptr, TInputType::Date, QStringLiteral("Datum;Lieferdatum:"), QStringLiteral("32.13.2026"),
                        QString());
    ASSERT_NE(dialog.DateButton, nullptr);
    // The invalid date is refused, the dialog stays open, and the warning text with the date
    // filled in goes to the default log file.
    EXPECT_FALSE(dialog.Accept());
    EXPECT_FALSE(dialog.Finished());
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("Kein gültiges Datum: 32.13.2026")));
    dialog.Edit->setText(QStringLiteral("13.12.2026"));
    EXPECT_TRUE(dialog.Accept());
    EXPECT_TRUE(dialog.Finished());
}

TEST(InputDialog, KeysOfTheEditField)
{
    ProgramEnvironment program;
    TInputDialog dialog(nullptr, TInputType::Text, QStringLiteral("Name;Name:"), QStringLiteral("Tee"), QString());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.Edit->setFocus();
    // F4 clears the field.
    QTest::keyClick(dialog.Edit, Qt::Key_F4);
    EXPECT_EQ(dialog.Edit->text(), QString());
    QTest::keyClicks(dialog.Edit, QStringLiteral("Rooibos"));
    // Return in the edit field only moves focus to OK; Return on OK then accepts.
    QTest::keyClick(dialog.Edit, Qt::Key_Return);
    EXPECT_FALSE(dialog.Finished()); // Enter only moves to the OK button
    EXPECT_TRUE(dialog.OkButton->hasFocus());
    QTest::keyClick(dialog.OkButton, Qt::Key_Return);
    EXPECT_TRUE(dialog.Finished());
    EXPECT_EQ(dialog.Result(), QMessageBox::Ok);
    EXPECT_EQ(dialog.Text(), QStringLiteral("Rooibos"));
}

TEST(InputDialog, EscapeCancels)
{
    ProgramEnvironment program;
    TInputDialog dialog(nullptr, TInputType::Integer, QStringLiteral("Menge;Menge:"), QStringLiteral("5"), QString());
    dialog.show();
    QTest::keyClick(dialog.Edit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.Finished());
    EXPECT_EQ(dialog.Result(), QMessageBox::Cancel);
}

TEST(InputDialog, NumberFieldsTakeOnlyNumbers)
{
    ProgramEnvironment program;
    TInputDialog dialog(nullptr, TInputType::Integer, QStringLiteral("Menge;Menge:"), QString(), QString());
    dialog.show();
    QTest::keyClicks(dialog.Edit, QStringLiteral("12a3"));
    EXPECT_EQ(dialog.Edit->text(), QStringLiteral("123"));
}

TEST(InputDialog, WithoutDisplayAskInputCancelsAndKeepsTheText)
{
    ProgramEnvironment program;
    QString text = QStringLiteral("alt");
    // Without a display and without a hook, AskInput returns Cancel and leaves the caller's text
    // as it was.
    EXPECT_EQ(AskInput(nullptr, text, TInputType::Text, 0, QStringLiteral("Frage;Text:")), QMessageBox::Cancel);
    EXPECT_EQ(text, QStringLiteral("alt"));
}

TEST(InputDialog, WithoutDisplayAHookAnswersAndTheHistoryIsKept)
{
    ProgramEnvironment program({QStringLiteral("[DIALOGINPUTSTACK]\r\nSUCHE=Sencha,Darjeeling\r\n")});
    QString seenPrompt;
    // The hook gets the whole message as passed, before it is split into caption and label.
    SetInputAnswerHook([&seenPrompt](int, const QString &prompt, const QString &) -> std::optional<QString> {
        seenPrompt = prompt;
        return QStringLiteral("darjeeling ");
    });
    QString text = QStringLiteral("alt");
    EXPECT_EQ(AskInput(nullptr, text, TInputType::Text, 0, QStringLiteral("Suche;Tee:"), QStringLiteral("SUCHE")),
              QMessageBox::Ok);
    EXPECT_EQ(text, QStringLiteral("darjeeling "));
    EXPECT_EQ(seenPrompt, QStringLiteral("Suche;Tee:"));
    // Trailing blanks cut, the same entry in other letter case replaced.
    EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("DIALOGINPUTSTACK"), QStringLiteral("SUCHE"), QString()),
              QStringLiteral("darjeeling,Sencha"));
    // A hook that returns no value makes AskInput cancel.
    SetInputAnswerHook([](int, const QString &, const QString &) { return std::optional<QString>(); });
    EXPECT_EQ(AskInput(nullptr, text, TInputType::Text, 0, QStringLiteral("Suche;Tee:")), QMessageBox::Cancel);
    // An empty hook restores the no-hook state for later tests.
    SetInputAnswerHook({});
}
