/*
 * Helpers behind the start-up commands: a password dialog, an exit countdown driven by text
 * parameters, and bringing the program's window to the front. ownWindow chooses the window that
 * owns dialogs or gets raised. It returns the active window, else the first visible top-level one,
 * and null when the application has no widgets. Only one exit countdown form runs at a time.
 */
#include "ui/Zeb_Startup.h"

#include "core/Zeb_MessageController.h"
#include "core/Zeb_SingleInstance.h"
#include "core/Zeb_TextUtils.h"
#include "ui/Zeb_ExitForm.h"
#include "ui/Zeb_PasswordInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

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

bool RunPasswordDialog(QWidget *owner, const QString &expectedPassword, const QString &prompt, const QString &caption)
{
    if (!owner)
        owner = ownWindow();
    TPasswordInput dialog(owner);
    dialog.ExpectedPassword = expectedPassword;
    dialog.SetPrompt(prompt);
    // "DEFAULT" borrows the title of the owner's window; an empty caption keeps the dialog's own
    // title.
    if (caption == QLatin1String("DEFAULT")) {
        if (owner)
            dialog.setWindowTitle(owner->window()->windowTitle());
    } else if (!caption.isEmpty()) {
        dialog.setWindowTitle(caption);
    }
    return AskPasswordLoop([&dialog] {
        // The field is cleared before each showing, so a wrong entry is not offered again on the
        // next round.
        dialog.ED_Password->clear();
        const bool ok = dialog.exec() == QDialog::Accepted;
        return PasswordAnswer{ok, dialog.Accepted};
    });
}

void ExitWithCountdown(const QString &parameters, QWidget *owner)
{
    const QStringList words = WordList(parameters, QStringLiteral(", "));
    // Any word counts, case-insensitively: "10, cancel" closes a running countdown and starts
    // none.
    for (const QString &word : words) {
        if (word.compare(QLatin1String("CANCEL"), Qt::CaseInsensitive) == 0) {
            if (TZeb_ExitForm *form = Zeb_ExitForm())
                form->close();
            return;
        }
    }
    // A text that is not a number gives 0. So "30" starts a 30-second form, while "", "0" or "abc"
    // post EXIT at once.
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
    // The first instance raises its own window; a later one forwards the text to the first,
    // passing 2000 as the wait.
    if (IsFirstInstance()) {
        bringOwnWindowToFront();
        return;
    }
    if (TSingleInstance *lock = FirstInstanceLock())
        lock->SendToFirst(text, 2000);
}
