#pragma once

#include "data/engine/Zeb_DbTableDef.h"

#include <QList>
#include <QString>

// The business tables, declared once as data: what the domain database
// module opens and links, what it creates when a table is missing and what it
// adds when a table lacks a declared field.
struct KalvoTableEntry {
    QString objectName;   // component name, e.g. "VerkaufMaterial"
    QString masterObject; // object name of the master table; empty for none
    // Fields of the master, ";"-separated, whose values the leading index
    // fields of this table follow (linkFields, the same count).
    QString masterFields;
    QString linkFields;
    bool openAtStart = false;
    DbTableDef def; // its name is the table name, e.g. "Verkauf-Artikel"

    QString tableName() const { return def.name(); }
    QString dataSourceName() const { return QStringLiteral("DS_") + objectName; }
};

// Every business table, masters before their details.
const QList<KalvoTableEntry> &KalvoCatalogue();

// Look-ups ignoring letter case; nullptr when the name is not catalogued.
const KalvoTableEntry *CatalogueEntryOfTable(const QString &tableName);
const KalvoTableEntry *CatalogueEntryOfObject(const QString &objectName);

// The declared fields that the present definition of the table lacks, in
// declared order.
QList<DbFieldDef> MissingDeclaredFields(const DbTableDef &declared, const DbTableDef &present);
