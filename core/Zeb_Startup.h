#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

// ---- administrator and function rights

// True when this station or user is an administrator ([SECURITY] ADMINSTATION
// and ADMINNAME), or when the administrator stations are just "0".
bool IsAdmin();
// True when the comma list (blanks ignored) names "0", this station or this
// user; an empty list gives false.
bool StationListed(const QString &list);

// Protected functions whose free-function flag may release them.
enum ProtectedFunction : int {
    FUNCTION_SETTINGS = 1,   // "Einstellungen"
    FUNCTION_PRINTMENUS = 2, // "Druckmenüs bearbeiten"
    FUNCTION_SQLFILTER = 3,  // "SQL-Filter"
    FUNCTION_FIELDPROPS = 4, // "Feldeigenschaften"
};
// With flagOnly the free-function flag of the function; otherwise true when the
// function is free or this is an administrator, else the administrator password
// is asked for.
bool CheckFunctionAccess(int functionNumber, bool flagOnly);

// ---- passwords

struct PasswordCheck {
    bool accepted = false;
    bool masterEntered = false;
};
// Accepts the master password ([SECURITY] MASTERPW, when set) or the expected
// password in any letter case. An empty expected password accepts nothing.
// Updates the superuser-rights flag.
PasswordCheck EvaluatePassword(const QString &entered, const QString &expectedPassword);
// Superuser mode is on, or the master password was entered at the last password dialog.
bool SuperUserRights();

// Stands in for the password dialog where nobody can answer it (tests,
// scripted runs): gets the prompt and answers the entered text, or nothing
// for Cancel. An empty function brings the dialog back.
using PasswordEntryFunction = std::function<std::optional<QString>(const QString &prompt)>;
void SetPasswordEntryFunction(PasswordEntryFunction entry);
const PasswordEntryFunction &PasswordEntry();

// What one showing of the password dialog gave.
struct PasswordAnswer {
    bool okPressed = false;
    bool accepted = false;
};
// Shows the dialog until its text is accepted or it is cancelled; a refused
// text shows error 10010 with the user name. Returns accepted and OK pressed.
bool AskPasswordLoop(const std::function<PasswordAnswer()> &showDialog);
// The password dialog. Caption "DEFAULT" takes the owner's caption; each ";"
// of the prompt is a line break. Without a display nothing can be entered: false.
bool AskPassword(QObject *owner, const QString &expectedPassword, int helpContext, const QString &prompt,
                 const QString &caption);

// ---- ending the program

// The system asks the program to end (a signal at shutdown or logout; its
// name): logged, then EXIT is posted to every handler, as the command does.
void ExitOnSignal(const QString &signalName);

// How a restart is done: program, its arguments, the directory it starts in,
// and the delay in seconds.
struct RestartPlan {
    QString program;
    QStringList arguments;
    QString startDir;
    int delay = 0;
};
// The plan for a command line: program up to the first blank outside double
// quotes, the rest its arguments; without a command line the running program
// with its own arguments (without EXEC=).
RestartPlan PlanRestart(const QString &commandLine, int delay);
// The shell script that waits, kills what is left of the program, waits again
// and starts it.
QString RestartScriptText(const RestartPlan &plan);
// "restart_<program>.sh" in the current directory.
QString RestartScriptName(const RestartPlan &plan);
// The command line of this process (program and arguments, quoted where
// needed) without its EXEC= arguments.
QString OwnCommandLine();
// Logs the restart, runs closeAction, gives up the first-instance lock and
// starts the program directly (delay <= 0, [DEFAULT] RESTARTDELAY) or through
// the restart script; then tells the application to quit. False when nothing
// could be started.
bool Restart(const QString &commandLine, const std::function<void()> &closeAction = {});

// Runs `action` first, then [DEFAULT] REBOOTCOMMAND ("systemctl reboot") or
// SHUTDOWNCOMMAND ("systemctl poweroff"). False with *error when the command
// cannot be run or fails.
bool WindowsExit(bool reboot, const std::function<void()> &action = {}, QString *error = nullptr);

// ---- system information

// Product name, " Version " + version when present, " (" + detail + ")" when present.
QString VersionTextOf(const QString &productName, const QString &version, const QString &detail);
// The operating system's name and version.
QString WindowsVersionText();
// The machine's IPv4 addresses (without loopback) joined by the separator.
QString LocalAddresses(const QString &separator);
