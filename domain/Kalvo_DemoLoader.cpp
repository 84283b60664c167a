#include "domain/Kalvo_DemoLoader.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Rounding.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_AddressRules.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_Stammdaten.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

const QString kSettingsTable = QStringLiteral("Einstellungen");

QString Unescape(const QString &raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            value += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else {
            value += c;
        }
    }
    return value;
}

void LogLine(const QString &text, int level)
{
    Log(0, QStringLiteral("Demo: ") + text, level);
}

// The stored records by label: field name (folded) -> text.
using Labels = QHash<QString, QHash<QString, QString>>;

// "@Label.Feld" is the field of a labelled record stored before; anything
// else is the value itself. False when the reference is unknown.
bool Resolve(const QString &raw, const Labels &labels, QString *value)
{
    if (!raw.startsWith(QLatin1Char('@'))) {
        *value = Unescape(raw);
        return true;
    }
    const qsizetype dot = raw.lastIndexOf(QLatin1Char('.'));
    if (dot < 2)
        return false;
    const auto record = labels.constFind(raw.mid(1, dot - 1).toLower());
    if (record == labels.constEnd())
        return false;
    const auto field = record->constFind(raw.mid(dot + 1).toLower());
    if (field == record->constEnd())
        return false;
    *value = *field;
    return true;
}

// A demo article as the article mask and the blend window would store it:
// every field counts as entered, so the slot, the shop price and, for a
// blend, the price of its recipe are computed.
void ApplyDemoArticleRules(DbTable &table, DbDatabase &database)
{
    const LagerSettings settings = LagerSettings::Read();
    DataSetArticle article(table);
    const int slot = ActiveSlot(article);
    if (slot > 0)
        ActivateSlot(article, slot, settings);
    const QString memo = QStringLiteral("MischteeInfo");
    if (!article.text(memo).trimmed().isEmpty()) {
        const double price =
            RecalculateBlendPrice(database, table.tableName(), article, memo, settings.mischTeeBasisPreis);
        article.setValue(QStringLiteral("Grundtees"), BaseTeaList(BlendRecipe::Parse(article.text(memo))));
        TakeOverBlendPrice(article, RoundDec(price, 4));
    }
    ApplyArticleBeforeStore(article, database, table.tableName(), settings);
    ApplyShopPrice(article, settings);
}

// What the masks do to a record before it is stored.
void ApplyStoreRules(DbTable &table, DbDatabase &database)
{
    const QString name = table.tableName();
    if (name.compare(QLatin1String("Adressen"), Qt::CaseInsensitive) == 0) {
        if (GetFieldText(&table, QStringLiteral("Land")).isEmpty())
            ApplyAddressFieldChange(&table, QStringLiteral("LandesCode"), database);
        ApplyAddressUpdate(&table, database, false);
        ApplyAddressBeforeStore(&table);
    } else if (name.compare(QLatin1String("Festtexte"), Qt::CaseInsensitive) == 0) {
        ApplyFesttextBeforeStore(&table);
    } else if (name.compare(LagerFileName(), Qt::CaseInsensitive) == 0) {
        ApplyDemoArticleRules(table, database);
    }
}

// Stores one record; the reason when it cannot.
QString StoreRecord(DbTable &table, DbDatabase &database, const DemoRecord &record, const Labels &labels)
{
    DbTransaction savepoint(database);
    if (!table.insert())
        return table.lastError().text();
    for (const auto &[name, raw] : record.fields) {
        DbField *field = table.findField(name);
        if (!field) {
            table.cancel();
            return QStringLiteral("Feld %1 unbekannt").arg(name);
        }
        QString value;
        if (!Resolve(raw, labels, &value)) {
            table.cancel();
            return QStringLiteral("Verweis %1 unbekannt").arg(raw);
        }
        // The engine would cut a long text; a demo value must fit.
        if (field->type() == DbFieldType::String && value.size() > field->size()) {
            table.cancel();
            return QStringLiteral("%1: mehr als %2 Zeichen").arg(name).arg(field->size());
        }
        if (!field->setValue(value.isEmpty() ? QVariant() : QVariant(value))) {
            const QString reason = table.lastError().text();
            table.cancel();
            return QStringLiteral("%1: %2").arg(name, reason);
        }
    }
    ApplyStoreRules(table, database);
    if (!table.post()) {
        const QString reason = table.lastError().text();
        table.cancel();
        return reason;
    }
    if (!savepoint.commit())
        return savepoint.error().text();
    return QString();
}

QHash<QString, QString> RecordTexts(DbTable &table)
{
    QHash<QString, QString> texts;
    for (int i = 0; i < table.fieldCount(); ++i)
        texts.insert(table.field(i)->name().toLower(), FieldText(table.field(i)));
    return texts;
}

DemoTableResult LoadTable(DbDatabase &database, const QString &tableName, const QList<DemoRecord> &records,
                          const QString &fileName, Labels &labels)
{
    DemoTableResult result;
    result.table = tableName;
    DbTable table(&database);
    table.setTableName(tableName);
    if (!table.open()) {
        result.errors << table.lastError().text();
        LogLine(fileName + QStringLiteral(": ") + table.lastError().text(), LOG_ERROR);
        return result;
    }
    if (!table.isEmpty()) {
        result.refused = true;
        LogLine(tableName + QStringLiteral(" enthält schon Zeilen, nichts geladen"), LOG_WARNING);
        return result;
    }
    DbTransaction transaction(database);
    for (const DemoRecord &record : records) {
        const QString error = StoreRecord(table, database, record, labels);
        if (!error.isEmpty()) {
            const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(record.line);
            result.errors << where + error;
            LogLine(where + error, LOG_ERROR);
            continue;
        }
        ++result.rows;
        if (!record.label.isEmpty())
            labels.insert(record.label.toLower(), RecordTexts(table));
    }
    if (!transaction.commit()) {
        result.errors << transaction.error().text();
        result.rows = 0;
    }
    LogLine(QStringLiteral("%1: %2 Zeilen geladen").arg(tableName).arg(result.rows), LOG_START);
    return result;
}

int WriteSettings(const QList<DemoRecord> &records, const Labels &labels, tZeb_MemIniFile *programIni,
                  const QString &fileName)
{
    int written = 0;
    for (const DemoRecord &record : records) {
        QHash<QString, QString> fields;
        for (const auto &[name, raw] : record.fields)
            fields.insert(name.toLower(), raw);
        QString value;
        const QString section = fields.value(QStringLiteral("abschnitt"));
        const QString key = fields.value(QStringLiteral("schluessel"));
        if (section.isEmpty() || key.isEmpty() || !Resolve(fields.value(QStringLiteral("wert")), labels, &value)) {
            LogLine(QStringLiteral("%1:%2: Einstellung unvollständig oder Verweis unbekannt")
                        .arg(fileName)
                        .arg(record.line),
                    LOG_ERROR);
            continue;
        }
        if (programIni)
            programIni->WriteString(section, key, value);
        LogLine(QStringLiteral("[%1] %2=%3").arg(section, key, value), LOG_START);
        ++written;
    }
    if (programIni && written > 0)
        programIni->UpdateFile();
    return written;
}

} // namespace

QString DemoLoadResult::Summary() const
{
    QStringList parts;
    for (const DemoTableResult &table : tables)
        parts << table.table + QLatin1Char(':') +
                     (table.refused ? QStringLiteral("abgelehnt") : QString::number(table.rows));
    return parts.join(QLatin1Char(','));
}

const DemoTableResult *DemoLoadResult::Table(const QString &name) const
{
    for (const DemoTableResult &table : tables)
        if (table.table.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

QList<DemoRecord> ParseDemoText(const QString &text, QString *error)
{
    static const QRegularExpression fieldLine(QStringLiteral("^([^=\\s][^=]*?)\\s*=\\s*(.*?)\\s*$"));
    QList<DemoRecord> records;
    DemoRecord current;
    auto finish = [&] {
        if (!current.fields.isEmpty())
            records << current;
        current = DemoRecord();
    };
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            finish();
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            finish();
            current.label = line.mid(1, line.size() - 2).trimmed();
        } else if (const QRegularExpressionMatch match = fieldLine.match(line); match.hasMatch()) {
            if (current.fields.isEmpty())
                current.line = i + 1;
            current.fields.append({match.captured(1), match.captured(2)});
        } else {
            if (error && error->isEmpty())
                *error = QStringLiteral("Zeile %1: %2").arg(i + 1).arg(line);
        }
    }
    finish();
    return records;
}

DemoLoadResult LoadDemoData(DbDatabase &database, const QString &folder, tZeb_MemIniFile *programIni)
{
    DemoLoadResult result;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (!dir.exists() || files.isEmpty()) {
        result.error = QStringLiteral("Keine Demodaten in %1").arg(folder);
        LogLine(result.error, LOG_ERROR);
        return result;
    }
    Labels labels;
    for (const QString &fileName : files) {
        // "10-Stammdaten.txt" -> "Stammdaten"
        const QString base = fileName.chopped(4);
        const QString tableName = base.mid(base.indexOf(QLatin1Char('-')) + 1);
        QString text;
        QString parseError;
        if (!ReadTextFile(dir.filePath(fileName), &text))
            parseError = QStringLiteral("nicht lesbar");
        const QList<DemoRecord> records = ParseDemoText(text, &parseError);
        if (!parseError.isEmpty()) {
            LogLine(fileName + QStringLiteral(": ") + parseError, LOG_ERROR);
            DemoTableResult failed;
            failed.table = tableName;
            failed.errors << parseError;
            result.tables << failed;
            continue;
        }
        if (tableName.compare(kSettingsTable, Qt::CaseInsensitive) == 0)
            result.settings += WriteSettings(records, labels, programIni, fileName);
        else
            result.tables << LoadTable(database, tableName, records, fileName, labels);
    }
    return result;
}
