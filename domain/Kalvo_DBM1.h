#pragma once

#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbHooks.h"

#include <QHash>
#include <memory>

class TKalvo_LagerHandler;
class TKalvo_OpenItems;
class TKalvo_OrderHandler;
class TKalvo_OrderLineService;
class TKalvo_PreisstaffelHandler;
class TKalvo_StammdatenHandler;
class TKalvo_SupplierOrderHandler;

// The domain database module: the business tables of the catalogue with a
// data source "DS_" + object name each, details linked to their masters, the
// data sources of the order and the look-up tables opened at start. A
// missing table is created from the catalogue, a table that lacks declared
// fields gets them (a restructuring script of the table wins). Services that
// need a table not opened at start open it with OpenCatalogueTable or take a
// clone: nothing needs a window.
class TDBM1 : public TDBM {
    Q_OBJECT
public:
    explicit TDBM1(QObject *parent = nullptr);
    ~TDBM1() override;

    bool CreateTable(DbTable *table) override;
    bool RestructureTable(DbTable *table) override;
    // LOADDEMO [folder]: the demo data of a folder below the work directory
    // (default "demo") into the empty tables; the answer lists the rows per
    // table. Everything else as the base module.
    bool ExecCommand(const QString &command, const QString &parameters, QString &result) override;

    // The table component and data source of a catalogue object ("Adressen",
    // "VerkaufMaterial", ...); nullptr for other names.
    DbTable *Table(const QString &objectName) const;
    TZebDataSource *DataSourceOfObject(const QString &objectName) const;
    // Enables and opens the table (its master first); nullptr when it cannot
    // be opened (message 11010 with the table name).
    DbTable *OpenCatalogueTable(const QString &objectName);

    // The definition the program declares for a table name (the article
    // table under its configured name); nothing for other tables.
    std::optional<DbTableDef> DeclaredDef(const QString &tableName) const;

    // The service of the order lines, attached to "VerkaufMaterial".
    TKalvo_OrderLineService *OrderLines() const { return orderLines_.get(); }
    // The supplier-order service of "LagerLieferschein" or "LagerAbruf"
    // (the lists' reference search goes through it); nullptr for other names.
    TKalvo_SupplierOrderHandler *SupplierOrderHandler(const QString &table) const;

private:
    void createComponents();
    // Creates the tables of the catalogue that the database lacks.
    void createMissingTables(DbDatabase &database);
    bool createDeclaredTable(DbDatabase &database, const QString &tableName);
    bool lacksDeclaredFields(DbTable &table) const;

    QHash<QString, DbTable *> tables_; // by folded object name
    QHash<QString, TZebDataSource *> sources_;
    std::unique_ptr<TKalvo_StammdatenHandler> stammdaten_;
    std::unique_ptr<TKalvo_LagerHandler> lager_;
    std::unique_ptr<TKalvo_PreisstaffelHandler> preisstaffel_;
    std::unique_ptr<TKalvo_OrderLineService> orderLines_;
    std::unique_ptr<TKalvo_OrderHandler> orders_;
    std::unique_ptr<TKalvo_SupplierOrderHandler> supplierOrders_;
    std::unique_ptr<TKalvo_SupplierOrderHandler> warehouseCallOffs_;
    std::unique_ptr<TKalvo_OpenItems> openItems_;
    DbSubscription openItemStore_;
};

// [LAGER] LAGERFileName of the program INI: the article table's name
// (default "Lager").
QString LagerFileName();
