/*
 * Loads demo data from the *.txt files of a folder, in name order, into tables named by each file
 * name after its first '-'. ParseDemoText turns a file into records: a blank line or "[Label]"
 * ends the current record, "Feld = Wert" lines give fields, and '#' lines are skipped.
 * LoadDemoData sends "Einstellungen" records into the program INI, "OPListe" records through the
 * open-items booking, and all others through LoadTable. Labelled records of earlier files can be
 * referred to as "@Label.Feld", because one Labels map is shared over the whole call. A table is
 * loaded only when it is empty, inside one transaction with a transaction per record, and each
 * record first gets the rules the masks apply before storing.
 */
#include "domain/Kalvo_DemoLoader.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Rounding.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_AddressRules.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_Discount.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/Kalvo_OrderHeader.h"
#include "domain/Kalvo_OrderLines.h"
#include "domain/Kalvo_OrderTotals.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/Kalvo_SupplierOrders.h"
#include "domain/Kalvo_Units.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

const QString kSettingsTable = QStringLiteral("Einstellungen");

// A backslash takes the next character literally, except that backslash-n becomes a newline. For
// example, a doubled backslash yields one backslash, and a backslash at the very end is kept as it
// is.
QString Unescape(const QString &raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // The bounds check lets a trailing lone backslash fall through to the literal branch.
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
    // Plain values are unescaped. Values fetched through a reference below are taken as stored,
    // without unescaping.
    if (!raw.startsWith(QLatin1Char('@'))) {
        *value = Unescape(raw);
        return true;
    }
    // The last dot splits label from field, so a label may contain dots but a field name may not.
    // "@Kunde1.AdressNr" looks up labels["kunde1"]["adressnr"].
    const qsizetype dot = raw.lastIndexOf(QLatin1Char('.'));
    // This rejects a reference without a dot (-1), "@.Feld" (1) and a bare "@".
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
    // Settings are read afresh for every article record.
    const LagerSettings settings = LagerSettings::Read();
    DataSetArticle article(table);
    const int slot = ActiveSlot(article);
    // A slot is activated only when ActiveSlot reports one above zero.
    if (slot > 0)
        ActivateSlot(article, slot, settings);
    const QString memo = QStringLiteral("MischteeInfo");
    // The recipe steps run only for a blend, meaning a non-blank MischteeInfo.
    if (!article.text(memo).trimmed().isEmpty()) {
        const double price =
            RecalculateBlendPrice(database, table.tableName(), article, memo, settings.mischTeeBasisPreis);
        article.setValue(QStringLiteral("Grundtees"), BaseTeaList(BlendRecipe::Parse(article.text(memo))));
        // The recipe price is rounded to 4 decimals before it is taken over. The blend price is
        // set before the general store rules and the shop price, which comes last.
        TakeOverBlendPrice(article, RoundDec(price, 4));
    }
    ApplyArticleBeforeStore(article, database, table.tableName(), settings);
    ApplyShopPrice(article, settings);
}

// A demo order as a new order gets it: number, document type and VAT
// rates; an invoiced one (RechDatum) its number from the invoice counter, so
// the next printed invoice continues the numbering.
void ApplyDemoOrderRules(DbTable &order, DbDatabase &database)
{
    // A number given in the file is kept. Only an empty one makes the record a new order.
    if (GetFieldText(&order, QStringLiteral("AuftragNummer")).isEmpty())
        ApplyNewOrder(order, database);
    // The invoice counter is drawn only for an order with RechDatum and no RechnungNr of its own,
    // so given invoice numbers are not overwritten.
    if (!GetFieldText(&order, QStringLiteral("RechDatum")).isEmpty() &&
        GetFieldText(&order, QStringLiteral("RechnungNr")).isEmpty())
        order.findField(QStringLiteral("RechnungNr"))
            ->setValue(GetStammWert(database, QStringLiteral("RechnungNr"), true, true));
    // The totals of the empty order give it its price group before a line
    // takes it over.
    ApplyOrderTotals(order, database, TETVerkaufSettings().StandardPreisgruppe);
}

// A demo line as the line mask stores it: the article's data (fields the
// file gives win), the header data, its position and its price. The demo
// books no stock: its movements are loaded as they are.
void ApplyDemoLineRules(DbTable &line, DbDatabase &database, const DemoRecord &record)
{
    // The line's order is looked up in a separate "Verkauf" component. When that fails, the line
    // is stored exactly as the file gives it, without article, header or price data.
    DbTable header(&database);
    header.setTableName(QStringLiteral("Verkauf"));
    const QString number = GetFieldText(&line, QStringLiteral("AuftragNummer"));
    if (!header.open() || !header.locate({QStringLiteral("AuftragNummer")}, {number}))
        return;
    // StoreRecord has already checked that every file field exists, so findField is not null here.
    // Saving the file's values first lets them override what ApplyArticleToLine writes.
    QList<QPair<QString, QVariant>> given;
    for (const auto &field : record.fields)
        given.append({field.first, line.findField(field.first)->value()});
    QString language = GetFieldText(&header, QStringLiteral("RechnungSprache")).trimmed().toUpper();
    // The language comes from the header's RechnungSprache, upper-cased, with "D" when it is
    // empty.
    ApplyArticleToLine(line, database, GetFieldText(&line, QStringLiteral("Artikelnummer")),
                       language.isEmpty() ? QStringLiteral("D") : language, nullptr);
    for (const auto &[name, value] : given)
        line.findField(name)->setValue(value);
    OrderLine values = OrderLine::Read(line);
    TKalvo_OrderLineService::CopyHeaderData(values, header);
    // An empty description takes the designation.
    if (values.beschreibung.trimmed().isEmpty())
        values.beschreibung = values.bezeichnung;
    values.Write(line);
    // Positions continue in steps of ten: with two lines of the order already stored, this one
    // gets Posnummer 30.
    DbQuery count(&database);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                     .arg(QuoteSqlIdentifier(line.tableName()), QuoteSqlIdentifier(QStringLiteral("AuftragNummer"))));
    count.setParams({number});
    const int lines = count.open() ? count.values().value(0).toInt() : 0;
    line.findField(QStringLiteral("Posnummer"))->setValue(QString::number((lines + 1) * 10));
    ScaleRepository scales = ScaleRepository::OnDatabase(database);
    DiscountFinder finder(scales, PieceUnitList());
    // The line is read again so that pricing sees the position and the header data just written.
    // The price is the last step.
    values = OrderLine::Read(line);
    PriceOrderLine(values, ReadLinePricing(&database, finder));
    values.Write(line);
}

// Every order's header takes the sums and totals of its lines.
void UpdateDemoOrders(DbDatabase &database)
{
    // Every order in "Verkauf" is updated, not only those loaded now. A failing one is logged but
    // does not count as an error of the table.
    DbTable orders(&database);
    orders.setTableName(QStringLiteral("Verkauf"));
    if (!orders.open())
        return;
    for (orders.first(); !orders.eof(); orders.next()) {
        bool ok = false;
        UpdateOrderHeader(orders, database, &ok);
        if (!ok)
            LogLine(QStringLiteral("Summen von Auftrag %1 nicht gespeichert")
                        .arg(GetFieldText(&orders, QStringLiteral("AuftragNummer"))),
                    LOG_ERROR);
    }
}

// What the masks do to a record before it is stored.
void ApplyStoreRules(DbTable &table, DbDatabase &database, const DemoRecord &record)
{
    // Table names are compared ignoring case. The article table is matched by its configured name,
    // and tables not listed get no rules.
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
    } else if (name.compare(QLatin1String("Verkauf"), Qt::CaseInsensitive) == 0) {
        ApplyDemoOrderRules(table, database);
    } else if (name.compare(QLatin1String("Verkauf-Artikel"), Qt::CaseInsensitive) == 0) {
        ApplyDemoLineRules(table, database, record);
    } else if (name.compare(QLatin1String("LagerLieferschein"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("LagerAbruf"), Qt::CaseInsensitive) == 0) {
        ApplySupplierOrderBeforeStore(table, PieceUnitList());
    }
}

// Stores one record; the reason when it cannot.
QString StoreRecord(DbTable &table, DbDatabase &database, const DemoRecord &record, const Labels &labels)
{
    // One transaction per record, committed only after the post succeeds. Every failure before
    // that cancels the insert and returns its reason; an empty string means the record was stored.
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
        // An empty value is stored as null rather than as an empty text.
        if (!field->setValue(value.isEmpty() ? QVariant() : QVariant(value))) {
            const QString reason = table.lastError().text();
            table.cancel();
            return QStringLiteral("%1: %2").arg(name, reason);
        }
    }
    // The store rules run after all file fields are set, so they see the given values and fill
    // only what is derived.
    ApplyStoreRules(table, database, record);
    if (!table.post()) {
        const QString reason = table.lastError().text();
        table.cancel();
        return reason;
    }
    if (!savepoint.commit())
        return savepoint.error().text();
    return QString();
}

// Snapshot of every field's text after the post, keyed by lower-cased name. It includes values the
// rules computed, such as a new AuftragNummer, which later "@Label.AuftragNummer" references rely
// on.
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
    // A table that already has rows is refused as a whole, so loading twice does not duplicate
    // data.
    if (!table.isEmpty()) {
        result.refused = true;
        LogLine(tableName + QStringLiteral(" enthält schon Zeilen, nichts geladen"), LOG_WARNING);
        return result;
    }
    DbTransaction transaction(database);
    for (const DemoRecord &record : records) {
        const QString error = StoreRecord(table, database, record, labels);
        // A failing record is reported with file and first field line, and loading goes on with
        // the next record.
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
    // Once all lines are in, the order headers take their sums. For supplier delivery notes, the
    // contract rests are updated against the article table.
    if (tableName.compare(QLatin1String("Verkauf-Artikel"), Qt::CaseInsensitive) == 0)
        UpdateDemoOrders(database);
    if (tableName.compare(QLatin1String("LagerLieferschein"), Qt::CaseInsensitive) == 0)
        UpdateContractRests(database, tableName, LagerFileName());
    // When the table's transaction cannot be committed, the result reports no rows.
    if (!transaction.commit()) {
        result.errors << transaction.error().text();
        result.rows = 0;
    }
    LogLine(QStringLiteral("%1: %2 Zeilen geladen").arg(tableName).arg(result.rows), LOG_START);
    return result;
}

// Open items as an invoice creates them (OPADDBRUTTO with the data of the
// order the record names by AuftragNummer) and as payments change them:
// "Zahlung = date[;amount]" books a payment (default: what is due on that
// date); the other fields (dunning, the special status) are set afterwards,
// as in the open-items mask.
DemoTableResult LoadOpenItems(DbDatabase &database, const QList<DemoRecord> &records, const QString &fileName,
                              const Labels &labels)
{
    DemoTableResult result;
    result.table = QStringLiteral("OPListe");
    DbTable items(&database);
    items.setTableName(result.table);
    DbTable orders(&database);
    orders.setTableName(QStringLiteral("Verkauf"));
    if (!items.open() || !orders.open()) {
        result.errors << items.lastError().text() + orders.lastError().text();
        LogLine(fileName + QStringLiteral(": ") + result.errors.first(), LOG_ERROR);
        return result;
    }
    if (!items.isEmpty()) {
        result.refused = true;
        LogLine(result.table + QStringLiteral(" enthält schon Zeilen, nichts geladen"), LOG_WARNING);
        return result;
    }
    // The store hook is attached to this local component for the duration of the load.
    const DbSubscription store = AttachOpenItemStoreHook(items);
    // Today is the date handed to the creation and bookings of items.
    const QDate today = QDate::currentDate();
    DbTransaction transaction(database);
    for (const DemoRecord &record : records) {
        QList<QPair<QString, QString>> values;
        QString error;
        // All references are resolved first. An unknown one marks the record as failed, with the
        // last unknown reference named.
        for (const auto &[name, raw] : record.fields) {
            QString value;
            if (!Resolve(raw, labels, &value))
                error = QStringLiteral("Verweis %1 unbekannt").arg(raw);
            values.append({name, value});
        }
        // The first field whose name matches, ignoring case; an empty text when the field is
        // absent.
        const auto valueOf = [&values](const char *name) {
            for (const auto &[field, value] : values)
                if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return value;
            return QString();
        };
        DbTransaction savepoint(database);
        // The order must exist; the record's AuftragNummer also positions the orders component for
        // the steps below.
        if (error.isEmpty() && !orders.locate({QStringLiteral("AuftragNummer")}, {valueOf("AuftragNummer")}, false))
            error = QStringLiteral("Auftrag %1 unbekannt").arg(valueOf("AuftragNummer"));
        const QString invoice = GetFieldText(&orders, QStringLiteral("RechnungNr"));
        // The order needs an invoice number. After AddOpenItem, locating that RechnungNr positions
        // items on the new item for the payments and edits that follow.
        if (error.isEmpty() && (invoice.isEmpty() || !AddOpenItem(items, OpenItemArguments(orders), today) ||
                                !items.locate({QStringLiteral("RechnungNr")}, {invoice}, false)))
            error = QStringLiteral("Rechnung des Auftrags %1 nicht angelegt").arg(valueOf("AuftragNummer"));
        for (const auto &[name, value] : values) {
            if (!error.isEmpty() || name.compare(QLatin1String("AuftragNummer"), Qt::CaseInsensitive) == 0)
                continue;
            // "Zahlung = YYYY-MM-DD;amount" books that amount, while a missing amount books what
            // OpenItemDue gives for that date. Fields are handled in file order, so several
            // payments book one after another.
            if (name.compare(QLatin1String("Zahlung"), Qt::CaseInsensitive) == 0) {
                const QDate date = QDate::fromString(value.section(QLatin1Char(';'), 0, 0).trimmed(), Qt::ISODate);
                const QString amount = value.section(QLatin1Char(';'), 1, 1).trimmed();
                if (!date.isValid() ||
                    !BookOpenItem(items, amount.isEmpty() ? OpenItemDue(items, date) : TextToDecimal(amount, 0.0), date,
                                  GetFieldText(&orders, QStringLiteral("Zahlart")),
                                  QStringLiteral(" Buchung über OPListe"), today))
                    error = QStringLiteral("Zahlung %1 nicht gebucht").arg(value);
                continue;
            }
            DbField *field = items.findField(name);
            // Any other field is edited on the current item and posted at once. An unknown field
            // or a failing step cancels the edit and fails the record.
            if (!field || !items.edit() || !SetFieldFromText(field, value) || !items.post()) {
                items.cancel();
                error = QStringLiteral("%1 = %2 nicht gespeichert").arg(name, value);
            }
        }
        // The record's transaction is committed only when every step succeeded.
        if (error.isEmpty() && !savepoint.commit())
            error = savepoint.error().text();
        if (!error.isEmpty()) {
            const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(record.line);
            result.errors << where + error;
            LogLine(where + error, LOG_ERROR);
            continue;
        }
        ++result.rows;
    }
    if (!transaction.commit()) {
        result.errors << transaction.error().text();
        result.rows = 0;
    }
    LogLine(QStringLiteral("%1: %2 Zeilen geladen").arg(result.table).arg(result.rows), LOG_START);
    return result;
}

// Each record needs Abschnitt and Schluessel, and its Wert may be a label reference. Field names
// are compared lower-cased. Without an INI file, the settings are only logged, yet still counted.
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
    // The INI file is written once, after all records, and only when at least one setting was set.
    if (programIni && written > 0)
        programIni->UpdateFile();
    return written;
}

} // namespace

// One "table:rows" part per table, or "table:abgelehnt" for a refused table, joined by commas.
QString DemoLoadResult::Summary() const
{
    QStringList parts;
    for (const DemoTableResult &table : tables)
        parts << table.table + QLatin1Char(':') +
                     (table.refused ? QStringLiteral("abgelehnt") : QString::number(table.rows));
    return parts.join(QLatin1Char(','));
}

// First table whose name matches, ignoring case.
const DemoTableResult *DemoLoadResult::Table(const QString &name) const
{
    for (const DemoTableResult &table : tables)
        if (table.table.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

QList<DemoRecord> ParseDemoText(const QString &text, QString *error)
{
    // The name may not start with '=' or a space and cannot contain '=', so "Name = a=b" gives the
    // name "Name" and the value "a=b". Spaces around both parts are dropped.
    static const QRegularExpression fieldLine(QStringLiteral("^([^=\\s][^=]*?)\\s*=\\s*(.*?)\\s*$"));
    QList<DemoRecord> records;
    DemoRecord current;
    // A record without fields is dropped, so a label followed by a blank line is lost.
    auto finish = [&] {
        if (!current.fields.isEmpty())
            records << current;
        current = DemoRecord();
    };
    // Carriage returns are removed so CRLF files split like LF files.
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
            // A record's line is the 1-based number of its first field line, which error messages
            // cite.
            if (current.fields.isEmpty())
                current.line = i + 1;
            current.fields.append({match.captured(1), match.captured(2)});
        } else {
            // Only the first unparsable line is reported. Parsing continues, but the caller skips
            // a file with any error.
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
    // Name order sets the load order, for example "10-Adressen.txt" before "20-Verkauf.txt".
    // Masters and labelled records must come in earlier files than the records that use them.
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
        // indexOf gives -1 without a '-', so "Adressen.txt" loads into "Adressen".
        const QString tableName = base.mid(base.indexOf(QLatin1Char('-')) + 1);
        QString text;
        QString parseError;
        // An unreadable file keeps "nicht lesbar" as its error, because ParseDemoText writes the
        // error only while it is still empty.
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
        else if (tableName.compare(QLatin1String("OPListe"), Qt::CaseInsensitive) == 0)
            result.tables << LoadOpenItems(database, records, fileName, labels);
        else
            result.tables << LoadTable(database, tableName, records, fileName, labels);
    }
    return result;
}
