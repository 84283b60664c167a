/*
 * Reads customer payments from bank files into PaymentRow lists, matches them with open items, and
 * books them into those items. Load resets the state, picks the fixed-column record reader or the
 * XML notification reader by extension, then runs match. match collects every lookup text and
 * check-digit reference, reads the matching items in batched queries, and sets each row's item,
 * amount warning, booked tick and duplicate mark. Book then walks rows_, makes each row's item
 * current through findItem and lets bookRow post it in its own transaction. importName_ is written
 * into booked items and compared on later loads and bookings to recognise payments already booked
 * from the same file.
 */
#include "domain/Kalvo_PaymentImport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Rounding.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OpenItems.h"
#include "reports/QrReference.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <memory>

namespace {

// Placeholder lookup for references with too few significant digits; find in match never resolves
// it.
const QString kUnknown = QStringLiteral("unbekannt");
// Replaces the whole remark of a row whose reference equals the previous row's.
const QString kDuplicate = QStringLiteral("!! doppelte Belegnummer/Zahlung !!");

// Empty text is not all digits, so an empty field is never taken as the number 0.
bool AllDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A whole number of digits that fits in 64 bits, else nothing.
std::optional<qint64> WholeNumber(const QString &text)
{
    // Twenty or more digits overflow qint64; toLongLong then clears ok and the result is empty
    // rather than a wrapped value.
    if (!AllDigits(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Years are always taken as 2000–2099. A month of 13 or a day of 32 gives an invalid date, which
// is turned into a null QDate.
QDate ShortDate(const QString &yymmdd)
{
    if (yymmdd.size() != 6 || !AllDigits(yymmdd))
        return QDate();
    const QDate date(2000 + yymmdd.left(2).toInt(), yymmdd.mid(2, 2).toInt(), yymmdd.mid(4, 2).toInt());
    return date.isValid() ? date : QDate();
}

// The new text is trimmed and appended after a single space; on an empty remark it simply becomes
// the remark.
QString AddRemark(const QString &remark, const QString &text)
{
    return remark.isEmpty() ? text.trimmed() : remark + QLatin1Char(' ') + text.trimmed();
}

// An element of the notification with its local name, text and children.
struct XmlNode {
    QString name;
    // Holds only the character data directly inside this element, including whitespace between its
    // children; readers trim it.
    QString text;
    QXmlStreamAttributes attributes;
    // Each node owns its children, so freeing the root frees the whole tree.
    std::vector<std::unique_ptr<XmlNode>> children;
};

// Builds a tree under an unnamed root whose children are the document's top-level elements. open
// is the stack of elements not yet closed, and the root is never popped. reader.name() gives local
// names without prefix, so any namespace or schema version parses the same. error must not be
// null. On any reader error the partial tree is dropped and null is returned.
std::unique_ptr<XmlNode> ParseXml(const QByteArray &data, QString *error)
{
    QXmlStreamReader reader(data);
    auto root = std::make_unique<XmlNode>();
    std::vector<XmlNode *> open{root.get()};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities of a DTD could read files or expand without bound.
            *error = QStringLiteral("XML mit DTD wird nicht gelesen");
            return nullptr;
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            XmlNode *raw = node.get();
            // The parent takes ownership first; raw stays valid because the node itself does not
            // move when the children vector grows.
            open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.size() > 1)
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // One element's text can arrive in several Characters events, so the pieces are
            // appended rather than assigned.
            open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        *error = QStringLiteral("XML-Fehler Zeile %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return nullptr;
    }
    return root;
}

// The first element of that name below `from`, depth first.
const XmlNode *FindBelow(const XmlNode *from, const QString &name)
{
    if (!from)
        return nullptr;
    for (const auto &child : from->children) {
        if (child->name == name)
            return child.get();
        if (const XmlNode *found = FindBelow(child.get(), name))
            return found;
    }
    return nullptr;
}

// A path of names, each found depth first below the one before.
const XmlNode *FindPath(const XmlNode *from, const QStringList &path)
{
    // A null result propagates through the remaining names. Because each step searches at any
    // depth, intermediate elements between the named ones are tolerated.
    for (const QString &name : path)
        from = FindBelow(from, name);
    return from;
}

// Yields empty text when any step of the path is missing.
QString TextAt(const XmlNode *from, const QStringList &path)
{
    const XmlNode *node = FindPath(from, path);
    return node ? node->text.trimmed() : QString();
}

// Only direct children, in document order; a null parent gives an empty list.
QList<const XmlNode *> ChildrenNamed(const XmlNode *parent, const QString &name)
{
    QList<const XmlNode *> found;
    if (parent)
        for (const auto &child : parent->children)
            if (child->name == name)
                found << child.get();
    return found;
}

// The text of the third element counted from the first AddtlRmtInf below
// Strd (that element and its next siblings).
QString RemittanceText(const XmlNode *strd)
{
    if (!strd)
        return QString();
    const auto &children = strd->children;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->name == QLatin1String("AddtlRmtInf"))
            return i + 2 < children.size() ? children[i + 2]->text.trimmed() : QString();
    return QString();
}

QDate IsoDate(const QString &text)
{
    // The first ten characters cut a date-time such as yyyy-MM-ddThh:mm:ss down to its date part.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace

QString ReferenceText(qint64 reference)
{
    // 42 gives "00042"; numbers of five or more digits are unchanged.
    return QString::number(reference).rightJustified(5, QLatin1Char('0'));
}

QString MoneyText(double amount, const QString &currency)
{
    // Rounded to two decimals and formatted with the Swiss German locale's separators. An empty
    // currency leaves no trailing space.
    const QString number = QLocale(QLocale::German, QLocale::Switzerland).toString(RoundDec(amount, 2), 'f', 2);
    return currency.isEmpty() ? number : number + QLatin1Char(' ') + currency;
}

QString PaymentRow::Line() const
{
    // The amount uses QString::number, so it always has a '.' decimal point and no grouping,
    // unlike MoneyText. The trim drops the trailing space when the currency is empty, and an
    // invalid date gives an empty field.
    return QStringList{ReferenceText(reference),
                       QStringLiteral("%1 %2").arg(QString::number(RoundDec(amount, 2), 'f', 2), currency).trimmed(),
                       date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString(), payer, remark}
        .join(QLatin1Char(';'));
}

qint64 StandardReferenceNumber(const QString &reference)
{
    // Spaces are removed first, so a grouped printed reference is accepted.
    const QString digits = RemoveChars(reference, QStringLiteral(" "));
    if (digits.size() < 2 || digits.size() > 27 || !AllDigits(digits))
        return -1;
    const QString body = digits.chopped(1);
    // The last digit must equal the check digit computed over all the digits before it.
    if (QrReferenceCheckDigit(body) != digits.back().digitValue())
        return -1;
    qsizetype start = 0;
    // Leading zeros are skipped but the last character is kept, so an all-zero body yields 0.
    // Callers accept only results above 0.
    while (start < body.size() - 1 && body[start] == QLatin1Char('0'))
        ++start;
    // A body with more than 19 significant digits does not fit in 64 bits and gives -1.
    const std::optional<qint64> number = WholeNumber(body.mid(start));
    return number ? *number : -1;
}

QList<PaymentRow> ReadEsrRecords(const QByteArray &data, const QString &currency)
{
    // Decoded as Latin-1, and carriage returns are cut off so CRLF files split like LF files.
    QStringList lines = QString::fromLatin1(data).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Trailing blank lines go first, so the total record is the one removed even when the file
    // ends with a newline. A one-record file yields no rows.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    // The last record holds the totals.
    if (!lines.isEmpty())
        lines.removeLast();
    QList<PaymentRow> rows;
    for (const QString &line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        PaymentRow row;
        row.currency = currency;
        // A short line is still read: mid returns short or empty pieces, which then fail as
        // numbers and add their own remarks.
        if (line.size() < 77)
            row.remark = QStringLiteral("Datensatz zu kurz (%1 Zeichen)").arg(line.size());
        // Columns are zero-based here: mid(39, 10) is columns 40–49. "0000012550" gives 12550
        // cents, which is 125.50.
        const std::optional<qint64> cents = WholeNumber(line.mid(39, 10));
        if (cents)
            row.amount = double(*cents) / 100.0;
        else
            row.remark = AddRemark(row.remark, QStringLiteral("Betrag ungültig"));
        row.date = ShortDate(line.mid(71, 6));
        // A reference that is not a number becomes 0, and its lookup text becomes "0".
        const std::optional<qint64> reference = WholeNumber(line.mid(12, 17));
        row.reference = reference.value_or(0);
        row.lookup = QString::number(row.reference);
        // Columns 13–39, the full 27 characters, are kept so match can try the check-digit
        // reference when the 17-column number finds nothing.
        row.fullReference = line.mid(12, 27).trimmed();
        // Transaction codes 005, 015, 025 ... undo a payment.
        if (line.size() >= 3 && line[2] == QLatin1Char('5')) {
            row.bookable = false;
            row.remark = AddRemark(row.remark, QStringLiteral("*** Storno, wird nicht verbucht"));
        }
        rows << row;
    }
    return rows;
}

// Walks Document, then BkToCstmrDbtCdtNtfctn, then each direct Ntfctn, then each direct Ntry, then
// the first NtryDtls below it, then each direct TxDtls, giving one row per TxDtls. error may be
// null. On a parse error the list is empty.
QList<PaymentRow> ReadCamt054(const QByteArray &data, bool showPurpose, QString *error)
{
    QList<PaymentRow> rows;
    QString parseError;
    const std::unique_ptr<XmlNode> root = ParseXml(data, &parseError);
    if (!root) {
        if (error)
            *error = parseError;
        return rows;
    }
    const XmlNode *notifications =
        FindPath(root.get(), {QStringLiteral("Document"), QStringLiteral("BkToCstmrDbtCdtNtfctn")});
    for (const XmlNode *notification : ChildrenNamed(notifications, QStringLiteral("Ntfctn"))) {
        for (const XmlNode *entry : ChildrenNamed(notification, QStringLiteral("Ntry"))) {
            const XmlNode *details = FindBelow(entry, QStringLiteral("NtryDtls"));
            if (!details)
                continue;
            // RvslInd is searched anywhere below the entry and compared without case.
            const bool reversal =
                TextAt(entry, {QStringLiteral("RvslInd")}).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            // The entry's own direct CdtDbtInd serves as fallback for transactions that carry
            // none.
            const QString entryDirection =
                ChildrenNamed(entry, QStringLiteral("CdtDbtInd")).isEmpty()
                    ? QString()
                    : ChildrenNamed(entry, QStringLiteral("CdtDbtInd")).first()->text.trimmed();
            for (const XmlNode *tx : ChildrenNamed(details, QStringLiteral("TxDtls"))) {
                PaymentRow row;
                const XmlNode *amount = FindBelow(tx, QStringLiteral("Amt"));
                // The first Amt anywhere below the transaction, depth first. Text that does not
                // convert gives 0.0. The currency comes from its Ccy attribute.
                row.amount = amount ? TextToDecimal(amount->text.trimmed(), 0.0) : 0.0;
                row.currency = amount ? amount->attributes.value(QStringLiteral("Ccy")).toString() : QString();
                // The first six characters of the servicer reference are tried as yymmdd, then the
                // booking date, then the value date.
                row.date = ShortDate(TextAt(tx, {QStringLiteral("Refs"), QStringLiteral("AcctSvcrRef")}).left(6));
                if (!row.date.isValid())
                    row.date = IsoDate(TextAt(entry, {QStringLiteral("BookgDt"), QStringLiteral("Dt")}));
                if (!row.date.isValid())
                    row.date = IsoDate(TextAt(entry, {QStringLiteral("ValDt"), QStringLiteral("Dt")}));
                const XmlNode *strd = FindPath(tx, {QStringLiteral("RmtInf"), QStringLiteral("Strd")});
                // fullReference keeps up to 255 characters for the check-digit match, while the
                // lookup later uses only the first 17.
                QString reference = TextAt(strd, {QStringLiteral("CdtrRefInf"), QStringLiteral("Ref")}).left(255);
                row.fullReference = reference;
                const QString purpose = RemittanceText(strd);
                // At most six characters other than '0' counts as no usable reference, and an
                // empty reference counts too. The " !!!" suffix marks the remittance text as a
                // warning that match may remove.
                if (RemoveChars(reference, QStringLiteral("0")).size() <= 6) {
                    reference = kUnknown;
                    row.remark = purpose + QStringLiteral(" !!!");
                }
                // With showPurpose the remittance text becomes the remark only when no warning is
                // already there.
                if (showPurpose && row.remark.isEmpty())
                    row.remark = purpose + QStringLiteral(" !!!");
                reference = reference.left(17);
                qsizetype start = 0;
                // Stripping leading zeros makes the lookup text equal to an invoice or order
                // number; "unbekannt" stays as it is and its reference becomes 0.
                while (start < reference.size() && reference[start] == QLatin1Char('0'))
                    ++start;
                reference = reference.mid(start);
                row.reference = WholeNumber(reference).value_or(0);
                row.lookup = reference;
                row.payer = TextAt(tx, {QStringLiteral("RltdPties"), QStringLiteral("Dbtr"), QStringLiteral("Nm")});
                const QString direction = ChildrenNamed(tx, QStringLiteral("CdtDbtInd")).isEmpty()
                                              ? entryDirection
                                              : ChildrenNamed(tx, QStringLiteral("CdtDbtInd")).first()->text.trimmed();
                // A debit takes precedence, so a reversed debit gets only the debit remark.
                if (direction.compare(QLatin1String("DBIT"), Qt::CaseInsensitive) == 0) {
                    row.bookable = false;
                    row.remark = AddRemark(row.remark, QStringLiteral("*** Belastung (DBIT), wird nicht verbucht"));
                } else if (reversal) {
                    row.bookable = false;
                    row.remark = AddRemark(row.remark, QStringLiteral("*** Storno, wird nicht verbucht"));
                }
                rows << row;
            }
        }
    }
    return rows;
}

QString PaymentBookingResult::Text() const
{
    return QStringLiteral("Verbuchung abgeschlossen; ;%1 Datensätze bearbeitet; %2 Datensätze aktualisiert")
        .arg(rows)
        .arg(updated);
}

// Only a reference is kept; the table must outlive this object.
TKalvo_PaymentImport::TKalvo_PaymentImport(DbTable &items) : items_(items)
{
}

bool TKalvo_PaymentImport::findItem(PaymentRow &row)
{
    // No matched item means nothing to locate. A closed table is opened here, and a failure to
    // open counts as not found.
    if (row.item.isEmpty() || (!items_.isOpen() && !items_.open()))
        return false;
    // On success the table's current record is the item, which Book and bookRow then work on.
    return items_.locate({QStringLiteral("RechnungNr")}, {row.item}, false);
}

bool TKalvo_PaymentImport::Load(const QString &fileName)
{
    // Everything is reset before any check, so a failed load leaves no rows and IsLoaded false.
    rows_.clear();
    messages_.clear();
    loaded_ = false;
    fileName_ = fileName;
    importName_ = QFileInfo(fileName).fileName();
    messages_ << QStringLiteral(" >>> Lädt: ") + fileName;
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    if (suffix != QLatin1String("V11") && suffix != QLatin1String("XML")) {
        ShowError(20111, fileName);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(1000, fileName);
        return false;
    }
    const QByteArray data = file.readAll();
    if (suffix == QLatin1String("V11")) {
        // Payment-slip records carry no currency, so the configured one is used.
        rows_ = ReadEsrRecords(data, Settings().currency);
    } else {
        QString error;
        rows_ = ReadCamt054(data, showPurpose, &error);
        // On a parse error match is not run and the load fails with the reader's message.
        if (!error.isEmpty()) {
            messages_ << error;
            ShowError(0, importName_ + QStringLiteral(";") + error);
            return false;
        }
    }
    match();
    loaded_ = true;
    return true;
}

namespace {

// What matching needs of an item.
struct ItemFacts {
    QString rechnungNr;
    double brutto = 0;
    // The file the item was last booked from; match compares it with importName_ to pre-tick rows.
    QString importDatei;
    QString bemerkung;
};

// The items whose invoice or order number is one of the texts, read in
// batches of bound values: the work follows the file, not the table.
void ReadItems(DbDatabase *database, const QStringList &texts, QHash<QString, ItemFacts> *byInvoice,
               QHash<QString, ItemFacts> *byOrder)
{
    // Batches of at most 400 bound values keep each statement's parameter count bounded: 950 texts
    // give batches of 400, 400 and 150.
    constexpr int kBatch = 400;
    for (qsizetype start = 0; start < texts.size(); start += kBatch) {
        const QStringList batch = texts.mid(start, kBatch);
        QVariantList params;
        for (const QString &text : batch)
            params << text;
        const QString marks = QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(','));
        // One statement per key, ordered by it, so that each reads its index
        // at the numbers asked for and not the whole table.
        for (const QString &key : {QStringLiteral("RechnungNr"), QStringLiteral("AuftragNummer")}) {
            DbQuery query(database);
            // Identifiers are quoted and the numbers are bound as parameters, so the looked-up
            // texts never become part of the SQL text.
            query.setSql(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 IN (%8) ORDER BY %7")
                             .arg(QuoteSqlIdentifier(QStringLiteral("RechnungNr")),
                                  QuoteSqlIdentifier(QStringLiteral("AuftragNummer")),
                                  QuoteSqlIdentifier(QStringLiteral("Brutto")),
                                  QuoteSqlIdentifier(QStringLiteral("ImportDatei")),
                                  QuoteSqlIdentifier(QStringLiteral("Bemerkung")),
                                  QuoteSqlIdentifier(QStringLiteral("OPListe")), QuoteSqlIdentifier(key), marks));
            query.setParams(params);
            // A statement that fails to open is skipped, so its numbers simply stay unmatched.
            if (!query.open())
                continue;
            for (query.first(); !query.eof(); query.next()) {
                ItemFacts facts;
                facts.rechnungNr = GetFieldText(&query, QStringLiteral("RechnungNr"));
                facts.brutto = GetFieldFloat(&query, QStringLiteral("Brutto"), 0.0);
                facts.importDatei = GetFieldText(&query, QStringLiteral("ImportDatei"));
                facts.bemerkung = GetFieldText(&query, QStringLiteral("Bemerkung"));
                const QString order = GetFieldText(&query, QStringLiteral("AuftragNummer"));
                // A later row with the same invoice number replaces the earlier one, while the
                // order map keeps the first item per order number. Rows returned by both
                // statements are stored twice with equal data.
                byInvoice->insert(facts.rechnungNr, facts);
                if (!order.isEmpty() && !byOrder->contains(order))
                    byOrder->insert(order, facts);
            }
        }
    }
}

} // namespace

// All texts are gathered first and deduplicated so the items are read in one pass. Rows are then
// resolved against the two maps, first by invoice number, then by order number.
void TKalvo_PaymentImport::match()
{
    QStringList texts;
    for (const PaymentRow &row : std::as_const(rows_)) {
        if (!row.lookup.isEmpty() && row.lookup != kUnknown)
            texts << row.lookup;
        // StandardReferenceNumber returns -1 for non-references and 0 for all-zero ones; both are
        // left out.
        if (const qint64 standard = StandardReferenceNumber(row.fullReference); standard > 0)
            texts << QString::number(standard);
    }
    texts.removeDuplicates();
    QHash<QString, ItemFacts> byInvoice;
    QHash<QString, ItemFacts> byOrder;
    ReadItems(items_.database(), texts, &byInvoice, &byOrder);
    // The returned pointers point into the maps, which are not changed after ReadItems, so they
    // stay valid for the loop.
    const auto find = [&](const QString &text) -> const ItemFacts * {
        if (text.isEmpty() || text == kUnknown)
            return nullptr;
        if (auto it = byInvoice.constFind(text); it != byInvoice.constEnd())
            return &*it;
        if (auto it = byOrder.constFind(text); it != byOrder.constEnd())
            return &*it;
        return nullptr;
    };
    for (PaymentRow &row : rows_) {
        const ItemFacts *item = find(row.lookup);
        if (!item) {
            // Real references carry the number right-aligned before the
            // check digit, where the first 17 characters do not reach.
            const qint64 standard = StandardReferenceNumber(row.fullReference);
            item = standard > 0 ? find(QString::number(standard)) : nullptr;
            if (item) {
                // The remittance text stands as remark when the clerk asked for it.
                if (row.lookup == kUnknown && !showPurpose && row.remark.endsWith(QLatin1String(" !!!")))
                    row.remark.clear();
                // The row now shows and looks up the number the check-digit reference carried.
                row.lookup = QString::number(standard);
                row.reference = standard;
            }
        }
        // Even a match found through the order number stores the invoice number, because findItem
        // locates by RechnungNr.
        row.item = item ? item->rechnungNr : QString();
        if (item) {
            // Differences above 10 cents get a remark: 125.50 paid against 125.65 is 15 cents and
            // is flagged, while against 125.60 it is not.
            if (std::abs(ToCents(row.amount) - ToCents(item->brutto)) > 10)
                row.remark = AddRemark(
                    row.remark, QStringLiteral("*** ZAHLBETRAG abweichend! %1/%2")
                                    .arg(MoneyText(row.amount, row.currency), MoneyText(item->brutto, row.currency)));
            // bookRow writes importName_ into both fields, so a file loaded again shows its
            // already booked rows ticked.
            row.checked = item->importDatei == importName_ || item->bemerkung.contains(importName_);
        } else if (!row.payer.isEmpty()) {
            messages_ << QStringLiteral(" *** HINWEIS *** Rechnung/AuftragNr: <%1>    Name: %2  --> Vorgang in der "
                                        "OP-Liste nicht gefunden")
                             .arg(QString::number(row.reference).leftJustified(5), row.payer.leftJustified(40));
        }
    }
    // Only neighbouring rows are compared, so the mark depends on the file's order. The mark
    // replaces any earlier remark.
    for (int i = 1; i < rows_.size(); ++i)
        if (rows_[i].reference == rows_[i - 1].reference)
            rows_[i].remark = kDuplicate;
}

void TKalvo_PaymentImport::SetChecked(int index, bool checked)
{
    // An index outside the rows is ignored.
    if (index >= 0 && index < rows_.size())
        rows_[index].checked = checked;
}

QString TKalvo_PaymentImport::StatusText() const
{
    // Summed in whole cents so the total does not drift with binary fractions; the configured
    // currency is shown whatever the rows' own currencies are.
    qint64 cents = 0;
    for (const PaymentRow &row : rows_)
        cents += ToCents(row.amount);
    return QStringLiteral("Datei: ") + importName_ +
           QStringLiteral("   Vorgänge: %1   Summe: %2")
               .arg(rows_.size())
               .arg(MoneyText(double(cents) / 100.0, Settings().currency));
}

QString TKalvo_PaymentImport::BoxCaption(const QString &caption) const
{
    // A caption such as "Zahlungen: 3" becomes "Zahlungen: " followed by the current row count.
    return ExtractWord(1, caption, QStringLiteral(" :")) + QStringLiteral(": ") + QString::number(rows_.size());
}

QString TKalvo_PaymentImport::TextFileName() const
{
    const QFileInfo info(fileName_);
    // completeBaseName drops only the last extension, so "a.b.v11" gives "a.b.txt" in the same
    // folder.
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".txt");
}

bool TKalvo_PaymentImport::SaveText(const QString &fileName) const
{
    QStringList lines;
    for (const PaymentRow &row : rows_)
        lines << row.Line();
    QString error;
    // Every line, the last included, ends with a newline. A failed write is shown and reported as
    // false.
    if (!WriteTextFileAtomic(fileName, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), &error)) {
        ShowError(0, fileName + QLatin1Char(';') + error);
        return false;
    }
    return true;
}

// Expects findItem to have made the row's item current. ZahlStatus is read before the edit because
// posting recomputes the rest and status, and only a change from unpaid to paid marks the order. A
// payment line already in Bemerkung is not added twice, while Zahlbetrag always gets the amount
// appended after its blank lines are removed.
bool TKalvo_PaymentImport::bookRow(PaymentRow &row)
{
    DbDatabase &database = *items_.database();
    DbTransaction transaction(database);
    if (!DatasetEdit(&items_))
        return false;
    const OpenItemCodes codes = OpenItemCodes::Of(&items_);
    const bool wasPaid =
        GetFieldText(&items_, QStringLiteral("ZahlStatus")).compare(codes.paid, Qt::CaseInsensitive) == 0;
    const QString line = row.date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
                         AmountText(row.amount).rightJustified(10) + QLatin1Char(' ') + row.currency +
                         QStringLiteral("  ") + importName_;
    QStringList remark = GetFieldLines(&items_, QStringLiteral("Bemerkung"));
    if (!remark.contains(line))
        remark << line;
    QStringList amounts = GetFieldLines(&items_, QStringLiteral("Zahlbetrag"));
    amounts.removeAll(QString());
    amounts << AmountText(row.amount);
    const auto put = [this](const char *name, const QVariant &value) {
        return items_.fieldByName(QLatin1String(name)) && items_.fieldByName(QLatin1String(name))->setValue(value);
    };
    // put fails when a field is missing or refuses the value. The && chain stops at the first
    // failure, leaving later fields unwritten before the edit is cancelled.
    bool ok = put("Bemerkung", remark.join(QLatin1Char('\n'))) && put("Zahlbetrag", amounts.join(QLatin1Char('\n'))) &&
              put("Importverbucht", true) &&
              put("BezahltDatum", row.date.isValid() ? QVariant(row.date) : QVariant()) &&
              put("ImportDatei", importName_) && put("ImportDatum", Clock());
    if (!ok || !DatasetPost(&items_)) {
        messages_ << QStringLiteral("Rechnung: ") + row.item + QStringLiteral(": ") + items_.lastError().message();
        items_.cancel();
        return false;
    }
    const bool paid = GetFieldText(&items_, QStringLiteral("ZahlStatus")).compare(codes.paid, Qt::CaseInsensitive) == 0;
    if (paid && !wasPaid) {
        // Without the sales helper the order is not marked, and the booking still goes on to
        // commit.
        TETVerkauf *helper = ETVerkauf();
        if (helper && !helper->MarkOrderPaid(GetFieldText(&items_, QStringLiteral("AuftragNummer")), row.date,
                                             helper->DefaultPaymentType(&items_))) {
            messages_ << QStringLiteral("Rechnung: ") + row.item +
                             QStringLiteral(": Auftrag nicht als bezahlt markiert");
            items_.refresh();
            return false;
        }
    }
    if (!transaction.commit()) {
        messages_ << QStringLiteral("Rechnung: ") + row.item + QStringLiteral(": ") + transaction.error().message();
        items_.refresh();
        return false;
    }
    return true;
}

PaymentBookingResult TKalvo_PaymentImport::Book()
{
    PaymentBookingResult result;
    // Every row is counted, skipped or not.
    for (PaymentRow &row : rows_) {
        ++result.rows;
        if (row.checked) {
            messages_ << QStringLiteral("Rechnung: ") + ReferenceText(row.reference) +
                             QStringLiteral(" ist bereits als gebucht markiert, Posten wird nicht verbucht");
            continue;
        }
        // The Bemerkung check runs after findItem has made the item current, so an item that
        // already names this file is skipped without a message.
        if (!row.bookable || !findItem(row) || GetFieldText(&items_, QStringLiteral("Bemerkung")).contains(importName_))
            continue;
        if (bookRow(row)) {
            // Ticking a booked row makes a second Book call skip it with a message.
            row.checked = true;
            ++result.updated;
        }
    }
    // The summary goes to messages_ and is shown; result.messages is left empty.
    messages_ << result.Text();
    ShowInfo(0, result.Text());
    return result;
}
