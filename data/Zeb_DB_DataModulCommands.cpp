/*
 * Answers the commands the module receives on the command bus, and holds its dialogs for import
 * confirmation and database information. ExecCommand returns true for a handled command. Packing
 * and the info window go first to the DBMAINTENANCE handler and run here only when it does not
 * take them. Backup and restore are passed on to DBBACKUPDATAMODUL.
 */
#include "data/Zeb_DB_DataModul.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbTable.h"

namespace {

bool commandIs(const QString &command, const char *word)
{
    return command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool argumentIsTrue(const QString &text)
{
    // Case is ignored; only 1, TRUE, ON, YES and JA count as true, and anything else, blank
    // included, is false.
    const QString word = text.trimmed().toUpper();
    return word == QLatin1String("1") || word == QLatin1String("TRUE") || word == QLatin1String("ON") ||
           word == QLatin1String("YES") || word == QLatin1String("JA");
}

} // namespace

bool TDBM::ExecCommand(const QString &command, const QString &parameters, QString &result)
{
    if (commandIs(command, "PACKDATABASE")) {
        // The maintenance window packs the tables when the program has it.
        if (SendCommand(QStringLiteral("DBMAINTENANCE"), command, parameters))
            return true;
        // Every open registered table is rebuilt, each with its progress window.
        for (DbTable *table : tableComponents())
            if (table->isOpen() && !IsCloneName(table->objectName()))
                PackDataTable(table, true);
        return true;
    }
    if (commandIs(command, "BACKUPDATABASE")) {
        SendCommand(QStringLiteral("DBBACKUPDATAMODUL"), QStringLiteral("BACKUPDATABASE"), parameters);
        return true;
    }
    if (commandIs(command, "RESTOREDATABASE")) {
        SendCommandFull(QStringLiteral("DBBACKUPDATAMODUL"), QStringLiteral("RESTOREDATABASE"), parameters, result);
        return true;
    }
    if (commandIs(command, "BULKUPDATE")) {
        BulkUpdate = argumentIsTrue(parameters);
        // The flag is set but false is returned, so the command is reported as not handled here.
        return false;
    }
    if (commandIs(command, "DBSHOWINFO")) {
        if (!SendCommand(QStringLiteral("DBMAINTENANCE"), command, parameters))
            ShowInfo();
        return true;
    }
    return false;
}

int TDBM::ConfirmImport(DbTable *table, const QString &text, bool emptyTable, bool ask)
{
    if (!table)
        return 0;
    const QString name = GetTableName(table, 0);
    // Without asking, the answer follows emptyTable: No leads to the emptying path, Yes to keeping
    // the rows.
    MsgButton answer = emptyTable ? MsgButton::No : MsgButton::Yes;
    if (ask)
        answer =
            AskYesNoCancel(2125, text + QLatin1Char(';') + name + QLatin1Char(';') + name + QLatin1Char(';') + name);
    int result = 0;
    // Yes keeps the rows only after a second confirmation (1). No empties the table after
    // confirmation and reopens all tables (2). Anything else reports 2128 and gives 0.
    if (answer == MsgButton::Yes) {
        result = AskYesNo(2127, name) == MsgButton::Yes ? 1 : 0;
    } else if (answer == MsgButton::No) {
        if (AskYesNo(2126, name) == MsgButton::Yes) {
            table->close();
            if (table->database()->emptyTable(table->tableName())) {
                Log(2003, name, LOG_INFO);
                // The table was closed before emptying and is reopened here together with all the
                // others.
                OpenAllTables(false);
                result = 2;
            } else {
                ShowError(0, name + QLatin1Char(';') + table->database()->lastError().message());
            }
        }
    } else {
        ShowError(2128, text);
    }
    if (ShowTraceImport)
        SendCommand(QStringLiteral("MAIN"), QStringLiteral("SHOWTRACE"), QStringLiteral("Tracing Import..."));
    return result;
}

DbTable *TDBM::GetEMailHistoryTable()
{
    // QPointer gives null once the table is destroyed, even while the history is enabled.
    return EMailHistoryEnabled ? EMailHistoryTable.data() : nullptr;
}

int TDBM::Reserved()
{
    return 0;
}

void TDBM::ShowInfo()
{
    const auto describe = [](DbDatabase *database) {
        return database->target().isEmpty() ? QStringLiteral("<none>") : database->target();
    };
    // Both CachedDatabase and DatabaseBK are dereferenced, so they must exist when this runs.
    const QString local = CachedDatabase->isOpen() ? CachedDatabase->serverVersion() : QStringLiteral("SQLite");
    ::ShowInfo(0, QStringLiteral("<DataBase: ") + describe(DataBase.get()) + QStringLiteral(";DatabaseBK: ") +
                      describe(DatabaseBK.get()) + QStringLiteral(";Local engine: ") + local +
                      QStringLiteral(";Server version: ") + ServerVersion());
}
