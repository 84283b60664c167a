#include "core/Zeb_UserInterface.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QCoreApplication>

namespace {

TUserInterface *&installed()
{
    static TUserInterface *userInterface = nullptr;
    return userInterface;
}

} // namespace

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
    const QString text = messageNumber != 0 ? MessageText(messageNumber, info) : info;
    ui->ShowProgress(caption, maximum1, name1, maximum2, name2, text, autoClose);
}

bool UpdateProgress(int position1, const QString &status, int position2)
{
    TUserInterface *ui = UserInterface();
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
        Log(0, QStringLiteral("PickDate ohne Bildschirm"), LOG_INFO);
        return false;
    }
    return UserInterface()->PickDate(control, date, caption, startDate);
}

int ChooseFromList(QObject *ownerControl, QStringList &items, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers)
{
    if (items.isEmpty())
        return -1;
    if (DialogsNeverBlock()) {
        Log(0, QStringLiteral("ChooseFromList ohne Bildschirm: ") + caption, LOG_INFO);
        return -1;
    }
    return UserInterface()->ChooseFromList(ownerControl, items, initialIndex, showButtons, caption, colour, text,
                                           markers);
}

int ChooseFromList(QObject *ownerControl, const QString &commaText, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers)
{
    QStringList items = WordList(commaText, QStringLiteral(","));
    return ChooseFromList(ownerControl, items, initialIndex, showButtons, caption, colour, text, markers);
}
