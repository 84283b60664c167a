/*
 * Checks TCheckListModel, a list of entries in "name" or "name:number" form whose rows carry check
 * marks. SetCheckItems takes every entry and the chosen ones. The chosen entries are shown first,
 * checked and in their chosen order, and the rest follow unchecked in list order. Each test then
 * changes the rows through filters, moves and SetChecked and reads them back through Shown,
 * IsChecked and GetCheckedItems, whose rows are counted among the shown rows only. The two helpers
 * turn the shown rows into plain lists so that a whole row order can be compared at once.
 */
#include "core/Zeb_CheckListModel.h"

#include <gtest/gtest.h>

namespace {

// The number after the colon is what NumberOf reads, and GetCheckedItems writes these full entries
// back when this list is passed as its reference.
const QStringList kTabSheets = {"Aufträge:20",   "Adressen:30", "Lager:40",     "FestTexte:50",
                                "Stammdaten:60", "OP-Liste:80", "ET-VERKAUF:90"};

// Follows the current filter, so it returns only the rows the filter lets through.
QStringList shownNames(const TCheckListModel &model)
{
    QStringList names;
    for (const auto &item : model.Shown())
        names << item.name;
    return names;
}

// Row indexes count shown rows, so under a filter row 0 is the first matching entry, not the first
// entry.
QList<bool> shownChecks(const TCheckListModel &model)
{
    QList<bool> checks;
    for (int row = 0; row < model.ShownCount(); ++row)
        checks << model.IsChecked(row);
    return checks;
}

} // namespace

TEST(CheckListModel, ChosenTabsComeFirstCheckedInTheirOrder)
{
    TCheckListModel model;
    model.SetCheckItems(kTabSheets, {"Lager:40", "Adressen:30", "OP-Liste:80"});
    // The chosen entries match the list by their full text, and the unchosen ones keep list order:
    // Aufträge, FestTexte, Stammdaten, ET-VERKAUF.
    EXPECT_EQ(shownNames(model),
              (QStringList{"Lager", "Adressen", "OP-Liste", "Aufträge", "FestTexte", "Stammdaten", "ET-VERKAUF"}));
    EXPECT_EQ(shownChecks(model), (QList<bool>{true, true, true, false, false, false, false}));
    EXPECT_EQ(model.GetCheckedItems("", kTabSheets, false, false), "Lager:40,Adressen:30,OP-Liste:80");
}

TEST(CheckListModel, OrderedNamesMissingFromTheCheckListStayUnchecked)
{
    TCheckListModel model;
    // A chosen name that is not among the items, here C:3, still takes its place in the order but
    // is shown unchecked.
    model.SetCheckItems({"A:1", "B:2"}, {"C:3", "B:2"});
    EXPECT_EQ(shownNames(model), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(shownChecks(model), (QList<bool>{false, true, false}));
}

TEST(CheckListModel, DisabledAndGreyedNames)
{
    TCheckListModel model;
    // The third list marks entries as disabled and the fourth as greyed: B stays checked but
    // disabled, and C gets the Greyed mark without being disabled.
    model.SetCheckItems({"A", "B", "C"}, {"A", "B", "C"}, {"B"}, {"C"});
    const auto items = model.Shown();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].mark, TCheckListModel::Mark::Checked);
    EXPECT_EQ(items[1].mark, TCheckListModel::Mark::Checked);
    EXPECT_TRUE(items[1].disabled);
    EXPECT_EQ(items[2].mark, TCheckListModel::Mark::Greyed);
    EXPECT_FALSE(items[2].disabled);

    // Clearing all marks leaves the disabled B checked, and a direct SetChecked on it is ignored
    // too.
    model.SetAllChecked(false);
    EXPECT_EQ(shownChecks(model), (QList<bool>{false, true, false}));
    model.SetChecked(1, false);
    EXPECT_TRUE(model.IsChecked(1));
}

TEST(CheckListModel, FilterShowsNamesThatBeginWithItAndKeepsChoices)
{
    TCheckListModel model;
    model.SetCheckItems(kTabSheets, {"Adressen:30"});
    // The filter matches the start of the name in any letter case, so row 1 here is Aufträge,
    // which is then checked.
    model.SetFilter("a");
    EXPECT_EQ(shownNames(model), (QStringList{"Adressen", "Aufträge"}));
    model.SetChecked(1, true);
    model.SetFilter("LA");
    EXPECT_EQ(shownNames(model), (QStringList{"Lager"}));
    model.SetChecked(0, true);
    model.SetFilter("");
    EXPECT_EQ(model.ShownCount(), 7);
    // Items hidden by a filter still count: a filter never drops a choice.
    model.SetFilter("Fest");
    EXPECT_EQ(model.GetCheckedItems("", kTabSheets, false, false), "Adressen:30,Aufträge:20,Lager:40");
}

TEST(CheckListModel, MovingExchangesShownNeighbours)
{
    TCheckListModel model;
    model.SetCheckItems({"A", "B", "C", "D"}, {"A", "B", "C", "D"});
    // Moving swaps a row with its neighbour and returns its new row; at the top or bottom edge the
    // row stays where it is and its own index comes back.
    EXPECT_EQ(model.Move(2, -1), 1);
    EXPECT_EQ(shownNames(model), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(model.Move(0, -1), 0);
    EXPECT_EQ(model.Move(3, +1), 3);
    EXPECT_EQ(shownNames(model), (QStringList{"A", "C", "B", "D"}));

    model.SetCheckItems({"Anna", "Bert", "Abel", "Axel"}, {"Anna", "Bert", "Abel", "Axel"});
    model.SetFilter("A");
    // With the filter A, Bert is hidden, so Anna swaps with Abel, its next shown neighbour, and
    // Bert keeps its place.
    EXPECT_EQ(model.Move(0, +1), 1);
    model.SetFilter("");
    EXPECT_EQ(shownNames(model), (QStringList{"Abel", "Bert", "Anna", "Axel"}));
}

TEST(CheckListModel, GetCheckedItemsOptions)
{
    TCheckListModel model;
    model.SetCheckItems({"Lager:40", "Adressen:30", "Memo"}, {"Memo", "Lager"});
    const QStringList reference = {"Lager:40", "Adressen:0", "Memo:7"};
    // Each checked name takes its full entry from the reference, so Memo becomes Memo:7. The
    // unchecked Adressen is left out.
    EXPECT_EQ(model.GetCheckedItems("", reference, false, false), "Memo:7,Lager:40");
    // The quote wraps each entry, and the fourth argument true writes names without their numbers.
    EXPECT_EQ(model.GetCheckedItems("'", reference, false, true), "'Memo','Lager'");
    // With the third argument true the unchecked entries follow the checked ones, as bare names.
    EXPECT_EQ(model.GetCheckedItems("", reference, true, false), "Memo:7,Lager:40,Adressen");
    // With an empty reference there is nothing to take numbers from, so only names are written,
    // joined by the given separator.
    EXPECT_EQ(model.GetCheckedItems("", {}, true, false, ';'), "Memo;Lager;Adressen");
    model.SetAllChecked(false);
    EXPECT_EQ(model.GetCheckedItems("", reference, false, false), "");
}

TEST(CheckListModel, NamesAndNumbersOfEntries)
{
    EXPECT_EQ(TCheckListModel::NameOf("OP-Liste:80"), "OP-Liste");
    EXPECT_EQ(TCheckListModel::NumberOf("OP-Liste:80"), 80);
    EXPECT_EQ(TCheckListModel::NameOf("Memo"), "Memo");
    EXPECT_EQ(TCheckListModel::NumberOf("Memo"), 0);
    // The text after a colon counts as a number only when it is one; otherwise the whole text is
    // the name and the number is 0.
    EXPECT_EQ(TCheckListModel::NameOf("Zeit: Beginn"), "Zeit: Beginn");
    EXPECT_EQ(TCheckListModel::NumberOf("Zeit: Beginn"), 0);
}

TEST(CheckListModel, ColumnsPerWidth)
{
    // At least one column even at width 0; the second column appears at width 270, and 700 gives
    // five.
    EXPECT_EQ(CheckListColumns(0), 1);
    EXPECT_EQ(CheckListColumns(269), 1);
    EXPECT_EQ(CheckListColumns(270), 2);
    EXPECT_EQ(CheckListColumns(700), 5);
}
