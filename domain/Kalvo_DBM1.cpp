/*
 * Builds the domain database module from the catalogue and adds creation, restructuring, ordered
 * opening and the LOADDEMO command on top of the base module. createComponents makes one table
 * component and one "DS_" data source per entry, links each detail to its master, and keeps both
 * in hashes keyed by the lower-cased object name. The constructor then installs an open hook that
 * creates missing catalogue tables and a restructure hook that flags tables lacking declared
 * fields. DeclaredDef maps an installed table name back to its catalogue definition, renaming the
 * article table's definition when the INI gives it another name. The services are built last
 * because they look up components by object name.
 */
#include "domain/Kalvo_DBM1.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_DemoLoader.h"
#include "domain/Kalvo_Discount.h"
#include "domain/Kalvo_LagerHandler.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/Kalvo_OrderHeader.h"
#include "domain/Kalvo_OrderLines.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/Kalvo_SupplierOrders.h"

#include <QDir>
#include <QFile>

namespace {

// Rebuilds the definition field by field and index by index under the new name. The primary index
// goes through setPrimaryKey rather than addIndex, so it is still the primary key in the copy.
DbTableDef Renamed(const DbTableDef &def, const QString &name)
{
    DbTableDef renamed(name, def.description());
    for (const DbFieldDef &field : def.fields())
        renamed.addField(field);
    for (const DbIndexDef &index : def.indexes()) {
        if (index.primary)
            renamed.setPrimaryKey(index.fields, index.name);
        else
            renamed.addIndex(index.name, index.fields, index.unique);
    }
    return renamed;
}

// The table name of a catalogue entry in this installation: the article
// table may have another name.
QString InstalledTableName(const KalvoTableEntry &entry)
{
    // Only the "Lager" entry follows the INI. With LAGERFileName=Artikel its component opens
    // "Artikel"; every other entry keeps entry.tableName().
    return entry.objectName == QLatin1String("Lager") ? LagerFileName() : entry.tableName();
}

} // namespace

TKalvo_SupplierOrderHandler *TDBM1::SupplierOrderHandler(const QString &table) const
{
    // The comparison ignores case, so "lagerabruf" also finds the call-off handler. Both handlers
    // are owned by this module, and the pointer is valid only while it lives.
    if (table.compare(QLatin1String("LagerLieferschein"), Qt::CaseInsensitive) == 0)
        return supplierOrders_.get();
    if (table.compare(QLatin1String("LagerAbruf"), Qt::CaseInsensitive) == 0)
        return warehouseCallOffs_.get();
    return nullptr;
}

QString LagerFileName()
{
    // When MainIniFile gives no file, name stays empty and the fallback below applies.
    tZeb_IniFile *ini = MainIniFile();
    const QString name =
        ini ? ini->ReadString(QStringLiteral("LAGER"), QStringLiteral("LAGERFileName"), QStringLiteral("Lager"))
            : QString();
    // A blank or missing setting falls back to "Lager". Surrounding spaces are dropped, so "
    // Artikel " becomes "Artikel".
    return name.trimmed().isEmpty() ? QStringLiteral("Lager") : name.trimmed();
}

TDBM1::TDBM1(QObject *parent) : TDBM(parent)
{
    // This must run first. The hooks and services below look components up through Table, which
    // returns nullptr until the hashes are filled.
    createComponents();
    // Runs on every database open. The second hook argument is not used here.
    SetOpenHook([this](DbDatabase &database, const QString &) { createMissingTables(database); });
    SetRestructureHook([this](DbTable &table) { return lacksDeclaredFields(table); });
    stammdaten_ = std::make_unique<TKalvo_StammdatenHandler>();
    lager_ = std::make_unique<TKalvo_LagerHandler>();
    preisstaffel_ = std::make_unique<TKalvo_PreisstaffelHandler>();
    orderLines_ = std::make_unique<TKalvo_OrderLineService>();
    // Table returns nullptr if "VerkaufMaterial" is not in the catalogue.
    orderLines_->Attach(Table(QStringLiteral("VerkaufMaterial")));
    orders_ = std::make_unique<TKalvo_OrderHandler>();
    supplierOrders_ = std::make_unique<TKalvo_SupplierOrderHandler>(QStringLiteral("LagerLieferschein"));
    warehouseCallOffs_ = std::make_unique<TKalvo_SupplierOrderHandler>(QStringLiteral("LagerAbruf"));
    openItems_ = std::make_unique<TKalvo_OpenItems>();
    // The dereference requires "OPListe" to be a catalogue object. The returned subscription is
    // kept in a member rather than dropped.
    openItemStore_ = AttachOpenItemStoreHook(*Table(QStringLiteral("OPListe")));
}

TDBM1::~TDBM1() = default;

void TDBM1::createComponents()
{
    // Catalogue order matters: setMasterSource gets Table(masterObject), which is still nullptr
    // unless the master's entry came earlier.
    for (const KalvoTableEntry &entry : KalvoCatalogue()) {
        auto *table = new DbTable(DataBase.get(), this);
        table->setObjectName(entry.objectName);
        table->setTableName(InstalledTableName(entry));
        auto *source = new TZebDataSource(this, table);
        source->setObjectName(entry.dataSourceName());
        if (!entry.masterObject.isEmpty()) {
            table->setMasterSource(Table(entry.masterObject));
            table->setMasterFields(entry.masterFields);
            table->setIndexFieldNames(entry.linkFields);
        }
        EnableTable(source, entry.openAtStart, entry.openAtStart ? 0 : -1);
        // Keys are lower-cased so that Table and DataSourceOfObject ignore letter case.
        tables_.insert(entry.objectName.toLower(), table);
        sources_.insert(entry.objectName.toLower(), source);
    }
    // The order header follows its lines after every change of them.
    AssignUpdateMasterHandlers(Table(QStringLiteral("VerkaufMaterial")));
}

DbTable *TDBM1::Table(const QString &objectName) const
{
    // QHash::value yields nullptr for an object name that is not catalogued.
    return tables_.value(objectName.toLower());
}

TZebDataSource *TDBM1::DataSourceOfObject(const QString &objectName) const
{
    return sources_.value(objectName.toLower());
}

std::optional<DbTableDef> TDBM1::DeclaredDef(const QString &tableName) const
{
    // The match is on the installed name, not the catalogue name. With LAGERFileName=Artikel,
    // DeclaredDef("artikel") returns the Lager definition renamed "Artikel", while the catalogue's
    // own name for that table finds nothing.
    for (const KalvoTableEntry &entry : KalvoCatalogue()) {
        const QString installed = InstalledTableName(entry);
        if (installed.compare(tableName, Qt::CaseInsensitive) == 0)
            return installed == entry.tableName() ? entry.def : Renamed(entry.def, installed);
    }
    return std::nullopt;
}

bool TDBM1::createDeclaredTable(DbDatabase &database, const QString &tableName)
{
    const std::optional<DbTableDef> def = DeclaredDef(tableName);
    if (!def)
        return false;
    // On success the creation is logged at LOG_START level.
    if (database.createTable(*def)) {
        Log(0, QStringLiteral("TDBM1::CreateTable: ") + tableName, LOG_START);
        return true;
    }
    // Another station starting at the same moment may have created it.
    if (database.lastError().code() == DBERR_TABLE_EXISTS)
        return true;
    // Any other failure is reported as message 11014, with the table name followed by the engine's
    // error text.
    ShowError(11014,
              QStringLiteral("Create_Table;") + tableName + QStringLiteral(" ") + database.lastError().message());
    return false;
}

void TDBM1::createMissingTables(DbDatabase &database)
{
    // The result of createDeclaredTable is ignored here because failures were already shown as
    // message 11014. A table that still fails is simply left missing.
    for (const KalvoTableEntry &entry : KalvoCatalogue()) {
        const QString name = InstalledTableName(entry);
        if (!database.tableExists(name))
            createDeclaredTable(database, name);
    }
}

bool TDBM1::CreateTable(DbTable *table)
{
    // Null tables and tables the catalogue does not declare are left to the base module's
    // creation.
    if (!table || !DeclaredDef(table->tableName()))
        return TDBM::CreateTable(table);
    if (!createDeclaredTable(*table->database(), table->tableName()))
        return false;
    return table->open();
}

bool TDBM1::lacksDeclaredFields(DbTable &table) const
{
    const std::optional<DbTableDef> declared = DeclaredDef(table.tableName());
    // False for undeclared tables, so the restructure hook only fires for catalogue tables whose
    // present definition lacks a declared field.
    return declared && !MissingDeclaredFields(*declared, table.tableDef()).isEmpty();
}

bool TDBM1::RestructureTable(DbTable *table)
{
    if (!table)
        return false;
    // This name builds the script path and the log text, while DeclaredDef is given
    // table->tableName().
    const QString tableName = GetTableName(table, 0);
    const std::optional<DbTableDef> declared = DeclaredDef(table->tableName());
    const bool script = QFile::exists(QStringLiteral("SQLRestruct/Restruct_") + tableName + QStringLiteral(".sql"));
    const QList<DbFieldDef> missing =
        declared ? MissingDeclaredFields(*declared, table->tableDef()) : QList<DbFieldDef>();
    // A script SQLRestruct/Restruct_<name>.sql, looked up relative to the working directory, hands
    // the work to the base module even when fields are missing. So does having nothing to add.
    if (script || missing.isEmpty())
        return TDBM::RestructureTable(table);
    QStringList names;
    for (const DbFieldDef &field : missing)
        names << field.name;
    Log(0, QStringLiteral("Restruct Datatable: ") + tableName + QStringLiteral(" + ") + names.join(QLatin1Char(',')),
        LOG_START);
    // The table is closed before the fields are added and reopened afterwards even when adding
    // failed, so the component is open again either way. The return value reports only addFields.
    table->close();
    const bool added = table->database()->addFields(table->tableName(), missing);
    if (!added)
        ShowError(0, QStringLiteral("Restruct Datatable: ") + tableName + QStringLiteral("; ;") +
                         table->database()->lastError().message());
    table->open();
    return added;
}

DbTable *TDBM1::OpenCatalogueTable(const QString &objectName)
{
    const KalvoTableEntry *entry = CatalogueEntryOfObject(objectName);
    DbTable *table = Table(objectName);
    if (!entry || !table)
        return nullptr;
    // The recursion opens the whole master chain first. A master that cannot be opened makes the
    // detail return nullptr as well, without opening it.
    if (!entry->masterObject.isEmpty() && !OpenCatalogueTable(entry->masterObject))
        return nullptr;
    if (table->isOpen())
        return table;
    EnableTable(DataSourceOfObject(objectName), true, 0);
    // The table counts as failed when OpenTable reports failure or when it still is not open
    // afterwards.
    if (!OpenTable(table, table->tableName(), false) || !table->isOpen()) {
        ShowError(11010, table->tableName());
        return nullptr;
    }
    return table;
}

bool TDBM1::ExecCommand(const QString &command, const QString &parameters, QString &result)
{
    if (command.compare(QLatin1String("LOADDEMO"), Qt::CaseInsensitive) != 0)
        return TDBM::ExecCommand(command, parameters, result);
    // Without parameters, or with only spaces, the folder is "demo".
    const QString folder = parameters.trimmed().isEmpty() ? QStringLiteral("demo") : parameters.trimmed();
    // Commands may come from other stations: only a folder below the work
    // directory is read.
    const QString clean = QDir::cleanPath(folder);
    // cleanPath folds parent steps, so "demo/../../x" becomes "../x" and is rejected, as are ".."
    // and absolute paths. The command still counts as handled (true) and result is left untouched.
    if (QDir::isAbsolutePath(clean) || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))) {
        Log(0, QStringLiteral("LOADDEMO: Ordner ausserhalb des Arbeitsverzeichnisses abgelehnt: ") + folder,
            LOG_WARNING);
        return true;
    }
    // The relative path is resolved by QDir against the current directory.
    const DemoLoadResult loaded = LoadDemoData(*DataBase, clean, MainIniFile());
    // The loader writes through its own table objects, so the module's enabled tables are reopened
    // afterwards. The answer is the per-table summary, for example
    // "Adressen:12,Verkauf:abgelehnt".
    ReopenEnabledTables(DataBase.get());
    result = loaded.Summary();
    return true;
}
