#pragma once

#include "core/Zeb_Colours.h"
#include "core/Zeb_Geometry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

// The windows that code without widgets asks for when it needs a person: a
// message box, a password, the progress window, a date or a choice from a
// list. The widget layer installs its implementation at start-up; without one
// (a test, a scripted run, a service) every request is answered as a window on
// a screen that nobody watches would be: the text goes to the log and the
// default is taken.
enum class BoxKind { Error, Warning, Information, Question };

class TUserInterface {
public:
    virtual ~TUserInterface() = default;

    // True when windows cannot wait for a user (no display to answer them).
    virtual bool NeverBlocks() const = 0;
    virtual void Beep() = 0;
    // Shows a message box of the kind with the buttons (a message text as
    // core/Zeb_Dialogs.h describes it) and returns the button pressed.
    virtual MsgButton ShowBox(BoxKind kind, const QString &text, const QList<MsgButton> &buttons, QObject *control) = 0;
    // The password dialog until its text is accepted or it is cancelled.
    virtual bool AskPassword(QObject *owner, const QString &expectedPassword, const QString &prompt,
                             const QString &caption) = 0;
    virtual void ShowProgress(const QString &caption, int maximum1, const QString &name1, int maximum2,
                              const QString &name2, const QString &info, bool autoClose) = 0;
    virtual bool UpdateProgress(int position1, const QString &status, int position2) = 0;
    virtual void CloseProgress() = 0;
    virtual bool PickDate(QObject *control, QDate &date, const QString &caption, const QDate &startDate) = 0;
    virtual int ChooseFromList(QObject *owner, QStringList &items, int initialIndex, bool showButtons,
                               const QString &caption, TColor colour, QString &text, const QString &markers) = 0;
};

// Installs the implementation (not owned; nullptr removes it).
void InstallUserInterface(TUserInterface *userInterface);
// The installed implementation, else null.
TUserInterface *UserInterface();

// A beep where a user can hear it; nothing without a user interface.
void Beep();

// ---- the progress window of long operations

// Opens (or reuses) the progress window. Name 1 defaults to "Records"; bar 2
// is shown only when maximum2 > 0. The info text is message `messageNumber`
// filled with `info` when the number is not 0.
void ShowProgress(const QString &caption, int maximum1, const QString &name1 = QStringLiteral("Records"),
                  int maximum2 = 0, const QString &name2 = QString(), int messageNumber = 0,
                  const QString &info = QString(), bool autoClose = false);
// Shows the positions; false when the caller should stop: the user pressed
// "Abbrechen", or the work is complete and the window closed itself. True
// without a window or with maximum 1 = 0.
bool UpdateProgress(int position1, const QString &status = QString(), int position2 = 0);
void CloseProgress();
// True when a progress window can be shown at all.
bool CanShowProgress();

// ---- choosing

// Lets the user pick a date; `date` receives it when accepted. The calendar
// starts on `startDate`, or on `date`, or today. False when cancelled or when
// no display can show the window.
bool PickDate(QObject *control, QDate &date, const QString &caption = QString(), const QDate &startDate = QDate());

// Lets the user choose one of `items`; -1 for an empty list (nothing shown),
// an abort, or when no display can show the window. On a choice `items`
// becomes the window's items (so deletions reach the caller), `text` the
// chosen item without the marker characters, and the result is its index.
int ChooseFromList(QObject *ownerControl, QStringList &items, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers = QString());
// As above with the items given as comma text.
int ChooseFromList(QObject *ownerControl, const QString &commaText, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers = QString());

// Where no window can wait for a user, a list choice or a date pick asks its
// hook first (tests and scripted runs answer them this way, as questions are
// answered through SetQuestionAnswerHook); without a hook, or with no answer,
// it counts as cancelled. The list hook gets the items and may change them
// (an entry deleted in the window) and answers the chosen row. An empty
// function removes the hook.
using ListChoiceHook = std::function<std::optional<int>(QStringList &items, const QString &caption)>;
void SetListChoiceHook(ListChoiceHook hook);
using DatePickHook = std::function<std::optional<QDate>(const QDate &startDate, const QString &caption)>;
void SetDatePickHook(DatePickHook hook);
