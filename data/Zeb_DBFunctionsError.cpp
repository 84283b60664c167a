/*
 * Reports engine failures as error message 2008 and supplies the short date format. The data set
 * form of ShowDbError only resolves the table name and hands over to the name form, which alone
 * decides on skipping locks and cleans the engine text.
 */
#include "data/Zeb_DBFunctionsError.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbDataSet.h"

void ShowDbError(const QString &tag, const QString &tableName, const EDatabaseError &error, bool skipLocked)
{
    if (skipLocked && error.code() == DBERR_RECORD_LOCKED)
        return;
    // A ";" of the engine's text would shift the message's arguments.
    ShowError(2008,
              tag + tableName + QLatin1Char(';') + QString(error.text()).replace(QLatin1Char(';'), QLatin1Char(',')));
}

void ShowDbError(const QString &tag, const DbDataSet *dataSet, const EDatabaseError &error, bool skipLocked)
{
    ShowDbError(tag, GetTableName(dataSet, 0), error, skipLocked);
}

QString ProgramDateFormat()
{
    const QString format = Settings().shortDateFormat;
    return format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format;
}
