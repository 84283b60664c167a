/*
 * Adapts a database cursor to the report data set interface. Field names come from the cursor's
 * field definitions, and values come from its current row. beginReport and doFirst open the cursor
 * on demand and keep the reason for a failure for errorText. Moves and eof checks treat a missing
 * or closed cursor as an empty range. endReport closes the cursor unless keepSourceOpen is set.
 */
#include "reports/ReportDbDataSet.h"

#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbTypes.h"

ReportDbDataSet::ReportDbDataSet(const QString &userName, DbDataSet *source)
    : ReportDataSet(userName), dataSource(source)
{
}

QStringList ReportDbDataSet::fieldNames() const
{
    QStringList names;
    if (dataSource) {
        for (const DbFieldDef &def : dataSource->fieldDefs())
            names << def.name;
    }
    return names;
}

QVariant ReportDbDataSet::value(const QString &field, bool *found) const
{
    DbField *column = dataSource ? dataSource->findField(field) : nullptr;
    if (found)
        *found = column != nullptr;
    // An unknown field gives an invalid value with *found false. A known field on a closed or
    // empty cursor still reports found but yields an invalid value.
    if (!column || !dataSource->isOpen() || dataSource->isEmpty())
        return QVariant();
    const QVariant raw = column->value();
    // Amounts reach expressions and display formats as plain numbers.
    if (raw.metaType() == QMetaType::fromType<Money>())
        return raw.value<Money>().toDouble();
    return raw;
}

bool ReportDbDataSet::ensureOpen()
{
    // The message is cleared on each attempt, so errorText reflects only the latest open.
    problem.clear();
    if (!dataSource) {
        problem = QStringLiteral("data set \"%1\" has no source").arg(userName);
        return false;
    }
    if (dataSource->isOpen())
        return true;
    if (!dataSource->open()) {
        problem = QStringLiteral("data set \"%1\" cannot be opened: %2").arg(userName, dataSource->lastError().text());
        return false;
    }
    return true;
}

void ReportDbDataSet::beginReport()
{
    ensureOpen();
}

void ReportDbDataSet::endReport()
{
    if (dataSource && !keepSourceOpen)
        dataSource->close();
}

void ReportDbDataSet::doFirst()
{
    if (ensureOpen())
        dataSource->first();
}

void ReportDbDataSet::doNext()
{
    if (dataSource && dataSource->isOpen())
        dataSource->next();
}

bool ReportDbDataSet::doEof() const
{
    return !dataSource || !dataSource->isOpen() || dataSource->isEmpty() || dataSource->eof();
}
