/*
 * Wraps packing of tables. The automatic backup is held by sending "AUTOBACKUP OFF" and then "ON"
 * to both the database and backup handlers. RunPack sends SUSPEND to every module, closes the
 * database's open data sets, and packs each table through one temporary DbTable. It then reopens
 * the enabled tables and sends RESUME.
 */
#include "maintenance/Zeb_PackRun.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbTable.h"

namespace {

const QString kBackupHandlers = QStringLiteral("DBDATAMODUL,DBBACKUPDATAMODUL");

} // namespace

bool HoldAutoBackupForPack()
{
    QString result;
    const bool handled = SendCommandFull(kBackupHandlers, QStringLiteral("AUTOBACKUP"), QStringLiteral("OFF"), result);
    // Result for 258 = unhandled gives true; otherwise the answer text decides, and unreadable
    // text counts as false.
    return !handled || TextToBool(result, false);
}

void ReleaseAutoBackupAfterPack()
{
    SendCommand(kBackupHandlers, QStringLiteral("AUTOBACKUP"), QStringLiteral("ON"));
}

int RunPack(TDBM *database, const QStringList &tables, const TPackCallbacks &callbacks)
{
    // This early return sends neither SUSPEND nor RESUME, so no module is left suspended.
    if (!database || !database->DataBase)
        return 0;
    SendCommand(QStringLiteral("*"), QStringLiteral("SUSPEND"), QString());
    // The database's own tables are closed so that no cursor of this
    // program stands in the way of the rebuild.
    for (DbDataSet *dataSet : database->DataBase->dataSets())
        if (dataSet->isOpen())
            dataSet->close();
    int packed = 0;
    {
        // The scope destroys the temporary table before the tables are reopened.
        DbTable temporary(database->DataBase.get());
        temporary.setObjectName(QStringLiteral("nxTEMP"));
        for (int row = 0; row < tables.size(); ++row) {
            const QString &table = tables.at(row);
            if (callbacks.started)
                callbacks.started(row, table);
            Trace(QStringLiteral("processing Table: ") + table, QStringLiteral("PACK"), TRACE_INFO, LOG_INFO);
            temporary.setTableName(table);
            if (!PackDataTable(&temporary, false)) {
                if (callbacks.failed)
                    callbacks.failed(table);
                break;
            }
            ++packed;
            if (callbacks.packed)
                callbacks.packed(row);
            // Stop is polled only after a table has been packed and counted, so a stop never cuts
            // a table short.
            if (callbacks.stopRequested && callbacks.stopRequested())
                break;
        }
    }
    ReopenEnabledTables(database->DataBase.get());
    SendCommand(QStringLiteral("*"), QStringLiteral("RESUME"), QString());
    return packed;
}
