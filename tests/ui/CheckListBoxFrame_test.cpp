/*
 * Checks TCheckListBoxFrame with seven "Name:value" items. SetCheckItems shows the chosen items
 * first, in the given order and checked, followed by the others unchecked in list order, and calls
 * the callback on each later change. GetCheckedItems writes the checked items in their current
 * list order. The tests drive buttons, keys, the filter and the width through the frame's
 * accessors.
 */
#include "support/BusTestSupport.h"

#include "ui/Zeb_CheckListBoxFrame.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Read from UTF-8 because one name holds a non-ASCII letter.
const QStringList kTabSheets = QString::fromUtf8("Aufträge:20,Adressen:30,Lager:40,FestTexte:50,Stammdaten:60,"
                                                 "OP-Liste:80,ET-VERKAUF:90")
                                   .split(QLatin1Char(','));

QStringList shownTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Anything not unchecked counts, so partly checked items are listed too.
QStringList checkedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() != Qt::Unchecked)
            texts << list->item(row)->text();
    }
    return texts;
}

class CheckListFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<TCheckListBoxFrame>();
        frame->resize(560, 260);
        // The callback counts the changes that each test then checks.
        frame->SetCheckItems(kTabSheets, {"Lager:40", "Adressen:30"}, [this] { ++changes; });
        frame->show();
    }
    std::unique_ptr<TCheckListBoxFrame> frame;
    int changes = 0;
};

} // namespace

TEST_F(CheckListFrameTest, ChosenTabsFirstThenTheOthersUnchecked)
{
    EXPECT_EQ(shownTexts(frame->List()), QString::fromUtf8("Lager,Adressen,Aufträge,FestTexte,Stammdaten,OP-Liste,"
                                                           "ET-VERKAUF")
                                             .split(QLatin1Char(',')));
    EXPECT_EQ(checkedTexts(frame->List()), (QStringList{"Lager", "Adressen"}));
    EXPECT_EQ(frame->GetCheckedItems(QString(), kTabSheets, false, false), QStringLiteral("Lager:40,Adressen:30"));
    // Filling the list does not call the callback.
    EXPECT_EQ(changes, 0);
}

TEST_F(CheckListFrameTest, CheckingAnItemReachesTheResultAndTheCallback)
{
    // Row 5 in the shown order Lager, Adressen, Aufträge, FestTexte, Stammdaten, OP-Liste is
    // OP-Liste.
    frame->List()->item(5)->setCheckState(Qt::Checked); // OP-Liste
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame->GetCheckedItems(QString(), kTabSheets, false, false),
              QStringLiteral("Lager:40,Adressen:30,OP-Liste:80"));
    frame->List()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(changes, 2);
    // With the last argument true the result holds the names only, each wrapped in the given
    // quote; Lager was unchecked and is missing.
    EXPECT_EQ(frame->GetCheckedItems(QStringLiteral("\""), kTabSheets, false, true),
              QStringLiteral("\"Adressen\",\"OP-Liste\""));
}

// Up moves Adressen from row 1 to row 0; Down twice moves it on to row 2 behind Lager and
// Aufträge. Each move counts as one change, three in all, and the result follows the new order.
TEST_F(CheckListFrameTest, UpAndDownMoveTheSelectedItem)
{
    frame->List()->setCurrentRow(1);
    QTest::mouseClick(frame->UpButton(), Qt::LeftButton);
    EXPECT_EQ(shownTexts(frame->List()).mid(0, 2), (QStringList{"Adressen", "Lager"}));
    EXPECT_EQ(frame->List()->currentRow(), 0);
    QTest::mouseClick(frame->DownButton(), Qt::LeftButton);
    QTest::mouseClick(frame->DownButton(), Qt::LeftButton);
    EXPECT_EQ(shownTexts(frame->List()).mid(0, 3), QString::fromUtf8("Lager,Aufträge,Adressen").split(','));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(frame->GetCheckedItems(QString(), kTabSheets, false, false), QStringLiteral("Lager:40,Adressen:30"));
}

// Ctrl+A checks and Ctrl+Y unchecks every item, like the two buttons; each action counts as one
// change, four in all, not one per item.
TEST_F(CheckListFrameTest, ButtonsAndKeysCheckOrUncheckEverything)
{
    QTest::mouseClick(frame->SelectAllButton(), Qt::LeftButton);
    EXPECT_EQ(checkedTexts(frame->List()).size(), 7);
    QTest::mouseClick(frame->DeselectAllButton(), Qt::LeftButton);
    EXPECT_TRUE(checkedTexts(frame->List()).isEmpty());
    QTest::keyClick(frame->List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(checkedTexts(frame->List()).size(), 7);
    QTest::keyClick(frame->List(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(checkedTexts(frame->List()).isEmpty());
    EXPECT_EQ(changes, 4);
}

// The filter shows names that begin with its text regardless of letter case: "st" leaves
// Stammdaten but not FestTexte. A check made under the filter stays after the filter is cleared,
// and so do the earlier checks.
TEST_F(CheckListFrameTest, FilterShowsMatchingNamesAndKeepsTheOthersChoices)
{
    frame->FilterEdit()->setText(QStringLiteral("st"));
    EXPECT_EQ(shownTexts(frame->List()), QStringList{"Stammdaten"});
    frame->List()->item(0)->setCheckState(Qt::Checked);
    frame->FilterEdit()->setText(QStringLiteral("A"));
    EXPECT_EQ(shownTexts(frame->List()), QString::fromUtf8("Adressen,Aufträge").split(','));
    frame->FilterEdit()->clear();
    EXPECT_EQ(checkedTexts(frame->List()), (QStringList{"Lager", "Adressen", "Stammdaten"}));
}

// The number of columns follows the width: four at 560 pixels, two at 300.
TEST_F(CheckListFrameTest, ColumnsFollowTheWidth)
{
    EXPECT_EQ(frame->Columns(), 4);
    frame->resize(300, 200);
    EXPECT_EQ(frame->Columns(), 2);
}
