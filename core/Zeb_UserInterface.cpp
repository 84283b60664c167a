/*
 * Keeps one installed TUserInterface pointer in a function-local static, and the free functions
 * forward to it. With no interface installed, the progress calls do nothing and UpdateProgress
 * reports true. When DialogsNeverBlock() holds, PickDate and ChooseFromList open no window: they
 * ask the hook set by SetDatePickHook or SetListChoiceHook and write the outcome to the log. Hooks
 * and the interface should be set before these functions are called.
 */
#include "core/Zeb_UserInterface.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QCoreApplication>

namespace {

// Returns a reference to the static, so InstallUserInterface overwrites it and every later
// UserInterface() call sees the new pointer.
TUserInterface *&installed()
{
    static TUserInterface *userInterface = nullptr;
    return userInterface;
}

// Hooks start empty; an empty hook makes the headless PickDate and ChooseFromList act as if the
// user cancelled.
ListChoiceHook &listHook()
{
    static ListChoiceHook hook;
    return hook;
}

DatePickHook &dateHook()
{
    static DatePickHook hook;
    return hook;
}

} // namespace

void SetListChoiceHook(ListChoiceHook hook)
{
    listHook() = std::move(hook);
}

void SetDatePickHook(DatePickHook hook)
{
    dateHook() = std::move(hook);
}

void InstallUserInterface(TUserInterface *userInterface)
{
    installed() = userInterface;
}

TUserInterface *UserInterface()
{
    return installed();
}

void Beep()
{
    if (TUserInterface *ui = UserInterface())
        ui->Beep();
}

void ShowProgress(const QString &caption, int maximum1, const QString &name1, int maximum2, const QString &name2,
                  int messageNumber, const QString &info, bool autoClose)
{
    TUserInterface *ui = UserInterface();
    if (!ui)
        return;
    // A non-zero message number swaps info for MessageText(messageNumber, info); zero shows info
    // unchanged.
    const QString text = messageNumber != 0 ? MessageText(messageNumber, info) : info;
    ui->ShowProgress(caption, maximum1, name1, maximum2, name2, text, autoClose);
}

bool UpdateProgress(int position1, const QString &status, int position2)
{
    TUserInterface *ui = UserInterface();
    // True when no interface is installed; otherwise whatever the interface answers.
    return !ui || ui->UpdateProgress(position1, status, position2);
}

void CloseProgress()
{
    if (TUserInterface *ui = UserInterface())
        ui->CloseProgress();
}

bool CanShowProgress()
{
    return UserInterface() != nullptr;
}

bool PickDate(QObject *control, QDate &date, const QString &caption, const QDate &startDate)
{
    if (DialogsNeverBlock()) {
        // The hook's starting date is startDate if valid, else date if valid, else today.
        const QDate start = startDate.isValid() ? startDate : (date.isValid() ? date : QDate::currentDate());
        const std::optional<QDate> answer = dateHook() ? dateHook()(start, caption) : std::nullopt;
        Log(0,
            QStringLiteral("PickDate ohne Bildschirm -> ") +
                (answer ? answer->toString(Qt::ISODate) : QStringLiteral("abgebrochen")),
            LOG_INFO);
        // A missing or invalid answer leaves date untouched and returns false.
        if (!answer || !answer->isValid())
            return false;
        date = *answer;
        return true;
    }
    return UserInterface()->PickDate(control, date, caption, startDate);
}

int ChooseFromList(QObject *ownerControl, QStringList &items, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers)
{
    // An empty list returns -1 before any hook or window is asked.
    if (items.isEmpty())
        return -1;
    if (DialogsNeverBlock()) {
        QStringList answered = items;
        const std::optional<int> answer = listHook() ? listHook()(answered, caption) : std::nullopt;
        // The index is checked against the hook's copy, which it may have shortened: for example,
        // 3 on a three-item list counts as cancelled.
        const bool chosen = answer && *answer >= 0 && *answer < answered.size();
        Log(0,
            QStringLiteral("ChooseFromList ohne Bildschirm: ") + caption + QStringLiteral(" -> ") +
                (chosen ? QString::number(*answer) : QStringLiteral("abgebrochen")),
            LOG_INFO);
        if (!chosen)
            return -1;
        // As the window does: deletions reach the caller only with a choice.
        items = answered;
        text = RemoveChars(items.at(*answer), markers);
        return *answer;
    }
    return UserInterface()->ChooseFromList(ownerControl, items, initialIndex, showButtons, caption, colour, text,
                                           markers);
}

int ChooseFromList(QObject *ownerControl, const QString &commaText, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers)
{
    // The list is local, so this overload's caller never sees deletions made during the choice.
    QStringList items = WordList(commaText, QStringLiteral(","));
    return ChooseFromList(ownerControl, items, initialIndex, showButtons, caption, colour, text, markers);
}
