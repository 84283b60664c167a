#include "data/Zeb_FieldConfigDataLink.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsCopy.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QList>
#include <functional>
#include <optional>

namespace {

struct Placeholder {
    QString name;
    std::function<std::optional<QString>()> text;
};

std::optional<QString> LikePattern(const QString &word)
{
    QString pattern = word;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QuoteSqlString(QLatin1Char('%') + pattern);
}

QList<Placeholder> PlaceholdersFor(const QString &fieldName, const QString &value, const QString &suffix, bool forSql)
{
    const QString bare = forSql ? QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) : value;
    const QString bareSuffixed =
        forSql ? bare + QString(suffix).replace(QLatin1Char('\''), QStringLiteral("''")) : value + suffix;
    auto word = [value](int n) { return ExtractWord(n, value, QStringLiteral(",")); };
    // In SQL the field name stands quoted, also where the text put it in
    // double quotes itself.
    const QString name = forSql ? QuoteSqlIdentifier(fieldName) : fieldName;
    const QString quotes = forSql ? QStringLiteral("\"") : QString();
    QList<Placeholder> list = {
        {quotes + QStringLiteral("<FIELDNAME>") + quotes, [name] { return name; }},
        {QStringLiteral("<FIELDNAME>"), [name] { return name; }},
        {QStringLiteral("<FIELDVALUE*>"), [bareSuffixed] { return bareSuffixed; }},
        {QStringLiteral("<FIELDVALUE>"), [bare] { return bare; }},
    };
    for (int n = 1; n <= 3; ++n)
        list.append({QStringLiteral("%%S%1").arg(n), [word, n] { return LikePattern(word(n)); }});
    for (int n = 1; n <= 3; ++n)
        list.append({QStringLiteral("%S%1").arg(n), [word, n] { return QuoteSqlString(word(n)); }});
    list.append({QStringLiteral("%%S"), [value] { return LikePattern(value); }});
    list.append({QStringLiteral("%S"), [value] { return QuoteSqlString(value); }});
    list.append({QStringLiteral("$0"), [bare] { return bare; }});
    list.append({QStringLiteral("$1"), [bareSuffixed] { return bareSuffixed; }});
    list.append({quotes + QStringLiteral("$2") + quotes, [name] { return name; }});
    list.append({QStringLiteral("$2"), [name] { return name; }});
    return list;
}

DataLinkText Expand(const QString &text, const QString &fieldName, const QString &value, const QString &suffix,
                    bool forSql)
{
    const QList<Placeholder> placeholders = PlaceholdersFor(fieldName, value, suffix, forSql);
    const bool dollars = text.contains(QLatin1Char('$'));
    DataLinkText result;
    for (qsizetype i = 0; i < text.size();) {
        const Placeholder *found = nullptr;
        for (const Placeholder &p : placeholders) {
            if ((dollars || !p.name.startsWith(QLatin1Char('$'))) && QStringView(text).mid(i).startsWith(p.name)) {
                found = &p;
                break;
            }
        }
        if (!found) {
            result.text += text.at(i++);
            continue;
        }
        const std::optional<QString> replacement = found->text();
        if (!replacement)
            return {QString(), QStringLiteral("Der Wert \"%1\" enthält Steuerzeichen.").arg(value)};
        result.text += *replacement;
        i += found->name.size();
    }
    return result;
}

// The kinds of the tokens of a statement; words and numbers count alike, so
// that a key may be a number or a name.
std::optional<QList<SqlTokenKind>> Shape(const QString &sql)
{
    QString error;
    const QList<SqlToken> tokens = TokenizeSql(sql, &error);
    if (!error.isEmpty())
        return std::nullopt;
    QList<SqlTokenKind> shape;
    for (const SqlToken &token : tokens) {
        if (token.kind == SqlTokenKind::Space)
            continue;
        shape << (token.kind == SqlTokenKind::Number ? SqlTokenKind::Word : token.kind);
    }
    return shape;
}

} // namespace

DataLinkText ExpandDataLinkPlaceholders(const QString &text, const QString &fieldName, const QString &value,
                                        const QString &suffix)
{
    return Expand(text, fieldName, value, suffix, false);
}

DataLinkText ExpandDataLinkFilter(const QString &filter, const QString &fieldName, const QString &value,
                                  const QString &suffix)
{
    if (QuoteSqlIdentifier(fieldName).isEmpty()) {
        LogRefusedIdentifier(QStringLiteral("Verknüpfung"), fieldName);
        return {QString(),
                QStringLiteral("Der Feldname %1 kann im Filter der Verknüpfung nicht stehen.").arg(fieldName)};
    }
    DataLinkText expanded = Expand(filter, fieldName, value, suffix, true);
    if (!expanded.error.isEmpty())
        return expanded;
    const DataLinkText probe = Expand(filter, fieldName, QStringLiteral("0"), suffix, true);
    const std::optional<QList<SqlTokenKind>> expected = Shape(probe.text);
    const std::optional<QList<SqlTokenKind>> actual = Shape(expanded.text);
    if (!actual || !expected || *actual != *expected)
        return {QString(), QStringLiteral("Der Wert \"%1\" kann im Filter der Verknüpfung nicht stehen.").arg(value)};
    return expanded;
}

bool RunDataLink(DbDataSet *source, DbDataSet *target, const QString &linkText, bool post)
{
    if (!source || !target || source->isEmpty())
        return false;
    const QString link = ExtractWord(1, linkText, QStringLiteral(",")).trimmed();
    const QString fieldName = ExtractWord(2, linkText, QStringLiteral(",")).trimmed();
    DatasetEdit(target);
    tIniVarFile *settings = GetTableSettings(target);
    if (!target->isEditing() || !target->findField(fieldName) || !settings)
        return false;
    tZeb_IniFile *file = settings->MainFile();
    const QString value = GetFieldText(target, fieldName).toUpper();
    const QString targetFields =
        ExpandDataLinkPlaceholders(file->ReadString(link, QStringLiteral("DSTFields"), QString()), fieldName, value)
            .text;
    const QString sourceFields =
        ExpandDataLinkPlaceholders(file->ReadString(link, QStringLiteral("SRCFields"), QString()), fieldName, value)
            .text;
    const bool copied = CopyFields(source, target, sourceFields, true, false, false, targetFields);
    if (post)
        DatasetPost(target);
    return copied;
}
