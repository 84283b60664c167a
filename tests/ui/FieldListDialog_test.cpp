/*
 * Tests TZeb_FieldListDialogForm, a checklist of field names built from a table's fields, extra
 * placeholder names, the current list and locked names. Extras come first and table fields follow
 * in table order. Rows named in the current list start ticked. Picked() joins the ticked names
 * with commas in row order, so ticking and moving rows decides the result. Locked rows are
 * disabled and keep their tick state through SetAllChecked. Two helpers read the rows back by
 * text.
 */
#include "support/BusTestSupport.h"

#include "ui/Zeb_CheckListBoxFrame.h"
#include "ui/Zeb_FieldListDialog.h"

#include <QListWidget>

namespace {

// Field names of the table offered in the dialog, in table order.
const QStringList kFields{"KundenNr", "Name", "Ort", "Plz"};
// Extra names that are placed above the table fields when passed.
const QStringList kExtras{"<FIELDNAME>", "<FIELDVALUE>", "<FIELDVALUE*>"};

// Collects the text of each row from top to bottom.
QStringList rowTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Returns the first row whose text matches exactly, or -1. The callers pass names that exist and
// use the result unchecked.
int rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == text)
            return row;
    return -1;
}

} // namespace

TEST(FieldListDialog, ExtrasComeFirstAndTheCurrentNamesAreTicked)
{
    struct Case {
        const char *name;
        QStringList current;
        QStringList extras;
        QStringList rows;
        QString picked; // without touching anything
    };
    // Current names match ignoring case and surrounding blanks, and Picked() gives the table's
    // spelling ("ort" gives "Ort"). Unknown names are dropped. The result follows row order, so
    // "Ort,KundenNr" comes back as "KundenNr,Ort".
    const Case cases[] = {
        {"plain", {"Ort", "KundenNr"}, {}, kFields, "KundenNr,Ort"},
        {"extras first", {"<FIELDVALUE>", "Plz"}, kExtras, kExtras + kFields, "<FIELDVALUE>,Plz"},
        {"letter case of the stored list", {"ort", " name "}, {}, kFields, "Name,Ort"},
        {"a name the table lost is dropped", {"Gone", "Plz"}, {}, kFields, "Plz"},
        {"nothing current", {}, kExtras, kExtras + kFields, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZeb_FieldListDialogForm form(nullptr, QStringLiteral("Kunden"), kFields, c.current, 3, QString(), c.extras,
                                      {});
        EXPECT_EQ(rowTexts(form.CheckList->List()), c.rows);
        EXPECT_EQ(form.Picked(), c.picked);
    }
}

TEST(FieldListDialog, TickingAndMovingGiveTheNamesInListOrder)
{
    TZeb_FieldListDialogForm form(nullptr, QStringLiteral("Kunden"), kFields, {"Name"}, 3, QString(), {}, {});
    QListWidget *list = form.CheckList->List();
    // Plz is in row 3 below Name, so the result reads "Name,Plz".
    list->item(rowOf(list, "Plz"))->setCheckState(Qt::Checked);
    EXPECT_EQ(form.Picked(), QStringLiteral("Name,Plz"));
    list->setCurrentRow(rowOf(list, "Plz"));
    // Two moves up take Plz from row 3 to row 1, which pushes Name to row 2 and reverses their
    // order in the result.
    form.CheckList->MoveSelected(-1);
    form.CheckList->MoveSelected(-1);
    EXPECT_EQ(form.Picked(), QStringLiteral("Plz,Name"));
}

TEST(FieldListDialog, LockedNamesCannotBeTickedNorUnticked)
{
    // Name and Ort are locked, and of the two only Ort starts ticked.
    TZeb_FieldListDialogForm form(nullptr, QStringLiteral("Kunden"), kFields, {"Ort"}, 3, QString(), {},
                                  {"Name", "Ort"});
    QListWidget *list = form.CheckList->List();
    EXPECT_FALSE(list->item(rowOf(list, "Name"))->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(list->item(rowOf(list, "Plz"))->flags().testFlag(Qt::ItemIsEnabled));
    // Ticking all leaves the locked Name unticked, and unticking all keeps the locked Ort ticked.
    form.CheckList->SetAllChecked(true);
    EXPECT_EQ(form.Picked(), QStringLiteral("KundenNr,Ort,Plz"));
    form.CheckList->SetAllChecked(false);
    EXPECT_EQ(form.Picked(), QStringLiteral("Ort"));
}

TEST(FieldListDialog, CaptionIsTheTableAndTheCallingWindow)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Feldeigenschaften"));
    // The caption is "<table> - <owner's title>", or just the table name without an owner.
    TZeb_FieldListDialogForm titled(&owner, QStringLiteral("Kunden"), kFields, {}, 3, QString(), {}, {});
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Kunden - Feldeigenschaften"));
    TZeb_FieldListDialogForm alone(nullptr, QStringLiteral("Kunden"), kFields, {}, 3, QString(), {}, {});
    EXPECT_EQ(alone.windowTitle(), QStringLiteral("Kunden"));
}
