/*
 * Builds and checks table definitions. The fluent add methods fill the field and index lists, and
 * the case-insensitive look-ups search them. validate() returns the reason for the first rule a
 * definition breaks, and toJson()/fromJson() carry a definition to and from JSON text. fromJson()
 * returns only definitions that pass validate(), so a definition read back meets the same rules as
 * one built in code. setPrimaryKey() places the primary index at the head of the index list.
 */
#include "data/engine/Zeb_DbTableDef.h"

#include "data/engine/Zeb_DbSqlText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

DbTableDef::DbTableDef(const QString &name, const QString &description) : name_(name), description_(description)
{
}

DbTableDef &DbTableDef::addField(const DbFieldDef &field)
{
    fields_.append(field);
    return *this;
}

DbTableDef &DbTableDef::addField(const QString &name, DbFieldType type, int size, const QString &description)
{
    DbFieldDef field;
    field.name = name;
    field.type = type;
    // Size is kept only for String fields, so addField("Menge", DbFieldType::Integer, 10) stores
    // size 0.
    field.size = type == DbFieldType::String ? size : 0;
    field.description = description;
    return addField(field);
}

DbTableDef &DbTableDef::addMoney(const QString &name, int decimals, const QString &description)
{
    DbFieldDef field;
    field.name = name;
    field.type = DbFieldType::Money;
    // Money fields carry their decimals, while their size stays 0.
    field.decimals = decimals;
    field.description = description;
    return addField(field);
}

DbTableDef &DbTableDef::setPrimaryKey(const QStringList &fields, const QString &indexName)
{
    // Any earlier primary index is dropped first, so calling this twice leaves only the last
    // primary key set.
    indexes_.removeIf([](const DbIndexDef &index) { return index.primary; });
    DbIndexDef index;
    index.name = indexName.isEmpty() ? QStringLiteral("Primary") : indexName;
    index.fields = fields;
    index.unique = true;
    index.primary = true;
    // Prepending puts the primary index ahead of indexes added before it.
    indexes_.prepend(index);
    return *this;
}

DbTableDef &DbTableDef::addIndex(const QString &name, const QStringList &fields, bool unique)
{
    DbIndexDef index;
    index.name = name;
    index.fields = fields;
    index.unique = unique;
    indexes_.append(index);
    return *this;
}

int DbTableDef::fieldIndex(const QString &name) const
{
    // Compared in place: folding every name of a wide table for each look-up
    // was the larger part of a stock booking's time.
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // The caller gets -1 when no field matches, and field() turns that into nullptr.
    return -1;
}

const DbFieldDef *DbTableDef::field(const QString &name) const
{
    const int i = fieldIndex(name);
    // The pointer points into fields_, and a later addField() may move that list.
    return i < 0 ? nullptr : &fields_[i];
}

const DbIndexDef *DbTableDef::index(const QString &name) const
{
    // The asked name is folded once, each index name is folded for the comparison, and the first
    // match in list order wins.
    const QString folded = FoldIdentifier(name);
    for (const DbIndexDef &index : indexes_) {
        if (FoldIdentifier(index.name) == folded)
            return &index;
    }
    return nullptr;
}

const DbIndexDef *DbTableDef::primaryIndex() const
{
    for (const DbIndexDef &index : indexes_) {
        if (index.primary)
            return &index;
    }
    return nullptr;
}

const DbIndexDef *DbTableDef::indexForFields(const QStringList &fields) const
{
    // With an empty `fields` list this is true for every index, so the result is the primary
    // index, else the first index, else nullptr.
    auto startsWith = [&fields](const DbIndexDef &index) {
        if (index.fields.size() < fields.size())
            return false;
        for (int i = 0; i < fields.size(); ++i) {
            if (FoldIdentifier(index.fields[i]) != FoldIdentifier(fields[i]))
                return false;
        }
        return true;
    };
    // The primary index is tried first. For example, with indexes [ByNr(Nr, Datum), Primary(Nr)]
    // as fromJson() may list them, asking for {"Nr"} returns Primary, not the earlier ByNr.
    if (const DbIndexDef *primary = primaryIndex(); primary && startsWith(*primary))
        return primary;
    for (const DbIndexDef &index : indexes_) {
        if (startsWith(index))
            return &index;
    }
    return nullptr;
}

const DbFieldDef *DbTableDef::autoIncField() const
{
    for (const DbFieldDef &field : fields_) {
        // validate() allows at most one AutoInc field, so the first one found is the only one.
        if (field.type == DbFieldType::AutoInc)
            return &field;
    }
    return nullptr;
}

QString DbTableDef::validate() const
{
    // The checks run in a fixed order and return at the first failure, so the message names one
    // problem only.
    if (name_.trimmed().isEmpty())
        return QStringLiteral("table without name");
    if (!IdentifierIsValid(name_))
        return QStringLiteral("invalid table name <%1>").arg(name_);
    if (fields_.isEmpty())
        return QStringLiteral("table <%1> has no fields").arg(name_);
    QSet<QString> seen;
    int autoIncCount = 0;
    for (const DbFieldDef &field : fields_) {
        if (!IdentifierIsValid(field.name))
            return QStringLiteral("invalid field name <%1>").arg(field.name);
        // Names are compared in folded form, so "Nr" and "NR" count as the same field declared
        // twice.
        if (seen.contains(FoldIdentifier(field.name)))
            return QStringLiteral("field <%1> declared twice").arg(field.name);
        seen.insert(FoldIdentifier(field.name));
        // Only String fields need a size greater than 0; the sizes of other types are not checked.
        if (field.type == DbFieldType::String && field.size <= 0)
            return QStringLiteral("string field <%1> without size").arg(field.name);
        if (field.type == DbFieldType::AutoInc)
            ++autoIncCount;
    }
    if (autoIncCount > 1)
        return QStringLiteral("table <%1> has more than one auto-increment field").arg(name_);
    QSet<QString> indexNames;
    for (const DbIndexDef &index : indexes_) {
        // Index names are folded for uniqueness in the same way as field names.
        if (!IdentifierIsValid(index.name) || indexNames.contains(FoldIdentifier(index.name)))
            return QStringLiteral("invalid or repeated index name <%1>").arg(index.name);
        indexNames.insert(FoldIdentifier(index.name));
        if (index.fields.isEmpty())
            return QStringLiteral("index <%1> has no fields").arg(index.name);
        for (const QString &name : index.fields) {
            // field() is case-insensitive, so an index may name its fields in a different case
            // than their declaration.
            const DbFieldDef *f = field(name);
            if (!f)
                return QStringLiteral("index <%1> names unknown field <%2>").arg(index.name, name);
            // Memo and Blob fields may not appear in any index.
            if (f->type == DbFieldType::Memo || f->type == DbFieldType::Blob)
                return QStringLiteral("index <%1> on memo or blob field <%2>").arg(index.name, name);
        }
    }
    // An empty string means the definition passed every check.
    return QString();
}

QString DbTableDef::toJson() const
{
    QJsonArray fields;
    for (const DbFieldDef &field : fields_) {
        fields.append(QJsonObject{{QStringLiteral("name"), field.name},
                                  {QStringLiteral("type"), FieldTypeName(field.type)},
                                  {QStringLiteral("size"), field.size},
                                  {QStringLiteral("decimals"), field.decimals},
                                  {QStringLiteral("required"), field.required},
                                  {QStringLiteral("description"), field.description}});
    }
    QJsonArray indexes;
    for (const DbIndexDef &index : indexes_) {
        indexes.append(QJsonObject{{QStringLiteral("name"), index.name},
                                   {QStringLiteral("fields"), QJsonArray::fromStringList(index.fields)},
                                   {QStringLiteral("unique"), index.unique},
                                   {QStringLiteral("primary"), index.primary}});
    }
    const QJsonObject root{{QStringLiteral("name"), name_},
                           {QStringLiteral("description"), description_},
                           {QStringLiteral("fields"), fields},
                           {QStringLiteral("indexes"), indexes}};
    // Types are written by name through FieldTypeName, and fromJson() reads them back through
    // FieldTypeFromName.
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<DbTableDef> DbTableDef::fromJson(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Text that does not parse, or whose root is not an object, gives nullopt.
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    DbTableDef def(root.value(QStringLiteral("name")).toString(), root.value(QStringLiteral("description")).toString());
    for (const QJsonValue &value : root.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = value.toObject();
        const std::optional<DbFieldType> type = FieldTypeFromName(o.value(QStringLiteral("type")).toString());
        // A single unknown type name rejects the whole definition instead of skipping the field.
        if (!type)
            return std::nullopt;
        DbFieldDef field;
        field.name = o.value(QStringLiteral("name")).toString();
        field.type = *type;
        // Missing keys read as 0, false or an empty string, so a String field stored without a
        // size later fails validate().
        field.size = o.value(QStringLiteral("size")).toInt();
        field.decimals = o.value(QStringLiteral("decimals")).toInt();
        field.required = o.value(QStringLiteral("required")).toBool();
        field.description = o.value(QStringLiteral("description")).toString();
        // The field is appended directly instead of through addField(), so the stored size is kept
        // even for a non-String field.
        def.fields_.append(field);
    }
    for (const QJsonValue &value : root.value(QStringLiteral("indexes")).toArray()) {
        const QJsonObject o = value.toObject();
        DbIndexDef index;
        index.name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue &f : o.value(QStringLiteral("fields")).toArray())
            index.fields.append(f.toString());
        index.unique = o.value(QStringLiteral("unique")).toBool();
        index.primary = o.value(QStringLiteral("primary")).toBool();
        // Indexes keep their JSON order here; the primary index is not moved to the front.
        def.indexes_.append(index);
    }
    // Validation runs last, over the fully read definition.
    if (!def.validate().isEmpty())
        return std::nullopt;
    return def;
}
