#include "core/Zeb_Startup.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_ExitForm.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_PasswordInput.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_SingleInstance.h"
#include "core/Zeb_TextUtils.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

bool masterPasswordEntered = false;

QWidget *ownWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void bringOwnWindowToFront()
{
    QWidget *window = ownWindow();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

bool IsAdmin()
{
    const SecuritySettings &security = Security();
    if (security.adminStations.trimmed() == QLatin1String("0"))
        return true;
    return IsIncluded(Identity().stationText, security.adminStations, QStringLiteral(", "), true) ||
           (!Identity().userName.isEmpty() &&
            IsIncluded(Identity().userName, security.adminNames, QStringLiteral(", "), true));
}

bool StationListed(const QString &list)
{
    const QString words = RemoveChars(list, QStringLiteral(" "));
    if (words.isEmpty())
        return false;
    const QString comma = QStringLiteral(",");
    return IsIncluded(QStringLiteral("0"), words, comma, true) ||
           IsIncluded(Identity().stationText, words, comma, true) ||
           (!Identity().userName.isEmpty() && IsIncluded(Identity().userName, words, comma, true));
}

bool CheckFunctionAccess(int functionNumber, bool flagOnly)
{
    const bool free =
        functionNumber >= 1 &&
        ExtractWord(functionNumber, Security().freeFunctions, QStringLiteral(",")).trimmed() == QLatin1String("1");
    if (flagOnly)
        return free;
    if (free || IsAdmin())
        return true;
    return AskPassword(ownWindow(),
                       Unscramble(Security().adminPasswordScrambled, SecretKeyFor(QStringLiteral("ADMINPW"))), 0,
                       QStringLiteral("Administrator Passwort:"), QStringLiteral("DEFAULT"));
}

PasswordCheck EvaluatePassword(const QString &entered, const QString &expectedPassword)
{
    PasswordCheck check;
    const QString master = Security().masterPasswordScrambled;
    check.masterEntered = !master.isEmpty() && !entered.isEmpty() &&
                          Unscramble(master, SecretKeyFor(QStringLiteral("MASTERPW"))) == entered;
    // An unset password must not let an empty entry through.
    const bool expected = !expectedPassword.isEmpty() && entered.compare(expectedPassword, Qt::CaseInsensitive) == 0;
    check.accepted = check.masterEntered || expected;
    masterPasswordEntered = check.masterEntered;
    return check;
}

bool SuperUserRights()
{
    return Security().superUserMode || masterPasswordEntered;
}

bool AskPasswordLoop(const std::function<PasswordAnswer()> &showDialog)
{
    for (;;) {
        const PasswordAnswer answer = showDialog();
        if (!answer.okPressed)
            return false;
        if (answer.accepted)
            return true;
        ShowError(10010, Identity().userName, nullptr, true);
    }
}

bool AskPassword(QWidget *owner, const QString &expectedPassword, int helpContext, const QString &prompt,
                 const QString &caption)
{
    if (const PasswordEntryFunction &entry = PasswordEntry()) {
        return AskPasswordLoop([&] {
            const std::optional<QString> entered = entry(prompt);
            return PasswordAnswer{entered.has_value(),
                                  entered && EvaluatePassword(*entered, expectedPassword).accepted};
        });
    }
    if (DialogsNeverBlock()) {
        ShowInfo(0, QStringLiteral("Passwortabfrage ohne Bildschirm nicht möglich: ") + prompt);
        return false;
    }
    TPasswordInput dialog(owner);
    dialog.ExpectedPassword = expectedPassword;
    // There is no help file to point into; the parameter stays for callers that pass one.
    static_cast<void>(helpContext);
    dialog.SetPrompt(prompt);
    if (caption == QLatin1String("DEFAULT")) {
        if (owner)
            dialog.setWindowTitle(owner->window()->windowTitle());
    } else if (!caption.isEmpty()) {
        dialog.setWindowTitle(caption);
    }
    return AskPasswordLoop([&dialog] {
        dialog.ED_Password->clear();
        const bool ok = dialog.exec() == QDialog::Accepted;
        return PasswordAnswer{ok, dialog.Accepted};
    });
}

void ExitWithCountdown(const QString &parameters, QWidget *owner)
{
    const QStringList words = WordList(parameters, QStringLiteral(", "));
    for (const QString &word : words) {
        if (word.compare(QLatin1String("CANCEL"), Qt::CaseInsensitive) == 0) {
            if (TZeb_ExitForm *form = Zeb_ExitForm())
                form->close();
            return;
        }
    }
    const int seconds = TextToInt(parameters, 0);
    if (!parameters.isEmpty() && seconds != 0) {
        // One countdown at a time: a second request leaves the running one as it is.
        if (!Zeb_ExitForm())
            (new TZeb_ExitForm(seconds, owner))->show();
        return;
    }
    PostLine(QStringLiteral("EXIT"), true);
}

void ActivatePreviousInstance(const QString &text)
{
    if (IsFirstInstance()) {
        bringOwnWindowToFront();
        return;
    }
    if (TSingleInstance *lock = FirstInstanceLock())
        lock->SendToFirst(text, 2000);
}
