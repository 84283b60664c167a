#pragma once

// The business windows on the demo data: the domain database module on a
// fresh database of each engine, the demo loaded, the desktop file open and
// a user that answers questions from a script.

#include "core/Zeb_Config.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/engine/Zeb_DbQuery.h"
#include "domain/Kalvo_DemoLoader.h"
#include "tests/domain/DomainTestSupport.h"

#include <QApplication>
#include <QWidget>
#include <deque>

// Stands in for the user: records every box and answers questions from a
// script (Yes once the script is used up).
class ScriptedUser final : public TUserInterface {
public:
    QStringList boxes;
    std::deque<MsgButton> answers;

    bool NeverBlocks() const override { return false; }
    void Beep() override {}
    MsgButton ShowBox(BoxKind, const QString &text, const QList<MsgButton> &buttons, QObject *) override
    {
        boxes << text;
        if (buttons.size() < 2)
            return buttons.value(0, MsgButton::OK);
        if (answers.empty())
            return MsgButton::Yes;
        const MsgButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool AskPassword(QObject *, const QString &, const QString &, const QString &) override { return false; }
    void ShowProgress(const QString &, int, const QString &, int, const QString &, const QString &, bool) override {}
    bool UpdateProgress(int, const QString &, int) override { return true; }
    void CloseProgress() override {}
    bool PickDate(QObject *, QDate &, const QString &, const QDate &) override { return false; }
    int ChooseFromList(QObject *, QStringList &, int, bool, const QString &, TColor, QString &,
                       const QString &) override
    {
        return -1;
    }
    // Boxes that name the message number (the work directory has no message
    // texts, so every box names the number it wanted).
    int count(int number) const
    {
        const QString mark = QStringLiteral("<%1>").arg(number);
        return int(std::count_if(boxes.cbegin(), boxes.cend(), [&mark](const QString &b) { return b.contains(mark); }));
    }
    QString all() const { return boxes.join(QLatin1Char('|')); }
};

class DemoWindowTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previousUser_ = UserInterface();
        InstallUserInterface(&user);
        userInstalled_ = true;
        startModule();
        if (HasFatalFailure())
            return;
        OpenDesktopFile();
        installRightsTexts();
        const DemoLoadResult loaded = LoadDemoData(*dbm->DataBase, DemoFolder(), nullptr);
        ASSERT_EQ(loaded.error, QString());
        // The tables opened at start read the demo rows.
        for (const KalvoTableEntry &entry : KalvoCatalogue()) {
            DbTable *table = dbm->Table(entry.objectName);
            if (table && table->isOpen())
                table->refresh();
        }
    }
    void TearDown() override
    {
        ResetMessageTexts();
        if (DesktopIniFile())
            CloseDesktopFile();
        if (userInstalled_)
            InstallUserInterface(previousUser_);
        DomainModuleTest::TearDown();
    }

    // The first value of a statement on the test's own connection.
    QVariant scalar(const QString &sql)
    {
        DbQuery query(db.get());
        query.setSql(sql);
        if (!query.open() || query.isEmpty())
            return {};
        return query.field(0)->value();
    }
    // A bus command; answers whether a handler took it.
    bool send(const QString &handler, const QString &command, const QString &parameters = QString(),
              QString *result = nullptr)
    {
        QString answer;
        const bool handled = SendCommandFull(handler, command, parameters, answer);
        if (result)
            *result = answer;
        return handled;
    }
    // How often a handler name is registered on the bus.
    int registrations(const QString &name) const
    {
        const QStringList names = MessageController()->Names();
        return int(std::count_if(names.cbegin(), names.cend(), [&name](const QString &registered) {
            return registered.compare(name, Qt::CaseInsensitive) == 0;
        }));
    }

    ScriptedUser user;

private:
    // The installed names of the record rights, without which a refused
    // right ("0") would count as granted; every other message stays a
    // number, so that the boxes name it.
    void installRightsTexts()
    {
        const QString installed = ReadUtf8(QDir(DemoFolder()).filePath(QStringLiteral("../ZEB_INFO.ASC")));
        const qsizetype at = installed.indexOf(QStringLiteral("\n10012 "));
        ASSERT_GE(at, 0);
        const QString line = installed.mid(at + 1, installed.indexOf(QLatin1Char('\n'), at + 1) - at - 1);
        WriteUtf8(work.filePath(QStringLiteral("ZEB_INFO.ASC")), line + QLatin1Char('\n'));
        ResetMessageTexts();
    }

    TUserInterface *previousUser_ = nullptr;
    bool userInstalled_ = false;
};
