/*
 * Exercises the setup window's pages from end to end. Most tests write a main configuration made
 * of the shared setup tree plus their own sections, register the core pages and open TSetupForm on
 * a page tag. They then edit widgets, call Apply and read the file back from disk to see what was
 * stored plain, scrambled or hashed. PasswordAnswers takes over the password prompt with a queue
 * and counts each question, so a test can show whether a page or action asked for a password at
 * all. The action lock tests skip the form and drive the lock dialog on a table's settings file at
 * station 3.
 */
#include "support/BusTestSupport.h"
#include "support/SetupTestSupport.h"

#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_TableSettings.h"
#include "ui/Zeb_ActionLockDialog.h"
#include "ui/Zeb_CheckListBoxFrame.h"
#include "ui/Zeb_IniSectionEditFrame.h"
#include "ui/Zeb_SetupPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <deque>
#include <optional>

namespace {

// Setup tree shared by the SetupPagesTest cases; openWindow puts it in front of each test's
// sections, and the first number inside each entry's parentheses matches the tags the tests open:
// 100, 130, 140 and 10000.
const QString kTree = QStringLiteral("[SETUPITEMS]\nITEM1=Grundeinstellung(0\\0\\0\\-1),+Allgemeines(100\\4),"
                                     "+Sicherheit(130\\4),+Drucken(140\\4),+Debug(10000\\4)\n");

// Builds a value the way the file stores it under `key`: the plain text scrambled with that key's
// own secret, so a test can seed its configuration with existing secrets.
QString scrambled(const QString &key, const QString &plain)
{
    return Scramble(plain, SecretKeyFor(key));
}

// Answers the password dialog from a queue; an empty queue cancels.
struct PasswordAnswers {
    // Each instance installs its hook on construction and so replaces whatever hook came before;
    // the lambda holds `this`, so the instance must stay alive for as long as prompts can arrive.
    explicit PasswordAnswers(std::deque<std::optional<QString>> answers) : queue(std::move(answers))
    {
        SetPasswordEntryFunction([this](const QString &) -> std::optional<QString> {
            // The count goes up before the empty check, so a cancel also counts as a question: one
            // queued wrong answer followed by the cancel gives asked == 2.
            ++asked;
            if (queue.empty())
                return std::nullopt;
            std::optional<QString> answer = queue.front();
            queue.pop_front();
            return answer;
        });
    }
    // Answers are handed out front first; a std::nullopt entry is returned unchanged and so
    // cancels just like an empty queue.
    std::deque<std::optional<QString>> queue;
    // Number of times the prompt ran, cancels included.
    int asked = 0;
};

// The name must match exactly one entry, so a missing or duplicated name fails; ASSERT_EQ inside a
// void helper only leaves this helper, and the test goes on.
void setChecked(TCheckListBoxFrame *frame, const QString &name, bool on)
{
    const QList<QListWidgetItem *> items = frame->List()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString variableText(const QString &section, const QString &key)
{
    for (tIniVar *variable : GlobalIniVars()->Variables())
        if (variable->Section().compare(section, Qt::CaseInsensitive) == 0 &&
            variable->Key().compare(key, Qt::CaseInsensitive) == 0)
            return variable->GetCommaText();
    return QStringLiteral("<none>");
}

class SetupPagesTest : public SetupTest {
protected:
    // Station number for the base fixture; the default of 1 equals ADMINSTATION=1 in the security
    // configurations, so that station counts as the administrator station.
    explicit SetupPagesTest(int station = 1) : SetupTest(station) {}
    // Opens the configuration, registers the core pages and shows the window on `tag`.
    void openWindow(const QString &ini, int tag)
    {
        // The configuration has to be open before registration, because registering the core pages
        // writes setup items into the open main file.
        openConfig(kTree + ini);
        RegisterCoreSetupPages();
        form = std::make_unique<TSetupForm>(nullptr, tag);
        // Closing must not delete the form, because the unique_ptr owns it and would delete it a
        // second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
    }
    // dynamic_cast yields nullptr when the tag has no page or a page of another type; EXPECT_NE
    // rather than ASSERT_NE because ASSERT_* only works in functions that return void, so callers
    // that dereference the result must check it themselves.
    template <class Page> Page *page(int tag)
    {
        auto *found = dynamic_cast<Page *>(form->PageByTag(tag));
        EXPECT_NE(found, nullptr);
        return found;
    }
    // The form goes first so its pages are destroyed before the table settings and the
    // configuration they were loaded from are released.
    void TearDown() override
    {
        form.reset();
        FreeTableSettings();
        SetupTest::TearDown();
    }
    std::unique_ptr<TSetupForm> form;
};

// Same fixture run as station 2, which is not the ADMINSTATION in the configurations these tests
// use.
class SecurityOtherStation : public SetupPagesTest {
protected:
    SecurityOtherStation() : SetupPagesTest(2) {}
};

} // namespace

TEST_F(SetupPagesTest, RefusedAdministratorPasswordShowsNoPage)
{
    // The administrator password is stored as scrambled plain text rather than a hash.
    const QString ini = QStringLiteral("[SECURITY]\nADMINSTATION=1\nADMINPW=") + scrambled("ADMINPW", "Geheim") + "\n";
    {
        PasswordAnswers answers({QStringLiteral("falsch")});
        openWindow(ini, 100);
        // Switching from page 100 to 130 prompts; the wrong answer brings a second prompt, which
        // the empty queue cancels, so the page is neither shown nor loaded.
        form->SelectTag(130);
        EXPECT_EQ(answers.asked, 2); // a wrong one, then cancelled
        EXPECT_EQ(form->CurrentPage(), nullptr);
        EXPECT_FALSE(form->PageByTag(130)->Loaded);
    }
    // An older plain scrambled password is still accepted, in any letter case.
    PasswordAnswers answers({QStringLiteral("geheim")});
    // Going through page 100 again repeats the same switch to 130, now answered by the new queue
    // with a lower-case spelling of the password.
    form->SelectTag(100);
    form->SelectTag(130);
    EXPECT_EQ(form->CurrentPage(), form->PageByTag(130));
    EXPECT_TRUE(form->PageByTag(130)->Loaded);
}

TEST_F(SetupPagesTest, WithoutAdministratorPasswordAnAdministratorGetsInToSetOne)
{
    // An empty queue would cancel any prompt; asked staying 0 shows an administrator station with
    // no password set is let in without one.
    PasswordAnswers answers({});
    openWindow(QStringLiteral("[SECURITY]\nADMINSTATION=1\n"), 130);
    auto *security = page<TZeb_SetupSecurityFrame>(130);
    ASSERT_EQ(form->CurrentPage(), security);
    EXPECT_EQ(answers.asked, 0);
    EXPECT_FALSE(security->Note()->isHidden());

    security->AdminPassword()->setText(QStringLiteral("Erstes-Pw"));
    // QLineEdit::setText does not emit textEdited, so the test emits it to count as typing.
    security->AdminPassword()->textEdited(security->AdminPassword()->text());
    ASSERT_TRUE(form->Apply(false));
    EXPECT_TRUE(security->Note()->isHidden());
    // The stored value is a scrambled hash: it hides the plain text, accepts the password in
    // another letter case, and rejects a longer variant and the empty string.
    const QString stored = diskIni()->ReadString("SECURITY", "ADMINPW", {});
    const QString hash = Unscramble(stored, SecretKeyFor("ADMINPW"));
    EXPECT_TRUE(IsPasswordHash(hash)) << hash.toStdString();
    EXPECT_FALSE(hash.contains(QStringLiteral("Erstes"), Qt::CaseInsensitive));
    EXPECT_TRUE(EvaluatePassword(QStringLiteral("erstes-pw"), hash).accepted);
    EXPECT_FALSE(EvaluatePassword(QStringLiteral("Erstes-Pw2"), hash).accepted);
    EXPECT_FALSE(EvaluatePassword(QString(), hash).accepted);
    // The protected functions ask for the new password from now on.
    EXPECT_EQ(Security().adminPasswordScrambled, stored);
}

TEST_F(SecurityOtherStation, WithoutAdministratorPasswordOthersStayOut)
{
    // A queued empty answer would be used up if a prompt came; asked == 0 shows station 2 is
    // turned away without one.
    PasswordAnswers answers({QStringLiteral("")});
    openWindow(QStringLiteral("[SECURITY]\nADMINSTATION=1\n"), 130);
    EXPECT_EQ(form->CurrentPage(), nullptr);
    EXPECT_EQ(answers.asked, 0);
}

TEST_F(SetupPagesTest, ProtectedFunctionBoxesWriteUfa)
{
    struct Case {
        bool boxes[4];
        QString ufa;
    };
    // A checked box stores 0 and an unchecked one 1, in function order; for example {true, false,
    // true, false} gives "UFA:0,1,0,1".
    const Case table[] = {
        {{true, true, true, true}, "UFA:0,0,0,0"},
        {{false, false, false, false}, "UFA:1,1,1,1"},
        {{true, false, true, false}, "UFA:0,1,0,1"},
        {{false, true, true, true}, "UFA:1,0,0,0"},
    };
    for (const Case &c : table) {
        PasswordAnswers answers({});
        openWindow(QStringLiteral("[SECURITY]\nADMINSTATION=1\n"), 130);
        auto *security = page<TZeb_SetupSecurityFrame>(130);
        ASSERT_NE(security, nullptr);
        for (int function = 1; function <= 4; ++function) {
            // A fresh configuration protects every function.
            EXPECT_TRUE(security->ProtectedBox(function)->isChecked());
            // Setting the opposite state first makes setChecked emit toggled even when the wanted
            // state equals the current one, so the page always sees a change.
            security->ProtectedBox(function)->setChecked(!c.boxes[function - 1]);
            security->ProtectedBox(function)->setChecked(c.boxes[function - 1]);
        }
        ASSERT_TRUE(form->Apply(false));
        EXPECT_EQ(Unscramble(diskIni()->ReadString("SECURITY", "UFA", {}), SecretKeyFor("UFA")), c.ufa);
        for (int function = 1; function <= 4; ++function)
            EXPECT_EQ(CheckFunctionAccess(function, true), !c.boxes[function - 1]) << c.ufa.toStdString();
        // The window and configuration are closed so the file can be opened again from disk, and
        // the next loop pass starts from a fresh configuration.
        form.reset();
        closeConfig();
        // ... and so after the next start.
        OpenMainConfiguration();
        for (int function = 1; function <= 4; ++function)
            EXPECT_EQ(CheckFunctionAccess(function, true), !c.boxes[function - 1]) << c.ufa.toStdString();
        CloseMainConfiguration();
    }
}

TEST_F(SetupPagesTest, SuperuserBoxWritesPsu)
{
    PasswordAnswers answers({});
    openWindow(QStringLiteral("[SECURITY]\nADMINSTATION=1\n"), 130);
    auto *security = page<TZeb_SetupSecurityFrame>(130);
    ASSERT_TRUE(security->SuperUser()->isVisibleTo(security));
    // A fresh configuration has the box checked; each Apply writes the scrambled word for the
    // box's state and updates superUserMode at once.
    ASSERT_TRUE(security->SuperUser()->isChecked());
    security->SuperUser()->setChecked(false);
    ASSERT_TRUE(form->Apply(false));
    EXPECT_EQ(Unscramble(diskIni()->ReadString("SECURITY", "PSU", {}), SecretKeyFor("PSU")), "NOSUPERUSER");
    EXPECT_FALSE(Security().superUserMode);
    security->SuperUser()->setChecked(true);
    ASSERT_TRUE(form->Apply(false));
    EXPECT_EQ(Unscramble(diskIni()->ReadString("SECURITY", "PSU", {}), SecretKeyFor("PSU")), "SUPERUSER");
    EXPECT_TRUE(Security().superUserMode);
}

TEST_F(SetupPagesTest, SecretsAreNeverShownAndOnlyTypedOnesAreWritten)
{
    // All four secrets are seeded; opening page 130 asks only for the administrator password,
    // which the single queued answer supplies.
    const QString ini = QStringLiteral("[SECURITY]\nADMINSTATION=1\nADMINPW=%1\nSQLScriptPW=%2\n[DATABASE]\nTPW=%3\n"
                                       "[DATABASEENGINE]\nBlowFish=%4\n")
                            .arg(scrambled("ADMINPW", "Admin1"), scrambled("SQLScriptPW", "Skript1"),
                                 scrambled("TPW", "Tabelle1"), scrambled("BlowFish", "Transport1"));
    PasswordAnswers answers({QStringLiteral("Admin1")});
    openWindow(ini, 130);
    auto *security = page<TZeb_SetupSecurityFrame>(130);
    ASSERT_EQ(form->CurrentPage(), security);
    // Stored secrets are never loaded into the edits; the placeholder only says that a value is
    // set.
    for (QLineEdit *edit : {security->AdminPassword(), security->TablePassword(), security->TransportPassword(),
                            security->ScriptPassword()}) {
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit->placeholderText().startsWith(QStringLiteral("gesetzt")));
    }
    // A snapshot of the file as it was, to show that untouched secrets keep their exact stored
    // text.
    const QString before = ReadUtf8(mainFile());
    security->AdminNames()->setText(QStringLiteral("chefin; buero"));
    security->AdminNames()->textEdited(security->AdminNames()->text());
    ASSERT_TRUE(form->Apply(false));
    auto disk = diskIni();
    EXPECT_EQ(disk->ReadString("SECURITY", "ADMINNAME", {}), "chefin,buero"); // ";" would start a comment
    // Each secret still appears as key=value in the old text, so applying the name change did not
    // rewrite any of them.
    for (const auto &[section, key] : {std::pair{"SECURITY", "ADMINPW"}, std::pair{"SECURITY", "SQLScriptPW"},
                                       std::pair{"DATABASE", "TPW"}, std::pair{"DATABASEENGINE", "BlowFish"}})
        EXPECT_TRUE(before.contains(key + QStringLiteral("=") + disk->ReadString(section, key, {}))) << key;

    // Only the script password gets textEdited, yet the table and transport passwords are written
    // too; the script password is stored as a hash, the other two scrambled and readable through
    // ReadSecret.
    security->TablePassword()->setText(QStringLiteral("Tabelle2"));
    security->TransportPassword()->setText(QStringLiteral("Transport2"));
    security->ScriptPassword()->setText(QStringLiteral("Skript2"));
    security->ScriptPassword()->textEdited(QStringLiteral("Skript2"));
    ASSERT_TRUE(form->Apply(false));
    EXPECT_EQ(ReadSecret("DATABASE", "TPW"), "Tabelle2");
    EXPECT_EQ(ReadSecret("DATABASEENGINE", "BlowFish"), "Transport2");
    const QString script = ReadSecret("SECURITY", "SQLScriptPW");
    EXPECT_TRUE(IsPasswordHash(script));
    EXPECT_TRUE(EvaluatePassword(QStringLiteral("Skript2"), script).accepted);
    EXPECT_EQ(Unscramble(Security().adminPasswordScrambled, SecretKeyFor("ADMINPW")), "Admin1");
    const QString text = ReadUtf8(mainFile());
    // No newly typed secret appears in plain text anywhere in the file.
    for (const char *plain : {"Tabelle2", "Transport2", "Skript2"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(plain))) << plain;
    // The fields are empty again after applying.
    EXPECT_TRUE(security->TablePassword()->text().isEmpty());
}

TEST_F(SetupPagesTest, SecurityPageEditsOtherSectionsOfTheMainFile)
{
    PasswordAnswers answers({});
    openWindow(QStringLiteral("[SECURITY]\nADMINSTATION=1\n[ALPHA]\nA=1\nB=2\n"), 130);
    auto *security = page<TZeb_SetupSecurityFrame>(130);
    TZeb_IniSectionEditFrame *editor = security->SectionEditor();
    // The section editor lists the file's other sections but leaves SECURITY out, since this page
    // edits that section itself.
    QStringList shown;
    for (int i = 0; i < editor->SectionList()->count(); ++i)
        shown << editor->SectionList()->item(i)->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("SECURITY"), Qt::CaseInsensitive));
    ASSERT_TRUE(shown.contains(QStringLiteral("ALPHA"), Qt::CaseInsensitive));
    editor->SelectSection(QStringLiteral("ALPHA"));
    ASSERT_EQ(editor->Grid()->rowCount(), 2);
    // Writing " 3 ; Kommentar" stores "3": surrounding spaces are trimmed and everything from the
    // ';' on is dropped.
    editor->Grid()->item(1, 1)->setText(QStringLiteral(" 3 ; Kommentar"));
    EXPECT_TRUE(security->Changed);
    ASSERT_TRUE(form->Apply(false));
    EXPECT_EQ(diskIni()->ReadString("ALPHA", "B", {}), "3");
    // The other key in the section keeps its value.
    EXPECT_EQ(diskIni()->ReadString("ALPHA", "A", {}), "1");
}

TEST_F(SetupPagesTest, DebugPageStoresCheckedLevelsEachWithAComma)
{
    openWindow(QString(), 10000);
    auto *debug = page<TSetupFrame_Debug>(10000);
    ASSERT_EQ(form->CurrentPage(), debug);
    // Only ERROR and WARNING are checked, which gives "ERROR,WARNING,": each checked level is
    // followed by a comma, the last one included.
    for (int level : TSetupFrame_Debug::Levels())
        debug->LevelBox(level)->setChecked(level == LOG_ERROR || level == LOG_WARNING);
    debug->Switch(QStringLiteral("Show Trace Warnings"))->setChecked(true);
    debug->Switch(QStringLiteral("Enable Report Logfiles"))->setChecked(true);
    ASSERT_TRUE(form->Apply(false));
    EXPECT_EQ(diskIni()->ReadString("DEBUG", "LOGLEVEL", {}), "ERROR,WARNING,");
    // The trace warnings switch ends up in the DEBUG ShowTraceError variable as "0,1".
    EXPECT_EQ(variableText("DEBUG", "ShowTraceError"), "0,1");
    EXPECT_TRUE(IsLevelOn(LOG_ERROR));
    // The report module's log switch has a key of its own.
    auto disk = diskIni();
    EXPECT_EQ(disk->ReadString("FASTREPORT", kReportLogKey, {}), "1");
    EXPECT_EQ(disk->ReadString("FASTREPORT", "Designer", {}), "0");
}

TEST_F(SetupPagesTest, GeneralPageSendsTheTabOrderAndKeepsItAsAVariable)
{
    openConfig(kTree + QStringLiteral("[DEFAULT]\nTABSHEETS=Aufträge:20,Adressen:30,Lager:40\n"));
    ASSERT_NE(CoreVars().tabSheetOrder, nullptr);
    // "Adressen" is shown with another frame than the available list names.
    CoreVars().tabSheetOrder->SetCommaText(QStringLiteral("Adressen:90,Lager:40"));
    // Registered before the form exists so it receives the MAIN command that Apply sends.
    RecordingHandler main(QStringLiteral("MAIN"));
    RegisterCoreSetupPages();
    form = std::make_unique<TSetupForm>(nullptr, 100);
    form->show();
    auto *general = page<TZeb_SetupGeneral>(100);
    ASSERT_EQ(form->CurrentPage(), general);
    // Unchecking "Lager" drops it; checking "Aufträge" adds it with the suffix from the file's
    // list (20), while "Adressen" keeps the variable's 90 rather than the file's 30, giving
    // "Adressen:90,Aufträge:20".
    setChecked(general->MainTabs(), QStringLiteral("Lager"), false);
    setChecked(general->MainTabs(), QStringLiteral("Aufträge"), true);
    // Checking an entry in the list is enough to enable the Apply button.
    EXPECT_TRUE(form->ApplyButton()->isEnabled());
    general->FontSize()->setCurrentText(QStringLiteral("11"));
    ASSERT_TRUE(form->Apply(false));
    ASSERT_EQ(main.calls.size(), 1u);
    EXPECT_EQ(main.calls.front().command, QStringLiteral("MAINTABODER"));
    EXPECT_EQ(main.calls.front().parameters, QStringLiteral("Adressen:90,Aufträge:20"));
    EXPECT_EQ(CoreVars().tabSheetOrder->GetCommaText(), QStringLiteral("Adressen:90,Aufträge:20"));
    EXPECT_EQ(diskIni()->ReadString("STYLE", "GlobalFontSize", {}), "11");
    EXPECT_EQ(Settings().globalFontSize, 11);
}

TEST_F(SetupPagesTest, LanguageSwitchWritesItsKeysAndLeavesMessageFilesAlone)
{
    // The three message files are saved byte by byte beforehand; switching language must leave
    // them exactly as written.
    WriteUtf8(work.filePath("ZEB_INFO.ASC"), "1181 Deutsch,Englisch,Französisch\n");
    WriteUtf8(work.filePath("Kalvorix.ASC"), "20001 Adresse hat Einträge\n");
    WriteUtf8(work.filePath("Kalvorix_English.ASC"), "20001 Address has entries\n");
    const QStringList files = {"ZEB_INFO.ASC", "Kalvorix.ASC", "Kalvorix_English.ASC"};
    QList<QByteArray> before;
    for (const QString &file : files)
        before << ReadBytes(work.filePath(file));
    openWindow(QString(), 100);
    auto *general = page<TZeb_SetupGeneral>(100);
    // The combo box holds the three names listed in the info file, starting on the first.
    ASSERT_EQ(general->Language()->count(), 3);
    EXPECT_EQ(general->Language()->currentIndex(), 0);
    EXPECT_EQ(MessageText(20001, {}), "Adresse hat Einträge");
    // Index 1 writes Language "2" along with the matching resource names, and message 20001 then
    // comes from the file with the English suffix.
    general->Language()->setCurrentIndex(1);
    ASSERT_TRUE(form->Apply(false));
    auto disk = diskIni();
    EXPECT_EQ(disk->ReadString("DEFAULT", "RESOURESTRINGS", {}), "English.RS");
    EXPECT_EQ(disk->ReadString("DEFAULT", "Language", {}), "2");
    EXPECT_EQ(disk->ReadString("FASTREPORT", "ResourceFile", {}), "English.frc");
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadBytes(work.filePath(files.at(i))), before.at(i)) << files.at(i).toStdString();
    EXPECT_EQ(MessageText(20001, {}), "Address has entries");

    // A third language changes nothing.
    general->Language()->setCurrentIndex(2);
    ASSERT_TRUE(form->Apply(false));
    EXPECT_EQ(diskIni()->ReadString("DEFAULT", "Language", {}), "2");
}

TEST_F(SetupPagesTest, BusinessGeneralPageSavesCoreSettings)
{
    // Registration appends the business page, with tag 1010, to the ITEM2 entry of the open
    // configuration.
    openConfig(QStringLiteral("[SETUPITEMS]\nITEM2=Kalvorix(0\\0\\0\\-1)\n[DEFAULT]\nAutoCurrency=1\n"));
    RegisterCoreSetupPages();
    EXPECT_TRUE(
        MainIniFile()->ReadString("SETUPITEMS", "ITEM2", {}).endsWith(QStringLiteral(",+Allgemeines(1010\\4)")));
    form = std::make_unique<TSetupForm>(nullptr, 1010);
    form->show();
    auto *business = page<TZeb_SetupKalvoGeneralFrame>(1010);
    ASSERT_EQ(form->CurrentPage(), business);
    // The currency field stays disabled while AutoCurrency is checked, and unchecking it enables
    // the field.
    EXPECT_FALSE(business->Currency()->isEnabled());
    business->AutoCurrency()->setChecked(false);
    EXPECT_TRUE(business->Currency()->isEnabled());
    business->Currency()->setText(QStringLiteral("CHF"));
    business->CancelEmptyInsert()->setChecked(true);
    ASSERT_TRUE(form->Apply(false));
    auto disk = diskIni();
    EXPECT_EQ(disk->ReadString("DEFAULT", "Currency", {}), "CHF");
    EXPECT_EQ(disk->ReadString("DEFAULT", "AutoCurrency", {}), "0");
    EXPECT_EQ(disk->ReadString("DATABASE", "CancelEmptyInsert", {}), "1");
    EXPECT_EQ(Settings().currency, "CHF");
}

TEST_F(SetupPagesTest, PrintingLocksAreScrambledListsWithZeroForAll)
{
    openWindow(QStringLiteral("[SECURITY]\nADMINSTATION=1\n"), 140);
    auto *printing = page<TZeb_SetupPrinting>(140);
    ASSERT_EQ(form->CurrentPage(), printing);
    // A ';'-separated list is stored comma-separated and scrambled, and the "all" box is stored as
    // a scrambled "0".
    printing->MenuEditLocked()->setText(QStringLiteral("2;hans"));
    printing->ReportEditLockedAll()->setChecked(true);
    printing->NoEditInPreview()->setChecked(true);
    ASSERT_TRUE(form->Apply(false));
    auto disk = diskIni();
    EXPECT_EQ(Unscramble(disk->ReadString("REPORTS", "DisablePrintMenuEdit", {}), SecretKeyFor("DisablePrintMenuEdit")),
              "2,hans");
    EXPECT_EQ(Unscramble(disk->ReadString("REPORTS", "DisableReportsEdit", {}), SecretKeyFor("DisableReportsEdit")),
              "0");
    EXPECT_EQ(disk->ReadString("FASTREPORT", "noEditinPreview", {}), "1");
    // Apply also writes PRINTMENUS even though the test never touched it.
    EXPECT_EQ(disk->ReadString("REPORTS", "PRINTMENUS", {}), "DRUCKMENUS.INI");
}

namespace {

// Runs as station 3 with no setup form; only the table settings need freeing before the base
// teardown.
class ActionLockTest : public SetupTest {
protected:
    ActionLockTest() : SetupTest(3) {}
    void TearDown() override
    {
        FreeTableSettings();
        SetupTest::TearDown();
    }
};

} // namespace

TEST_F(ActionLockTest, StationListsAreWrittenScrambledAndEnforced)
{
    openConfig(QString());
    // Settings object for the "Kunden" table; the dialog reads and writes that object's main file.
    tIniVarFile *settings = GetTableSettingsByFileName(QStringLiteral("Kunden"));
    ASSERT_NE(settings, nullptr);
    tZeb_IniFile *file = settings->MainFile();
    {
        TZeb_ActionLockDialog dialog(nullptr, QStringLiteral("Kunden"), file);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sicherheitseinstellungen für: Kunden"));
        // "3; 5" is stored as "3,5", the delete lock for everyone as "0", and an action with no
        // setting leaves its key out of the file altogether.
        dialog.StationList(ACCESS_ADD)->setText(QStringLiteral("3; 5"));
        dialog.LockedForAll(ACCESS_DELETE)->setChecked(true);
        dialog.ActionPassword()->setText(QStringLiteral("Freigabe"));
        ASSERT_TRUE(dialog.ApplyValues());
    }
    // A separate object reads the file from disk, so the checks see what was written rather than
    // what is cached.
    tZeb_IniFile disk(file->FileName(), true, true, false);
    EXPECT_EQ(Unscramble(disk.ReadString("SECURITY", "AddStations", {}), SecretKeyFor("AddStations")), "3,5");
    EXPECT_EQ(Unscramble(disk.ReadString("SECURITY", "DeleteStations", {}), SecretKeyFor("DeleteStations")), "0");
    EXPECT_FALSE(disk.ValueExists("SECURITY", "EditStations"));
    // Neither the action password nor the station list appears in plain text in the file.
    EXPECT_FALSE(ReadUtf8(file->FileName()).contains(QStringLiteral("Freigabe")));
    EXPECT_FALSE(ReadUtf8(file->FileName()).contains(QStringLiteral("3,5")));

    // Station 3 is listed: adding asks for the action password.
    {
        // A wrong answer brings a second prompt, which the empty queue cancels; a right answer in
        // other letter case passes at the first prompt.
        PasswordAnswers answers({QStringLiteral("falsch")});
        EXPECT_FALSE(CheckAccess(nullptr, file, ACCESS_ADD));
        EXPECT_EQ(answers.asked, 2);
    }
    {
        PasswordAnswers answers({QStringLiteral("freigabe")});
        EXPECT_TRUE(CheckAccess(nullptr, file, ACCESS_ADD));
        EXPECT_EQ(answers.asked, 1);
    }
    // Another list leaves station 3 free.
    {
        TZeb_ActionLockDialog dialog(nullptr, QStringLiteral("Kunden"), file);
        // Reopening the dialog shows the list unscrambled but never the stored password.
        EXPECT_EQ(dialog.StationList(ACCESS_ADD)->text(), QStringLiteral("3,5"));
        EXPECT_TRUE(dialog.ActionPassword()->text().isEmpty());
        dialog.StationList(ACCESS_ADD)->setText(QStringLiteral("5"));
        ASSERT_TRUE(dialog.ApplyValues());
    }
    PasswordAnswers none({});
    // With only station 5 listed, station 3 may add without any prompt.
    EXPECT_TRUE(CheckAccess(nullptr, file, ACCESS_ADD));
    EXPECT_EQ(none.asked, 0);
}
