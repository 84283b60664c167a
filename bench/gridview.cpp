// Opens one table of a work directory in the grid frame, to look at how a
// large table scrolls, sorts and filters:  gridview <work dir> <table>
// A table the program does not know is opened as it is in the database.
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_TableSettings.h"
#include "domain/Kalvo_DBM1.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_UserInterface.h"

#include <QApplication>
#include <QGroupBox>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: gridview <work dir> <table>\n");
        return 2;
    }
    const QString tableName = QString::fromLocal8Bit(argv[2]);
    InstallWidgetUserInterface();
    InitProcessIdentity({app.arguments().first(), QStringLiteral("WORKPATH=") + QString::fromLocal8Bit(argv[1])});
    OpenMainConfiguration();
    OpenIniVariables();
    int status = 1;
    {
        TMessageController bus;
        TDBM1 dbm;
        if (!dbm.StartUp()) {
            std::fprintf(stderr, "the database of the work directory cannot be opened\n");
        } else {
            DbTable *table = dbm.FindTableByNames(tableName, false, true, false);
            std::unique_ptr<DbTable> own;
            if (!table) {
                own = std::make_unique<DbTable>(dbm.DataBase.get());
                own->setTableName(tableName);
                table = own.get();
            }
            if (!table->isOpen() && !table->open()) {
                std::fprintf(stderr, "%s\n", table->lastError().text().toLocal8Bit().constData());
            } else {
                QGroupBox window(tableName);
                auto *frame = new TXDGridEditFrame(&window);
                (new QVBoxLayout(&window))->addWidget(frame);
                window.resize(1100, 700);
                if (frame->InitFrame(table)) {
                    window.show();
                    status = app.exec();
                }
            }
        }
        FreeTableSettings();
    }
    CloseIniVariables();
    CloseMainConfiguration();
    return status;
}
