/*
 * Checks the global user-interface functions in two modes. With no interface installed, each
 * request takes a default that does not wait, such as false, -1 or an unchanged date, and several
 * requests are logged. With a RecordingInterface installed, the requests reach it and its answers
 * come back. InstalledInterface ties installation to a scope, so the global is reset to nullptr
 * after each test. The last test shows the list-choice and date-pick hooks answering in place of a
 * user when no interface is installed.
 */
#include "support/BusTestSupport.h"
#include "support/PrintQt.h"
#include "support/TestSupport.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_UserInterface.h"

#include <QStringList>

namespace {

// A user interface that can wait for a user: it records every request and
// answers from its fields.
class RecordingInterface final : public TUserInterface {
public:
    // Each call appends one line, so a test compares the whole list to check both the order and
    // the arguments.
    QStringList requests;
    // Returned by every ShowBox call, whatever buttons were offered.
    MsgButton answer = MsgButton::Yes;
    // Returned by every UpdateProgress call; clearing it lets a test see a false answer pass
    // through.
    bool progressGoesOn = true;

    // Reporting false makes DialogsNeverBlock return false while this interface is installed.
    bool NeverBlocks() const override { return false; }
    void Beep() override { requests << QStringLiteral("beep"); }
    MsgButton ShowBox(BoxKind kind, const QString &text, const QList<MsgButton> &buttons, QObject *) override
    {
        // Records the box kind as a number, the button count and the text; a yes/no/cancel
        // question shows as kind 3 with three buttons.
        requests << QStringLiteral("box %1 %2 %3").arg(int(kind)).arg(buttons.size()).arg(text);
        return answer;
    }
    bool AskPassword(QObject *, const QString &expected, const QString &prompt, const QString &) override
    {
        requests << QStringLiteral("password %1 %2").arg(expected, prompt);
        return true;
    }
    void ShowProgress(const QString &caption, int maximum1, const QString &, int, const QString &, const QString &info,
                      bool) override
    {
        requests << QStringLiteral("progress %1 %2 %3").arg(caption).arg(maximum1).arg(info);
    }
    bool UpdateProgress(int position1, const QString &, int) override
    {
        requests << QStringLiteral("update %1").arg(position1);
        return progressGoesOn;
    }
    void CloseProgress() override { requests << QStringLiteral("close"); }
    bool PickDate(QObject *, QDate &date, const QString &, const QDate &) override
    {
        // Sets a fixed date and reports success, so tests see the interface's date replace the
        // caller's.
        date = QDate(2026, 12, 24);
        return true;
    }
    int ChooseFromList(QObject *, QStringList &items, int, bool, const QString &, TColor, QString &text,
                       const QString &) override
    {
        text = items.last();
        return int(items.size()) - 1;
    }
};

class InstalledInterface {
public:
    // Installs the interface for the guard's lifetime and installs nullptr on destruction, so a
    // local recorder is not left installed once the test ends, even after a failed ASSERT.
    explicit InstalledInterface(TUserInterface *userInterface) { InstallUserInterface(userInterface); }
    ~InstalledInterface() { InstallUserInterface(nullptr); }
};

} // namespace

TEST(UserInterface, WithoutOneEveryRequestTakesItsDefaultAndIsLogged)
{
    ScopedWorkDir dir;
    FreshLogging logging;
    // INFO logging is added so the messages about missing dialogs reach the log file; the earlier
    // level mask is put back before the log is read.
    const quint32 levels = ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
    ASSERT_EQ(UserInterface(), nullptr);
    EXPECT_TRUE(DialogsNeverBlock());
    EXPECT_FALSE(CanShowProgress());
    ShowProgress(QStringLiteral("Import"), 10);
    // Without an interface, the progress calls do nothing and UpdateProgress answers true.
    EXPECT_TRUE(UpdateProgress(5));
    CloseProgress();
    QDate date(2026, 1, 2);
    EXPECT_FALSE(PickDate(nullptr, date));
    EXPECT_EQ(date, QDate(2026, 1, 2));
    QString text;
    EXPECT_EQ(ChooseFromList(nullptr, QStringLiteral("Bar,Karte"), 0, true, QStringLiteral("Zahlart"), clWindow, text),
              -1);
    EXPECT_FALSE(AskPassword(nullptr, QStringLiteral("geheim"), 0, QStringLiteral("Kennwort:"), QString()));
    ExchangeLogLevels(levels);
    // The log is matched by exact wording, so changing these messages breaks the test.
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("PickDate ohne Bildschirm")));
    EXPECT_TRUE(log.contains(QStringLiteral("ChooseFromList ohne Bildschirm: Zahlart")));
    EXPECT_TRUE(log.contains(QStringLiteral("Passwortabfrage ohne Bildschirm nicht möglich: Kennwort:")));
}

TEST(UserInterface, AnInstalledOneGetsTheBoxesAndItsAnswerCounts)
{
    ScopedWorkDir dir;
    FreshLogging logging;
    RecordingInterface recorder;
    InstalledInterface installed(&recorder);
    EXPECT_FALSE(DialogsNeverBlock());

    recorder.answer = MsgButton::Cancel;
    // The recorder's Cancel comes back unchanged, and the '{j}' in the question reaches the box as
    // part of the text.
    EXPECT_EQ(AskYesNoCancel(0, QStringLiteral("Speichern?{j}")), MsgButton::Cancel);
    ShowError(0, QStringLiteral("Platte voll"));
    ShowInfo(0, QStringLiteral("<none>"));
    ShowInfo(0, QStringLiteral("Fertig"));
    EXPECT_EQ(recorder.requests,
              QStringList({QStringLiteral("box 3 3 Speichern?{j}"), QStringLiteral("beep"),
                           QStringLiteral("box 0 1 Platte voll"), QStringLiteral("box 2 1 Fertig")}));
}

TEST(UserInterface, AnInstalledOneGetsProgressPasswordsDatesAndLists)
{
    ScopedWorkDir dir;
    FreshLogging logging;
    RecordingInterface recorder;
    InstalledInterface installed(&recorder);
    EXPECT_TRUE(CanShowProgress());
    ShowProgress(QStringLiteral("Packen"), 100, QStringLiteral("Sätze"), 0, QString(), 0, QStringLiteral("Adressen"));
    EXPECT_TRUE(UpdateProgress(50));
    recorder.progressGoesOn = false;
    // UpdateProgress returns whatever the interface answers, here false once progressGoesOn is
    // cleared.
    EXPECT_FALSE(UpdateProgress(60));
    CloseProgress();
    EXPECT_TRUE(AskPassword(nullptr, QStringLiteral("geheim"), 0, QStringLiteral("Kennwort:"), QString()));
    EXPECT_EQ(recorder.requests, QStringList({QStringLiteral("progress Packen 100 Adressen"),
                                              QStringLiteral("update 50"), QStringLiteral("update 60"),
                                              QStringLiteral("close"), QStringLiteral("password geheim Kennwort:")}));

    QDate date;
    EXPECT_TRUE(PickDate(nullptr, date));
    EXPECT_EQ(date, QDate(2026, 12, 24));
    QString text;
    // The comma-separated string becomes the item list. The recorder takes the last item, giving
    // index 1 and its text, while an empty list gives -1.
    EXPECT_EQ(ChooseFromList(nullptr, QStringLiteral("Bar,Karte"), 0, true, QString(), clWindow, text), 1);
    EXPECT_EQ(text, QStringLiteral("Karte"));
    QStringList none;
    EXPECT_EQ(ChooseFromList(nullptr, none, 0, true, QString(), clWindow, text), -1);
}

TEST(ScriptedAnswers, ListChoiceAndDatePickAnswerThroughTheirHooks)
{
    ScopedWorkDir work;
    // Clears any installed interface, so ChooseFromList and PickDate fall through to the hooks.
    InstallUserInterface(nullptr);
    QStringList items = {"Herr", "Frau", "[Firma]"};
    QString text;
    // Without a hook: cancelled, nothing changed.
    EXPECT_EQ(ChooseFromList(nullptr, items, 0, false, "Anrede", clWindow, text, "[]"), -1);
    EXPECT_EQ(items.size(), 3);
    // The hook gets the shown list by reference, and its edits stick. After the first row is
    // removed, index 1 is '[Firma]', and the returned text loses the brackets named by '[]'. A
    // nullopt answer for another caption counts as cancelled.
    SetListChoiceHook([](QStringList &shown, const QString &caption) -> std::optional<int> {
        if (caption != QLatin1String("Anrede"))
            return std::nullopt;
        shown.removeAt(0); // deleted in the window
        return 1;
    });
    EXPECT_EQ(ChooseFromList(nullptr, items, 0, false, "Anrede", clWindow, text, "[]"), 1);
    EXPECT_EQ(items, (QStringList{"Frau", "[Firma]"}));
    EXPECT_EQ(text, QStringLiteral("Firma"));
    EXPECT_EQ(ChooseFromList(nullptr, items, 0, false, "Andere", clWindow, text, "[]"), -1);
    SetListChoiceHook([](QStringList &, const QString &) -> std::optional<int> { return 7; });
    // An index past the end of the list also counts as cancelled.
    EXPECT_EQ(ChooseFromList(nullptr, items, 0, false, "Anrede", clWindow, text, "[]"), -1); // no such row
    // An empty function removes the hook again, so later calls get cancel answers.
    SetListChoiceHook({});

    QDate date(2026, 1, 1);
    EXPECT_FALSE(PickDate(nullptr, date));
    QDate seenStart;
    // The date hook sees the caller's start date, and its result, three days later, is written
    // back into date.
    SetDatePickHook([&seenStart](const QDate &start, const QString &) -> std::optional<QDate> {
        seenStart = start;
        return start.addDays(3);
    });
    EXPECT_TRUE(PickDate(nullptr, date));
    EXPECT_EQ(seenStart, QDate(2026, 1, 1));
    EXPECT_EQ(date, QDate(2026, 1, 4));
    SetDatePickHook({});
}
