#pragma once

#include "data/engine/Zeb_DbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// One field of a table definition.
struct DbFieldDef {
    QString name; // as the program writes it, e.g. "KundenNummer"
    DbFieldType type = DbFieldType::String;
    int size = 0;          // characters of a String field, else 0
    int decimals = 0;      // places shown for Money and Float fields
    bool required = false; // NOT NULL
    QString description;   // text of the table dictionary

    friend bool operator==(const DbFieldDef &, const DbFieldDef &) = default;
};

// One index of a table definition. Every index orders its rows completely:
// the engine index also holds the primary key fields, so that cursors can
// page through equal keys.
struct DbIndexDef {
    QString name;
    QStringList fields;
    bool unique = false;
    bool primary = false;

    friend bool operator==(const DbIndexDef &, const DbIndexDef &) = default;
};

// A table declared once, as data; the engines derive their DDL from it.
class DbTableDef {
public:
    DbTableDef() = default;
    explicit DbTableDef(const QString &name, const QString &description = QString());

    const QString &name() const { return name_; }
    const QString &description() const { return description_; }
    const QList<DbFieldDef> &fields() const { return fields_; }
    const QList<DbIndexDef> &indexes() const { return indexes_; }

    DbTableDef &addField(const DbFieldDef &field);
    DbTableDef &addField(const QString &name, DbFieldType type, int size = 0, const QString &description = QString());
    DbTableDef &addMoney(const QString &name, int decimals = 2, const QString &description = QString());
    DbTableDef &setPrimaryKey(const QStringList &fields, const QString &indexName = QString());
    DbTableDef &addIndex(const QString &name, const QStringList &fields, bool unique = false);

    // Case-insensitive look-ups; -1 / nullptr when missing.
    int fieldIndex(const QString &name) const;
    const DbFieldDef *field(const QString &name) const;
    const DbIndexDef *index(const QString &name) const;
    const DbIndexDef *primaryIndex() const;
    // The index whose fields begin with `fields` (case-insensitive), the
    // primary index preferred.
    const DbIndexDef *indexForFields(const QStringList &fields) const;
    const DbFieldDef *autoIncField() const;

    // Empty when the definition can be created, else the reason.
    QString validate() const;

    // Round trip through the dictionary table.
    QString toJson() const;
    static std::optional<DbTableDef> fromJson(const QString &json);

    friend bool operator==(const DbTableDef &, const DbTableDef &) = default;

private:
    QString name_;
    QString description_;
    QList<DbFieldDef> fields_;
    QList<DbIndexDef> indexes_;
};
