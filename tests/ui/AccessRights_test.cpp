/*
 * Checks the access rules: who counts as administrator by station number or user name, which
 * numbered functions are free, how an entered password is matched against the expected one or the
 * master password, and how the password dialog repeats. Tests that change the global security
 * settings hold a SecurityGuard, which copies them on construction and writes the copy back on
 * destruction, so later tests see the original values. ScopedWorkDir sets the station number and
 * user name that IsAdmin and StationListed compare against. Most tests are tables whose rows run
 * in turn, and each failure message names the row's inputs.
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Startup.h"
#include "ui/Zeb_PasswordInput.h"

#include <QLabel>
#include <QLineEdit>
#include <deque>

namespace {

// Restores the security settings a test changed.
class SecurityGuard {
public:
    // The copy is taken when the guard is built, so the guard must exist before the first
    // MutableSecurity() write in a test.
    SecurityGuard() : saved_(Security()) {}
    // The whole copy is written back as the guard leaves scope; this also runs when an ASSERT
    // returns early from the test body.
    ~SecurityGuard() { MutableSecurity() = saved_; }

private:
    SecuritySettings saved_;
};

// Used to count log entries before and after a call, so that entries from earlier rows or tests do
// not count; the cast turns Qt's size type into the int the expectations compare with.
int countOf(const QString &text, const QString &fragment)
{
    return static_cast<int>(text.count(fragment));
}

} // namespace

// The rows expect station lists to be split at commas, trimmed and compared as whole words, so
// "11" does not match station 1 and "1, 3" matches station 3. "0" means every station only when it
// stands alone: "0,2" does not admit station 1. Names are compared without letter case, and an
// empty list admits nobody.
TEST(AccessRights, IsAdminByStationOrName)
{
    struct Case {
        QString stations, names;
        int station;
        bool admin;
    };
    const Case table[] = {
        {"0", "", 5, true},  // "0" alone: every station
        {"1", "", 1, true},  // no names, station 1 listed
        {"1", "", 2, false}, // ... and only station 1
        {"1,3", "", 3, true},
        {"1, 3", "", 3, true},
        {"1", "hans,TESTER", 2, true}, // user name without letter case
        {"1", "hans, tester", 2, true},
        {"1", "hans", 2, false},
        {"0,2", "", 1, false}, // "0" counts only alone
        {"11", "", 1, false},  // whole words
        {"", "", 1, false},
    };
    SecurityGuard guard;
    for (const Case &c : table) {
        // Each row gets its own work directory so that the station number comes from the row; the
        // user is always "tester", which the upper-case name rows must match.
        ScopedWorkDir dir(c.station, QStringLiteral("tester"));
        MutableSecurity().adminStations = c.stations;
        MutableSecurity().adminNames = c.names;
        EXPECT_EQ(IsAdmin(), c.admin) << c.stations.toStdString() << " / " << c.names.toStdString() << " / "
                                      << c.station;
    }
}

// One list may hold station numbers and user names together: at station 3 as user "tester",
// "TESTER" and "x,Tester" match, while "13" and "tester2" do not, because only whole entries
// count. The row " , " shows that empty entries match nothing.
TEST(AccessRights, StationListedMatchesZeroStationOrUser)
{
    struct Case {
        QString list;
        bool listed;
    };
    const Case table[] = {
        {"", false},    {"0", true},      {" 0 ", true},      {"3", true},        {"1, 3", true}, {"13", false},
        {"1,2", false}, {"TESTER", true}, {"x,Tester", true}, {"tester2", false}, {" , ", false},
    };
    ScopedWorkDir dir(3, QStringLiteral("tester"));
    for (const Case &c : table)
        EXPECT_EQ(StationListed(c.list), c.listed) << c.list.toStdString();
}

// The free-function list holds one flag per function number, read by position; a function whose
// number lies past the end of the list, and the number 0, count as not free.
TEST(AccessRights, FreeFunctionFlagsByPosition)
{
    SecurityGuard guard;
    ScopedWorkDir dir(2, QStringLiteral("tester"));
    MutableSecurity().freeFunctions = QStringLiteral("1,0,1");
    struct Case {
        int function;
        bool free;
    };
    const Case table[] = {{FUNCTION_SETTINGS, true},
                          {FUNCTION_PRINTMENUS, false},
                          {FUNCTION_SQLFILTER, true},
                          {FUNCTION_FIELDPROPS, false}, // list shorter than the number
                          {0, false}};
    for (const Case &c : table)
        EXPECT_EQ(CheckFunctionAccess(c.function, true), c.free) << c.function;
}

// Free functions "0,1" make the print menus free but not the settings. The station is 2 while only
// station 1 is an administrator, so for the settings a password is asked, which cannot be answered
// here and is refused.
TEST(AccessRights, FunctionAccessForFreeFunctionsAdminsOrPassword)
{
    SecurityGuard guard;
    FreshLogging logging;
    ScopedWorkDir dir(2, QStringLiteral("tester"));
    MutableSecurity().freeFunctions = QStringLiteral("0,1");
    MutableSecurity().adminStations = QStringLiteral("1");
    MutableSecurity().adminNames.clear();
    EXPECT_TRUE(CheckFunctionAccess(FUNCTION_PRINTMENUS, false));
    // Neither free nor admin: the password would be asked, which nobody can answer here.
    EXPECT_FALSE(CheckFunctionAccess(FUNCTION_SETTINGS, false));
    // Once station 2 is an administrator, the settings open without a password.
    MutableSecurity().adminStations = QStringLiteral("2");
    EXPECT_TRUE(CheckFunctionAccess(FUNCTION_SETTINGS, false));
}

// The master password is kept only in scrambled form, made with the key derived from "MASTERPW".
// The rows expect the expected password to be matched without letter case but otherwise exactly,
// so a trailing blank is refused. An empty expected password accepts nothing but the master
// password, and the master password itself must match with its exact letter case.
TEST(Passwords, ExpectedPasswordInAnyCaseOrMasterPassword)
{
    SecurityGuard guard;
    MutableSecurity().masterPasswordScrambled =
        Scramble(QStringLiteral("Meister4711"), SecretKeyFor(QStringLiteral("MASTERPW")));
    // With super-user mode off, SuperUserRights() reflects only whether the master password was
    // entered.
    MutableSecurity().superUserMode = false;
    struct Case {
        QString entered, expected;
        bool accepted, master;
    };
    const Case table[] = {
        {"Geheim", "Geheim", true, false},
        {"gEHEIM", "Geheim", true, false},
        {"Geheim ", "Geheim", false, false},
        {"", "Geheim", false, false},
        {"", "", false, false}, // an unset password accepts nothing
        {"x", "", false, false},
        {"Meister4711", "Geheim", true, true},
        {"Meister4711", "", true, true},
        {"meister4711", "Geheim", false, false}, // master is exact
    };
    for (const Case &c : table) {
        const PasswordCheck check = EvaluatePassword(c.entered, c.expected);
        EXPECT_EQ(check.accepted, c.accepted) << c.entered.toStdString() << " / " << c.expected.toStdString();
        EXPECT_EQ(check.masterEntered, c.master) << c.entered.toStdString();
        // The last row expects no rights right after two master rows, so each evaluation must set
        // the rights anew rather than keep them from an earlier row.
        EXPECT_EQ(SuperUserRights(), c.master) << c.entered.toStdString();
    }
}

// Without a master password, neither an empty entry nor any other text counts as master, and only
// the super-user mode flag grants super-user rights.
TEST(Passwords, WithoutMasterPasswordNothingCountsAsMaster)
{
    SecurityGuard guard;
    MutableSecurity().masterPasswordScrambled.clear();
    MutableSecurity().superUserMode = false;
    EXPECT_FALSE(EvaluatePassword(QString(), QStringLiteral("Geheim")).masterEntered);
    EXPECT_FALSE(EvaluatePassword(QStringLiteral("irgendwas"), QStringLiteral("Geheim")).accepted);
    EXPECT_FALSE(SuperUserRights());
    MutableSecurity().superUserMode = true;
    EXPECT_TRUE(SuperUserRights());
}

// PasswordAnswer holds whether the dialog was confirmed and whether the text was right, in that
// order: {false, true} is the right text but cancelled. The loop asks again after each confirmed
// but wrong text, logging one " No:10010" entry, and ends on a right text or a cancel. For example
// {true,false},{true,false},{true,true} shows the dialog three times, logs two errors and returns
// true.
TEST(Passwords, DialogComesBackAfterARefusedTextUntilAcceptedOrCancelled)
{
    FreshLogging logging;
    ScopedWorkDir dir(1, QStringLiteral("tester"));
    struct Case {
        std::vector<PasswordAnswer> answers;
        bool result;
        int shown;
        int errors;
    };
    const Case table[] = {
        {{{true, true}}, true, 1, 0},
        {{{false, false}}, false, 1, 0},
        {{{false, true}}, false, 1, 0}, // right text, but cancelled
        {{{true, false}, {true, false}, {true, true}}, true, 3, 2},
        {{{true, false}, {false, false}}, false, 2, 1},
    };
    for (const Case &c : table) {
        // The log file grows across rows, so only the entries added by this row are compared.
        const int errorsBefore = countOf(ReadUtf8(DefaultLogFileName()), QStringLiteral(" No:10010"));
        std::deque<PasswordAnswer> script(c.answers.begin(), c.answers.end());
        int shown = 0;
        const bool result = AskPasswordLoop([&] {
            ++shown;
            // An exhausted script answers as a cancel, so a loop that asks more often than the row
            // expects still ends.
            if (script.empty())
                return PasswordAnswer{false, false};
            const PasswordAnswer answer = script.front();
            script.pop_front();
            return answer;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(countOf(ReadUtf8(DefaultLogFileName()), QStringLiteral(" No:10010")) - errorsBefore, c.errors);
    }
}

// The master password is cleared, so only the expected password can set Accepted. The ';' in a
// prompt becomes a line break in the label.
TEST(Passwords, DialogSetsAcceptedWhenClosed)
{
    SecurityGuard guard;
    MutableSecurity().masterPasswordScrambled.clear();
    TPasswordInput dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Passworteingabe"));
    EXPECT_EQ(dialog.ED_Password->echoMode(), QLineEdit::Password);
    dialog.SetPrompt(QStringLiteral("Administrator;Passwort:"));
    EXPECT_EQ(dialog.PromptLabel->text(), QStringLiteral("Administrator\nPasswort:"));
    // "TEE" is accepted against "Tee" because the comparison ignores letter case.
    dialog.ExpectedPassword = QStringLiteral("Tee");
    dialog.ED_Password->setText(QStringLiteral("TEE"));
    dialog.accept();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepted is recomputed on every accept, so a second accept with a wrong text turns it back
    // to false.
    dialog.ED_Password->setText(QStringLiteral("Kaffee"));
    dialog.accept();
    EXPECT_FALSE(dialog.Accepted);
}

TEST(Passwords, AskPasswordWithoutDisplayIsRefused)
{
    FreshLogging logging;
    ScopedWorkDir dir;
    // ASSERT stops the test here, so AskPassword is never called while a dialog could wait for
    // input.
    ASSERT_TRUE(DialogsNeverBlock());
    EXPECT_FALSE(AskPassword(nullptr, QStringLiteral("x"), 0, QStringLiteral("Passwort:"), QStringLiteral("DEFAULT")));
}
