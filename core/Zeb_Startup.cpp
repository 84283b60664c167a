/*
 * Decides administrator and function rights and checks passwords for one station. Rights come from
 * the security settings, matched against the station text and user name of the process identity; a
 * protected function that is neither free nor run by an administrator asks for the administrator
 * password. EvaluatePassword records whether the master password was given, and SuperUserRights
 * reads that afterwards. AskPassword goes to an installed entry function first, refuses when
 * dialogs may not block, and otherwise opens the user interface's dialog.
 */
#include "core/Zeb_Startup.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_SingleInstance.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"

#include <optional>

namespace {

// Overwritten by every EvaluatePassword call, so a later entry of an ordinary password takes
// superuser rights away again.
bool masterPasswordEntered = false;
PasswordEntryFunction passwordEntry;

} // namespace

bool IsAdmin()
{
    const SecuritySettings &security = Security();
    // A list of just "0" makes every station an administrator; otherwise the lists are split on
    // both comma and blank.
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
    // A "0" anywhere in the list stands for every station, so "A1,0" is true wherever the program
    // runs.
    return IsIncluded(QStringLiteral("0"), words, comma, true) ||
           IsIncluded(Identity().stationText, words, comma, true) ||
           (!Identity().userName.isEmpty() && IsIncluded(Identity().userName, words, comma, true));
}

bool CheckFunctionAccess(int functionNumber, bool flagOnly)
{
    // The flag sits at the function's place in the comma list: with "0,1,0", function 2 is free
    // and functions 1 and 3 are not; numbers below 1 are never free.
    const bool free =
        functionNumber >= 1 &&
        ExtractWord(functionNumber, Security().freeFunctions, QStringLiteral(",")).trimmed() == QLatin1String("1");
    if (flagOnly)
        return free;
    if (free || IsAdmin())
        return true;
    // No owner: the dialog takes the program's own window.
    return AskPassword(nullptr, Unscramble(Security().adminPasswordScrambled, SecretKeyFor(QStringLiteral("ADMINPW"))),
                       0, QStringLiteral("Administrator Passwort:"), QStringLiteral("DEFAULT"));
}

PasswordCheck EvaluatePassword(const QString &entered, const QString &expectedPassword)
{
    PasswordCheck check;
    const QString master = Security().masterPasswordScrambled;
    // The master password counts only when one is set and something was entered, so two empty
    // texts never match.
    check.masterEntered = !master.isEmpty() && !entered.isEmpty() &&
                          Unscramble(master, SecretKeyFor(QStringLiteral("MASTERPW"))) == entered;
    // An unset password must not let an empty entry through.
    const bool expected =
        !expectedPassword.isEmpty() &&
        (IsPasswordHash(expectedPassword) ? VerifyPasswordHash(entered, expectedPassword)
                                          : entered.compare(expectedPassword, Qt::CaseInsensitive) == 0);
    check.accepted = check.masterEntered || expected;
    masterPasswordEntered = check.masterEntered;
    return check;
}

bool SuperUserRights()
{
    return Security().superUserMode || masterPasswordEntered;
}

void SetPasswordEntryFunction(PasswordEntryFunction entry)
{
    passwordEntry = std::move(entry);
}

const PasswordEntryFunction &PasswordEntry()
{
    return passwordEntry;
}

bool AskPasswordLoop(const std::function<PasswordAnswer()> &showDialog)
{
    // Only an OK with an accepted text or a cancel ends the loop; every refused text shows the
    // error and asks again.
    for (;;) {
        const PasswordAnswer answer = showDialog();
        if (!answer.okPressed)
            return false;
        if (answer.accepted)
            return true;
        ShowError(10010, Identity().userName, nullptr, true);
    }
}

bool AskPassword(QObject *owner, const QString &expectedPassword, int helpContext, const QString &prompt,
                 const QString &caption)
{
    // An installed entry function answers in place of the dialog; its empty optional counts as
    // Cancel.
    if (const PasswordEntryFunction &entry = PasswordEntry()) {
        return AskPasswordLoop([&] {
            const std::optional<QString> entered = entry(prompt);
            return PasswordAnswer{entered.has_value(),
                                  entered && EvaluatePassword(*entered, expectedPassword).accepted};
        });
    }
    // Without a display the prompt is only reported and the check fails.
    if (DialogsNeverBlock()) {
        ShowInfo(0, QStringLiteral("Passwortabfrage ohne Bildschirm nicht möglich: ") + prompt);
        return false;
    }
    // There is no help file to point into; the parameter stays for callers that pass one.
    static_cast<void>(helpContext);
    return UserInterface()->AskPassword(owner, expectedPassword, prompt, caption);
}
