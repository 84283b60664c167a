#pragma once

// The domain database module on the demo data, for the windows of the
// article side: the article table open with its data source, as the main
// window's tab has it, and the desktop file open.
#include "tests/domain/DomainTestSupport.h"

#include "core/Zeb_Dialogs.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_DemoLoader.h"
#include "ui/Zeb_InputDialog.h"

class LagerMaskTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startModule();
        if (HasFatalFailure())
            return;
        OpenDesktopFile();
        const DemoLoadResult loaded = LoadDemoData(*dbm->DataBase, DemoFolder(), MainIniFile());
        ASSERT_EQ(loaded.error, QString());
        ReopenEnabledTables(dbm->DataBase.get());
        lager = dbm->OpenCatalogueTable(QStringLiteral("Lager"));
        ASSERT_NE(lager, nullptr);
        source = dbm->DataSourceOfObject(QStringLiteral("Lager"));
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override
    {
        SetQuestionAnswerHook({});
        SetInputAnswerHook({});
        if (DesktopIniFile())
            CloseDesktopFile();
        DomainModuleTest::TearDown();
    }
    // A field of an article as stored (money as a double).
    QVariant stored(const QString &article, const QString &field)
    {
        DbQuery query(dbm->DataBase.get());
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"Lager\" WHERE \"Artikelnummer\" = ?").arg(field));
        query.setParams({article});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        const QVariant value = query.values().value(0);
        return value.typeId() == qMetaTypeId<Money>() ? QVariant(value.value<Money>().toDouble()) : value;
    }
    void moveTo(const QString &article)
    {
        ASSERT_TRUE(lager->locate({QStringLiteral("Artikelnummer")}, {article})) << article.toStdString();
    }
    QString current(const QString &field) const { return lager->findField(field)->asString(); }
    int namesRegistered(const QString &name) const { return int(MessageController()->Names().count(name)); }

    DbTable *lager = nullptr;
    TZebDataSource *source = nullptr;
};
