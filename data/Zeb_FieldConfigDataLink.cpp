/*
 * Expands placeholders in data link texts. For filters, it refuses any value that alters the
 * statement's structure. RunDataLink copies fields between data sets as a link section describes.
 * The functions after it read, write, rename, delete and name links. Each link appears as a key of
 * DATALINKS ("trigger fields" and, in older entries, ":" then the filter) and as a section of its
 * own. Writing a link rewrites DATALINKS in sorted key order.
 */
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
#include <algorithm>
#include <functional>
#include <optional>

namespace {

struct Placeholder {
    QString name;
    std::function<std::optional<QString>()> text;
};

// Backslashes are doubled and "%" is put in front, so "AB" becomes the quoted text "%AB". Null
// when QuoteSqlString refuses the word.
std::optional<QString> LikePattern(const QString &word)
{
    QString pattern = word;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QuoteSqlString(QLatin1Char('%') + pattern);
}

QList<Placeholder> PlaceholdersFor(const QString &fieldName, const QString &value, const QString &suffix, bool forSql)
{
    // In SQL, single quotes in the value are doubled for use inside a literal the text writes
    // itself, e.g. O'Neil gives O''Neil.
    const QString bare = forSql ? QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) : value;
    const QString bareSuffixed =
        forSql ? bare + QString(suffix).replace(QLatin1Char('\''), QStringLiteral("''")) : value + suffix;
    // The nth comma word of the value, e.g. n = 2 of "A,B" is "B".
    auto word = [value](int n) { return ExtractWord(n, value, QStringLiteral(",")); };
    // In SQL the field name stands quoted, also where the text put it in
    // double quotes itself.
    const QString name = forSql ? QuoteSqlIdentifier(fieldName) : fieldName;
    const QString quotes = forSql ? QStringLiteral("\"") : QString();
    // Order is priority, since Expand takes the first match. Quoted forms come before bare ones,
    // "<FIELDVALUE*>" before "<FIELDVALUE>", "%%S1" before "%S1", and the numbered forms before
    // "%S", so "%S1" is never read as "%S" followed by "1".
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
    // Scans left to right. Replacements are appended and not scanned again, so a value holding
    // "<FIELDNAME>" stays as it is.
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
        // A replacement that cannot be quoted makes the whole text fail, with empty text and the
        // message.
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
    // A field name that cannot be quoted as an identifier is logged and refused before any
    // expansion.
    if (QuoteSqlIdentifier(fieldName).isEmpty()) {
        LogRefusedIdentifier(QStringLiteral("Verknüpfung"), fieldName);
        return {QString(),
                QStringLiteral("Der Feldname %1 kann im Filter der Verknüpfung nicht stehen.").arg(fieldName)};
    }
    DataLinkText expanded = Expand(filter, fieldName, value, suffix, true);
    if (!expanded.error.isEmpty())
        return expanded;
    // The same filter expanded with the value "0" gives the expected token shape. A real value
    // that adds, drops or changes tokens fails the comparison. For example, with an unquoted "$0",
    // a value "5 OR 1=1" adds tokens that the probe lacks.
    const DataLinkText probe = Expand(filter, fieldName, QStringLiteral("0"), suffix, true);
    const std::optional<QList<SqlTokenKind>> expected = Shape(probe.text);
    const std::optional<QList<SqlTokenKind>> actual = Shape(expanded.text);
    if (!actual || !expected || *actual != *expected)
        return {QString(), QStringLiteral("Der Wert \"%1\" kann im Filter der Verknüpfung nicht stehen.").arg(value)};
    return expanded;
}

bool RunDataLink(DbDataSet *source, DbDataSet *target, const QString &linkText, bool post)
{
    // Fails on a missing or empty source. `linkText` is "link section,field name" of the target.
    if (!source || !target || source->isEmpty())
        return false;
    const QString link = ExtractWord(1, linkText, QStringLiteral(",")).trimmed();
    const QString fieldName = ExtractWord(2, linkText, QStringLiteral(",")).trimmed();
    // The target is put into edit mode first. The link fails when it is not editing afterwards,
    // when the field is missing or when the target has no table settings.
    DatasetEdit(target);
    tIniVarFile *settings = GetTableSettings(target);
    if (!target->isEditing() || !target->findField(fieldName) || !settings)
        return false;
    tZeb_IniFile *file = settings->MainFile();
    // The target field's text, upper-cased, fills the value placeholders of both field lists. An
    // expansion error leaves that list empty.
    const QString value = GetFieldText(target, fieldName).toUpper();
    const QString targetFields =
        ExpandDataLinkPlaceholders(file->ReadString(link, QStringLiteral("DSTFields"), QString()), fieldName, value)
            .text;
    const QString sourceFields =
        ExpandDataLinkPlaceholders(file->ReadString(link, QStringLiteral("SRCFields"), QString()), fieldName, value)
            .text;
    // The copy's outcome is returned whether or not the target is posted.
    const bool copied = CopyFields(source, target, sourceFields, true, false, false, targetFields);
    if (post)
        DatasetPost(target);
    return copied;
}

// ---- editing the links of a table settings file

namespace {

const QString kDataLinks = QStringLiteral("DATALINKS");

QString readKey(tZeb_IniFile *settings, const QString &section, const QString &key)
{
    return settings->ReadString(section, key, QString());
}

// DATALINKS again, its keys in sorted order.
void sortDataLinks(tZeb_IniFile *settings)
{
    // All keys are read with their values, then the section is erased and rewritten, so the file
    // holds them in case-insensitive order.
    QStringList keys = settings->ReadSection(kDataLinks);
    keys.sort(Qt::CaseInsensitive);
    QList<std::pair<QString, QString>> entries;
    for (const QString &key : std::as_const(keys))
        entries << std::pair{key, readKey(settings, kDataLinks, key)};
    settings->EraseSection(kDataLinks);
    for (const auto &[key, value] : std::as_const(entries))
        settings->WriteString(kDataLinks, key, value);
}

} // namespace

QStringList DataLinkNames(tZeb_IniFile *settings)
{
    QStringList names;
    if (!settings)
        return names;
    // Keys starting with ";" are commented out and not listed.
    for (const QString &key : settings->ReadSection(kDataLinks))
        if (!key.startsWith(QLatin1Char(';')))
            names << key;
    return names;
}

DataLinkSettings ReadDataLinkSettings(tZeb_IniFile *settings, const QString &name)
{
    DataLinkSettings link;
    link.name = name;
    if (!settings || name.isEmpty())
        return link;
    const QString value = readKey(settings, kDataLinks, name);
    // The part before the first ":" names the trigger fields. The filter comes from the link's
    // Filter key, or else from everything after that ":"; "A,B:Key=%S" gives triggers "A,B" and
    // filter "Key=%S".
    link.triggerFields = value.section(QLatin1Char(':'), 0, 0).trimmed();
    link.filter = readKey(settings, name, QStringLiteral("Filter"));
    if (link.filter.isEmpty())
        link.filter = value.section(QLatin1Char(':'), 1).trimmed();
    link.caption = readKey(settings, name, QStringLiteral("Caption"));
    link.sourceTable = readKey(settings, name, QStringLiteral("SRCTable"));
    link.showList = TextToBool(readKey(settings, name, QStringLiteral("ShowList")), false);
    link.nextInputField = readKey(settings, name, QStringLiteral("NextInputField"));
    link.sourceFields = readKey(settings, name, QStringLiteral("SRCFields")).split(QLatin1Char(','));
    link.targetFields = readKey(settings, name, QStringLiteral("DSTFields")).split(QLatin1Char(','));
    // One row per position of either list.
    const qsizetype rows = std::max(link.sourceFields.size(), link.targetFields.size());
    // Splitting an empty text gives one empty entry. The lists are padded to the same length, and
    // a single empty row is cleared, so no fields give no rows.
    while (link.sourceFields.size() < rows)
        link.sourceFields << QString();
    while (link.targetFields.size() < rows)
        link.targetFields << QString();
    if (rows == 1 && link.sourceFields.first().isEmpty() && link.targetFields.first().isEmpty()) {
        link.sourceFields.clear();
        link.targetFields.clear();
    }
    return link;
}

void WriteDataLinkSettings(tZeb_IniFile *settings, const DataLinkSettings &link)
{
    if (!settings || link.name.trimmed().isEmpty())
        return;
    const QString &name = link.name;
    // Only the trigger fields go into DATALINKS; the filter goes into its own key.
    settings->WriteString(kDataLinks, name, link.triggerFields.trimmed());
    settings->WriteString(name, QStringLiteral("SRCTable"), link.sourceTable);
    // Line breaks become spaces because an ini value holds one line.
    settings->WriteString(name, QStringLiteral("Filter"),
                          link.filter.split(QLatin1Char('\n')).join(QLatin1Char(' ')).simplified());
    settings->WriteString(name, QStringLiteral("Caption"), link.caption);
    settings->WriteString(name, QStringLiteral("SRCFields"), link.sourceFields.join(QLatin1Char(',')));
    settings->WriteString(name, QStringLiteral("DSTFields"), link.targetFields.join(QLatin1Char(',')));
    settings->WriteString(name, QStringLiteral("ShowList"), link.showList ? QStringLiteral("1") : QStringLiteral("0"));
    settings->WriteString(name, QStringLiteral("NextInputField"), link.nextInputField);
    sortDataLinks(settings);
}

void RenameDataLink(tZeb_IniFile *settings, const QString &oldName, const DataLinkSettings &link)
{
    // An empty new name returns before anything is deleted. The old entry is removed first, so the
    // same name can be kept.
    if (!settings || link.name.trimmed().isEmpty())
        return;
    DeleteDataLink(settings, oldName);
    WriteDataLinkSettings(settings, link);
}

void DeleteDataLink(tZeb_IniFile *settings, const QString &name)
{
    if (!settings || name.isEmpty())
        return;
    settings->EraseSection(name);
    settings->DeleteKey(kDataLinks, name);
}

QString NewDataLinkName(tZeb_IniFile *settings)
{
    const QStringList taken = settings ? settings->ReadSection(kDataLinks) : QStringList();
    const qsizetype sections = settings ? settings->ReadSections().size() : 0;
    // After a deletion count + 1 can be taken already: the next free number.
    // Every key and section blocks one number at most, so one is free here.
    for (qsizetype number = taken.size() + 1; number <= 2 * taken.size() + sections + 1; ++number) {
        // A name counts as taken when it is a DATALINKS key or already a section. For example,
        // keys DATALINK1 and DATALINK3 start the search at 3, so the result is "DATALINK4".
        const QString name = QStringLiteral("DATALINK") + QString::number(number);
        if (!taken.contains(name, Qt::CaseInsensitive) && !(settings && settings->SectionExists(name)))
            return name;
    }
    return QString();
}
