/*
 * Looks up registered tables and their data sources by name, makes and frees private copies of
 * tables, and creates numbered queries. Copies are DbTable objects on DataBase named CLONE_…,
 * optionally wrapped in a parentless TZebDataSource that owns the table. The matching Free
 * functions accept only such names and set the caller's pointer to null. Lookups go through
 * FindDataSet on DataBase and through the module's direct TZebDataSource children.
 */
#include "data/Zeb_DB_DataModul.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"

namespace {

// The name part of a clone's component name.
QString cloneStem(const QString &name)
{
    // The stem only shapes the component name; the clone's table name is set from the unchanged
    // name.
    return RemoveChars(name, QStringLiteral(" -äöüÄÖÜ"));
}

void copyEvents(DbDataSet *clone, const DbDataSet *from)
{
    // Without a source no handler is copied.
    if (!from)
        return;
    clone->events.beforeDelete = from->events.beforeDelete;
    clone->events.beforeEdit = from->events.beforeEdit;
    clone->events.beforePost = from->events.beforePost;
    clone->events.afterCancel = from->events.afterCancel;
    clone->events.afterDelete = from->events.afterDelete;
    clone->events.afterPost = from->events.afterPost;
    clone->events.afterScroll = from->events.afterScroll;
}

} // namespace

DbTable *TDBM::FindTableByNames(const QString &names, bool logMissing, bool mustBeActive, bool showMissing)
{
    // Candidates are tried in order and the first found wins. Only a miss on the last one may log
    // or show, so for "A;B" a missing A stays silent and a missing B is reported when the flags
    // ask for it.
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < list.size(); ++i) {
        DbTable *table = nullptr;
        const bool last = i == list.size() - 1;
        if (FindDataSet(DataBase.get(), list[i].trimmed(), &table, logMissing && last, mustBeActive,
                        showMissing && last))
            return table;
    }
    return nullptr;
}

DbTable *TDBM::FindTable(const QString &names)
{
    return FindTableByNames(names, true, true, true);
}

TZebDataSource *TDBM::FindDataSource(const QString &name) const
{
    const QString wanted = LookupName(name);
    if (wanted.isEmpty())
        return nullptr;
    for (TZebDataSource *source : findChildren<TZebDataSource *>(QString(), Qt::FindDirectChildrenOnly)) {
        const DbDataSet *dataSet = source->DataSet();
        if (!dataSet)
            continue;
        // Either of the two names GetTableName gives may match, ignoring case.
        if (GetTableName(dataSet, 0).compare(wanted, Qt::CaseInsensitive) == 0 ||
            GetTableName(dataSet, 1).compare(wanted, Qt::CaseInsensitive) == 0)
            return source;
    }
    return nullptr;
}

TZebDataSource *TDBM::FindDataSourceOf(const DbDataSet *table) const
{
    if (!table)
        return nullptr;
    for (TZebDataSource *source : findChildren<TZebDataSource *>(QString(), Qt::FindDirectChildrenOnly))
        if (source->DataSet() == table)
            return source;
    // When no source holds this exact data set, the search falls back to the table name, which can
    // yield the source of a registered table of that name.
    return FindDataSource(GetTableName(table, 0));
}

DbTable *TDBM::CloneTable(const QString &name, bool open, const DbDataSet *eventsFrom, bool withMaster)
{
    auto *clone = new DbTable(DataBase.get());
    // The counter is raised first, so the first clone of Orders is named CLONE_Orders_1; the
    // counter never goes back.
    clone->setObjectName(QStringLiteral("CLONE_%1_%2").arg(cloneStem(name)).arg(++cloneCounter_));
    clone->setTableName(name);
    DbTable *registered = nullptr;
    if (FindDataSet(DataBase.get(), name, &registered, false, false, false)) {
        clone->setFilterCaseInsensitive(registered->filterCaseInsensitive());
        // An index name takes precedence; index field names are copied only when the registered
        // table has no index name.
        if (!registered->indexName().isEmpty())
            clone->setIndexName(registered->indexName());
        else if (!registered->indexFieldNames().isEmpty())
            clone->setIndexFieldNames(registered->indexFieldNames());
        clone->setProperty("Tag", registered->property("Tag"));
        if (withMaster) {
            clone->setMasterFields(registered->masterFields());
            clone->setMasterSource(registered->masterSource());
        }
    }
    copyEvents(clone, eventsFrom);
    // A failed open is reported, but the clone is still returned.
    if (open && !clone->open())
        ShowError(0, clone->objectName() + QLatin1Char(';') + clone->lastError().message());
    return clone;
}

TZebDataSource *TDBM::CloneDataSource(const QString &name, bool open, const DbDataSet *eventsFrom,
                                      const TZebDataSource *dataSourceEventsFrom, bool withMaster)
{
    DbTable *table = CloneTable(name, open, eventsFrom, withMaster);
    auto *source = new TZebDataSource(nullptr, table);
    // The source becomes the table's QObject parent, so deleting the source also deletes the
    // table; the source itself has no parent.
    table->setParent(source);
    source->setObjectName(QStringLiteral("CLONE_DS_%1_%2").arg(cloneStem(name)).arg(++cloneDataSourceCounter_));
    if (dataSourceEventsFrom) {
        source->OnStateChange = dataSourceEventsFrom->OnStateChange;
        source->OnDataChange = dataSourceEventsFrom->OnDataChange;
        source->OnUpdateData = dataSourceEventsFrom->OnUpdateData;
    }
    return source;
}

void TDBM::FreeClone(DbTable *&table)
{
    // A registered table or any other non-clone is left alone, and the pointer is kept.
    if (!table || !IsCloneName(table->objectName()))
        return;
    table->close();
    delete table;
    table = nullptr;
}

void TDBM::FreeCloneDataSource(TZebDataSource *&dataSource)
{
    if (!dataSource || !IsCloneName(dataSource->objectName()))
        return;
    if (DbDataSet *dataSet = dataSource->DataSet())
        dataSet->close();
    delete dataSource;
    dataSource = nullptr;
}

DbQuery *TDBM::NewQuery(DbDatabase *database)
{
    auto *query = new DbQuery(database ? database : DataBase.get());
    // Post-increment: the first query is SQLTable0.
    query->setObjectName(QStringLiteral("SQLTable%1").arg(QueryCounter++));
    return query;
}

void TDBM::FreeQuery(DbQuery *&query)
{
    if (!query)
        return;
    query->close();
    delete query;
    query = nullptr;
}

QStringList TDBM::ListTables(bool all, int mode, bool activeOnly)
{
    if (!all)
        return DataBase->tableNames();
    // activeOnly is passed inverted, and `all` is always true here.
    return ListDataTables(DataBase.get(), !activeOnly, all, mode);
}

QStringList TDBM::ListTableComponents() const
{
    QStringList list;
    for (DbDataSet *dataSet : DataBase->dataSets())
        list << dataSet->objectName() + QLatin1Char('.') + GetTableName(dataSet, 0);
    list.sort(Qt::CaseInsensitive);
    return list;
}
