/*
 * Tests TListBoxForm together with ApplyListChoice and ChooseFromList. A form is built from items,
 * an initial index, whether to show buttons, a title and a colour. Arrow keys only move. Return, a
 * click or OK chooses, Escape aborts with -1, and Delete removes the current item from the form's
 * list. ApplyListChoice returns the chosen index and, unless aborted, copies the form's items back
 * to the caller. It also writes the chosen text with the characters of its last argument removed.
 */
#include "support/FormTestSupport.h"

#include "core/Zeb_Dialogs.h"
#include "ui/Zeb_ListBoxForm.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The bracket and star markers are there for the removal of characters; "*Nachnahme*" with "*[]"
// becomes "Nachnahme".
const QStringList kItems{"[Bar]", "Rechnung", "*Nachnahme*", "Vorkasse"};

} // namespace

TEST(ListChoice, EnterChoosesTheSelectedItem)
{
    TListBoxForm form(nullptr, kItems, 0, false, QStringLiteral("Zahlungsart"), clWindow);
    form.show();
    EXPECT_EQ(form.ListBox->currentRow(), 0);
    QTest::keyClick(form.ListBox, Qt::Key_Down);
    QTest::keyClick(form.ListBox, Qt::Key_Down);
    EXPECT_FALSE(form.Finished()); // moving with the keys chooses nothing
    QTest::keyClick(form.ListBox, Qt::Key_Return);
    EXPECT_TRUE(form.Finished());
    // Two Down keys from row 0 leave row 2 as the choice.
    EXPECT_EQ(form.ChosenIndex(), 2);
    QStringList items = kItems;
    QString text;
    EXPECT_EQ(ApplyListChoice(form, items, text, QStringLiteral("*[]")), 2);
    EXPECT_EQ(text, QStringLiteral("Nachnahme"));
}

TEST(ListChoice, EscapeAbortsAndLeavesTheCallersListAlone)
{
    TListBoxForm form(nullptr, kItems, 1, false, QStringLiteral("Zahlungsart"), clWindow);
    form.show();
    // Delete changes only the form's own list; the abort that follows must keep it from reaching
    // the caller.
    QTest::keyClick(form.ListBox, Qt::Key_Delete);
    QTest::keyClick(form.ListBox, Qt::Key_Escape);
    EXPECT_TRUE(form.Finished());
    EXPECT_EQ(form.ChosenIndex(), -1);
    QStringList items = kItems;
    QString text = QStringLiteral("unverändert");
    EXPECT_EQ(ApplyListChoice(form, items, text, QString()), -1);
    EXPECT_EQ(items, kItems);
    EXPECT_EQ(text, QStringLiteral("unverändert"));
}

TEST(ListChoice, DeletionsReachTheCallerWithTheChoice)
{
    TListBoxForm form(nullptr, kItems, 1, false, QStringLiteral("Zahlungsart"), clWindow);
    form.show();
    // After "Rechnung" at index 1 is deleted, "*Nachnahme*" moves to index 1 and becomes current,
    // so Return chooses it.
    QTest::keyClick(form.ListBox, Qt::Key_Delete); // removes "Rechnung"
    EXPECT_EQ(form.Items(), (QStringList{"[Bar]", "*Nachnahme*", "Vorkasse"}));
    QTest::keyClick(form.ListBox, Qt::Key_Return);
    QStringList items = kItems;
    QString text;
    EXPECT_EQ(ApplyListChoice(form, items, text, QStringLiteral("[]*")), form.ChosenIndex());
    EXPECT_EQ(items, (QStringList{"[Bar]", "*Nachnahme*", "Vorkasse"}));
    EXPECT_EQ(form.ChosenIndex(), 1);
    EXPECT_EQ(text, QStringLiteral("Nachnahme"));
}

TEST(ListChoice, AMouseClickChooses)
{
    TListBoxForm form(nullptr, kItems, 0, false, QStringLiteral("Zahlungsart"), clWindow);
    form.show();
    const QRect rect = form.ListBox->visualItemRect(form.ListBox->item(3));
    QTest::mouseClick(form.ListBox->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(form.ChosenIndex(), 3);
}

TEST(ListChoice, InitialIndexIsLimitedToTheLastItemAndTheColourIsUsed)
{
    // Index 99 is clamped to 3, the last of four items; "clYellow" becomes the list's base colour.
    TListBoxForm form(nullptr, kItems, 99, false, QStringLiteral("Zahlungsart"), ColourFromText("clYellow", 0));
    EXPECT_EQ(form.ListBox->currentRow(), 3);
    EXPECT_EQ(form.ListBox->palette().color(QPalette::Base), QColor(255, 255, 0));
}

TEST(ListChoice, ButtonsOnlyWithoutOwnerAndWhenAsked)
{
    TListBoxForm plain(nullptr, kItems, 0, false, QStringLiteral("Zahlungsart"), clWindow);
    // Without the button flag no button box is created.
    EXPECT_EQ(plain.Buttons, nullptr);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Zahlungsart"));
    TListBoxForm withButtons(nullptr, kItems, 0, true, QStringLiteral("Zahlungsart"), clWindow);
    ASSERT_NE(withButtons.Buttons, nullptr);
    withButtons.show();
    withButtons.ListBox->setCurrentRow(1);
    withButtons.Buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(withButtons.ChosenIndex(), 1);
}

TEST(ListChoice, UnderAnOwnerTheListOpensAtItsLowerLeftCorner)
{
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(20, 30, 150, 22);
    window.show();
    // With an owner widget the form opens one pixel left of the owner's lower-left corner,
    // frameless and at least as wide as the owner, with black text.
    TListBoxForm form(edit, kItems, 0, false, QString(), clWindow);
    const QPoint corner = edit->mapToGlobal(QPoint(0, edit->height()));
    EXPECT_EQ(form.x(), corner.x() - 1);
    EXPECT_EQ(form.y(), corner.y());
    EXPECT_GE(form.width(), 150);
    EXPECT_EQ(form.ListBox->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
}

TEST(ListChoice, EmptyListsAndRunsWithoutDisplayChooseNothing)
{
    ProgramEnvironment program;
    QStringList empty;
    QString text = QStringLiteral("x");
    // An empty list returns -1 at once.
    EXPECT_EQ(ChooseFromList(nullptr, empty, 0, true, QStringLiteral("Leer"), clWindow, text), -1);
    QStringList items = kItems;
    // In this environment dialogs never block, so ChooseFromList returns -1 and leaves both the
    // items and the text unchanged.
    ASSERT_TRUE(DialogsNeverBlock());
    EXPECT_EQ(ChooseFromList(nullptr, items, 0, true, QStringLiteral("Wahl"), clWindow, text), -1);
    EXPECT_EQ(items, kItems);
    EXPECT_EQ(text, QStringLiteral("x"));
}
