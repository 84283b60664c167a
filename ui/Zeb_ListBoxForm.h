#pragma once

#include "core/Zeb_UserInterface.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_PopupForm.h"

#include <QStringList>

class QDialogButtonBox;
class QListWidget;

// The list choice window: a list of texts to choose one from. Enter or a
// mouse click chooses, Escape aborts, Delete removes the selected item.
// Opened under an owner control (borderless, placed by ListWindowRect) or,
// without one, as a small tool window centred on the main window.
class TListBoxForm : public TPopupForm {
    Q_OBJECT
public:
    TListBoxForm(QWidget *ownerControl, const QStringList &items, int initialIndex, bool showButtons,
                 const QString &caption, TColor colour);

    QListWidget *ListBox = nullptr;
    QDialogButtonBox *Buttons = nullptr;

    // The items as they are now (after deletions).
    QStringList Items() const;
    // The chosen row, or -1 while nothing is chosen or after an abort.
    int ChosenIndex() const { return chosen_; }

    void Choose(int row);
    void Abort();
    void DeleteSelected();

    // Shows the window modally and returns the chosen row (or -1).
    int ExecModal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void ClosedUnfinished() override { chosen_ = -1; }

private:
    void placeUnder(QWidget *ownerControl);
    void placeCentred(const QString &caption);

    int chosen_ = -1;
};

// The window behind ChooseFromList of core/Zeb_UserInterface.h (which see),
// for a list that is not empty.
int RunListBoxForm(QWidget *ownerControl, QStringList &items, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers);

// What a finished list window gives its caller (see ChooseFromList).
int ApplyListChoice(const TListBoxForm &form, QStringList &items, QString &text, const QString &markers);
