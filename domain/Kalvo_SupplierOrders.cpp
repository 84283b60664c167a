/*
 * Keeps the supplier order rows of one table: orders (status B or R), contracts (Kontrakt true,
 * status KT, KO or OK) and the call-offs copied from them. All of them are driven by text commands
 * that TKalvo_SupplierOrderHandler::Execute parses and passes to a SupplierOrderService built for
 * each call. A service command opens a filtered DbTable range for one article and either edits its
 * first row or inserts one. Then store derives the totals and Status through
 * ApplySupplierOrderDerived, posts the row and logs a before/after change line. Receipts spread
 * delivered packs over the matching rows in DatasetID order, each row in its own transaction, and
 * the deliveries of call-offs are summed back into their base contract and the article's
 * KontraktRest.
 */
#include "domain/Kalvo_SupplierOrders.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_SqlLike.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "data/engine/Zeb_DbTypes.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_Units.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Short form used wherever a table or field name is put into a statement text.
QString Q(const QString &name)
{
    return QuoteSqlIdentifier(name);
}

// Command words are compared without regard to case, so "lagerzugang" matches "LAGERZUGANG".
bool Is(const QString &command, const char *word)
{
    return command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Gives the n-th ';'-separated parameter, counting from 1, trimmed. A missing parameter gives an
// empty text, which the numeric parsers below turn into 0.
QString Field(const QString &parameters, int n)
{
    return parameters.section(QLatin1Char(';'), n - 1, n - 1).trimmed();
}

// A field counts as present in the row when its value is valid; orderStep uses this to skip the
// slot check on tables without Li_Index.
bool HasField(const ArticleRecord &row, const QString &field)
{
    return row.value(field).isValid();
}

double Number(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

// The user written to Bearbeiter on every stored row.
QString UserName()
{
    return Identity().userName;
}

// Unit word of the order log lines and the change line.
double OrderedWeight(const ArticleRecord &row)
{
    // Contract rows multiply the contract packs by the contract weight, other rows the ordered
    // packs by the ordered weight. Example: 10 packs of 2.5 give 25.
    return row.flag(QStringLiteral("Kontrakt"))
               ? row.number(QStringLiteral("KontraktMenge")) * row.number(QStringLiteral("KontraktGewicht"))
               : row.number(QStringLiteral("Bestellmenge")) * row.number(QStringLiteral("Bestellgewicht"));
}

// The word leads the line, e.g. "Bestellung anlegen". withQuantity adds the ordered weight with
// two decimals and the order unit.
QString OrderLogLine(const QString &word, const ArticleRecord &row, bool withQuantity)
{
    QString line = QString::asprintf(
        "%s: LagerNr:(%s)  Status:(%s)  LiefKdNr:(%s)  LiName:(%s)  LiArtikelNr:(%s)", qUtf8Printable(word),
        qUtf8Printable(row.text(QStringLiteral("ArtikelNummer"))), qUtf8Printable(row.text(QStringLiteral("Status"))),
        qUtf8Printable(row.text(QStringLiteral("KundenNummer"))), qUtf8Printable(row.text(QStringLiteral("Li_Name"))),
        qUtf8Printable(row.text(QStringLiteral("Li_BestellNr"))));
    if (withQuantity)
        line += QString::asprintf("  Menge:(%0.2f %s)", OrderedWeight(row),
                                  qUtf8Printable(row.text(QStringLiteral("Bestelleinheit"))));
    return line;
}

// The word is appended to "Kontrakt", so " anlegen" gives "Kontrakt anlegen"; the quantity is
// always included.
QString ContractLogLine(const QString &word, const ArticleRecord &row)
{
    return QString::asprintf(
        "%s: LagerNr:(%s)  Status:(%s)  LiefKdNr:(%s)   LiName:(%s)  LiArtikelNr:(%s)   Menge(%0.2f %s)",
        qUtf8Printable(QStringLiteral("Kontrakt") + word), qUtf8Printable(row.text(QStringLiteral("ArtikelNummer"))),
        qUtf8Printable(row.text(QStringLiteral("Status"))), qUtf8Printable(row.text(QStringLiteral("KundenNummer"))),
        qUtf8Printable(row.text(QStringLiteral("Li_Name"))), qUtf8Printable(row.text(QStringLiteral("Li_BestellNr"))),
        OrderedWeight(row), qUtf8Printable(row.text(QStringLiteral("Bestelleinheit"))));
}

// The supplier values of an article for an order: those of the slot given
// (1..5), else of the current supplier.
struct ArticleSupplier {
    // False when the query failed or the article has no row; the other fields then keep their
    // defaults.
    bool found = false;
    QString description;
    QString supplier;
    QString supplierName;
    QString supplierArticle;
    int packs = 0;
    double weight = 0;
    QString unit;
    double price = 0;
    QString harvest;
    QString packText;
};

// Reads the columns listed below for one article in a single query and returns them by position.
ArticleSupplier ReadArticleSupplier(DbDatabase &database, const QString &articleTable, const QString &article, int slot)
{
    ArticleSupplier a;
    // A slot from 1 to kSupplierSlots selects the numbered supplier columns, e.g. slot 2 reads
    // Lieferant2. Any other slot reads the unnumbered columns. The order fields (Bestellmenge,
    // Bestellgewicht, BestellEinheit) never take the number.
    const QString suffix = slot >= 1 && slot <= kSupplierSlots ? QString::number(slot) : QString();
    // The values are read back below by their index in this list, so a field added here must be
    // read at its matching position.
    const QStringList fields{QStringLiteral("Bezeichnung_D"),       QStringLiteral("LieferKundennummer") + suffix,
                             QStringLiteral("Lieferant") + suffix,  QStringLiteral("LIArtikelNummer") + suffix,
                             QStringLiteral("Bestellmenge"),        QStringLiteral("Bestellgewicht"),
                             QStringLiteral("BestellEinheit"),      QStringLiteral("Einkaufspreisohne") + suffix,
                             QStringLiteral("DatumErnte") + suffix, QStringLiteral("LagerPack") + suffix};
    QStringList quoted;
    for (const QString &field : fields)
        quoted << Q(field);
    DbQuery query(&database);
    query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                     .arg(quoted.join(QStringLiteral(", ")), Q(articleTable), Q(QStringLiteral("Artikelnummer"))));
    query.setParams({article});
    // A failed query is treated the same as a missing article.
    if (!query.open() || query.isEmpty())
        return a;
    const QVariantList v = query.values();
    a.found = true;
    a.description = v.value(0).toString();
    a.supplier = v.value(1).toString();
    a.supplierName = v.value(2).toString();
    a.supplierArticle = v.value(3).toString();
    a.packs = v.value(4).toInt();
    a.weight = Number(v.value(5));
    a.unit = v.value(6).toString();
    a.price = Number(v.value(7));
    a.harvest = v.value(8).toString();
    a.packText = v.value(9).toString();
    return a;
}

// The values a command gives override those of the article: packs always,
// the rest when given.
void ApplyCommandValues(ArticleRecord &row, const SupplierOrderCommand &command)
{
    // Zero or empty means "not given" here, so a command cannot set the weight or the price to 0
    // or clear the unit; the article's value stays.
    if (command.weight != 0)
        row.setValue(QStringLiteral("Bestellgewicht"), command.weight);
    if (!command.unit.isEmpty())
        row.setValue(QStringLiteral("Bestelleinheit"), command.unit);
    if (command.price != 0)
        row.setValue(QStringLiteral("EKPreisOhne"), command.price);
    if (!command.harvest.isEmpty())
        row.setValue(QStringLiteral("DatumErnte"), command.harvest);
}

// Splits at any kind of line break and drops empty lines, so the lists of call-offs compare line
// by line whatever separator they were stored with.
QStringList MemoLines(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

} // namespace

// ---- one row

QString SupplierOrderStatus(const ArticleRecord &row)
{
    // Contract status: KT while no contract number is set, KO while any packs or weight remain, OK
    // once both rests are 0.
    if (row.flag(QStringLiteral("Kontrakt"))) {
        if (row.text(QStringLiteral("KontraktNr")).trimmed().isEmpty())
            return QStringLiteral("KT");
        // Example: Restmenge 0 but Restgewicht 3.5 still gives KO.
        if (row.number(QStringLiteral("Restmenge")) > 0 || row.number(QStringLiteral("Restgewicht")) > 0)
            return QStringLiteral("KO");
        return QStringLiteral("OK");
    }
    // Liefergewicht is the total weight delivered (every receipt adds packs
    // times weight), so it is compared with the total ordered weight.
    if (row.number(QStringLiteral("Liefergewicht")) >=
        row.number(QStringLiteral("Bestellmenge")) * row.number(QStringLiteral("Bestellgewicht")))
        return QStringLiteral("OK");
    // An order becomes R once it carries a reference and its packs are not negative; until then it
    // is B. Example: 10 packs of 2 kg with Liefergewicht 15 and a reference give R, and with
    // Liefergewicht 20 they give OK.
    if (!row.text(QStringLiteral("Bestellref")).trimmed().isEmpty() && row.number(QStringLiteral("Bestellmenge")) >= 0)
        return QStringLiteral("R");
    return QStringLiteral("B");
}

// Recomputes the value, weight and rest fields from the stored quantities, then the Status. The
// Status must come last because it reads the rests written here.
void ApplySupplierOrderDerived(ArticleRecord &row)
{
    // The same price is used for contracts and orders: Bestellwert is packs times EKPreisOhne.
    const double price = row.number(QStringLiteral("EKPreisOhne"));
    if (row.flag(QStringLiteral("Kontrakt"))) {
        const double packs = row.number(QStringLiteral("KontraktMenge"));
        const double total = packs * row.number(QStringLiteral("KontraktGewicht"));
        row.setValue(QStringLiteral("Bestellwert"), packs * price);
        row.setValue(QStringLiteral("KontraktGesamtGewicht"), total);
        // The rests never drop below 0 when more is delivered than contracted. Example:
        // KontraktMenge 10 of 5 kg gives 50 kg; with 4 packs and 18 kg delivered, Restmenge is 6
        // and Restgewicht 32.
        row.setValue(QStringLiteral("Restmenge"), std::max(packs - row.number(QStringLiteral("Liefermenge")), 0.0));
        row.setValue(QStringLiteral("Restgewicht"), std::max(0.0, total - row.number(QStringLiteral("Liefergewicht"))));
    } else {
        // Orders keep no rest fields; their status compares Liefergewicht with Gesamtgewicht.
        const double packs = row.number(QStringLiteral("Bestellmenge"));
        row.setValue(QStringLiteral("Gesamtgewicht"), packs * row.number(QStringLiteral("Bestellgewicht")));
        row.setValue(QStringLiteral("Bestellwert"), packs * price);
    }
    row.setValue(QStringLiteral("Status"), SupplierOrderStatus(row));
}

void ApplySupplierOrderBeforeStore(DbDataSet &set, const QString &pieceUnits)
{
    // Empty fields are normalized before the row is read, so the pack text and derived values are
    // computed from normalized fields.
    NormalizeEmptyFields(&set);
    DataSetArticle row(set);
    // The pack text is passed as both the new and the old text, so on a row whose status refuses a
    // pack change it is written back unchanged.
    const QString pack = row.text(QStringLiteral("LagerPack"));
    if (!pack.trimmed().isEmpty())
        ApplyPackText(row, pack, pack, pieceUnits);
    ApplySupplierOrderDerived(row);
}

// Used to scale delivered weight: 1000 for an order in a gram unit, else 1.
double GramFactor(const QString &orderUnit)
{
    return IsGramUnit(orderUnit) ? 1000 : 1;
}

// Keeps AuftragRef as a comma list of distinct references: a positive packs value adds the
// reference, zero or negative packs remove it. Example: list "A1, ,B2", reference "C3" and packs 2
// give "A1,B2,C3", and packs -2 with reference "A1" give "B2". An empty reference returns the list
// untouched.
QString MergeOrderReference(const QString &list, const QString &reference, int packs)
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        return list;
    QStringList entries;
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    // removeAll takes out every copy, so duplicates that are already stored disappear together.
    if (packs <= 0)
        entries.removeAll(ref);
    else if (!entries.contains(ref))
        entries << ref;
    return entries.join(QLatin1Char(','));
}

PackText ParsePackText(const QString &text)
{
    PackText pack;
    // The number: words split at letters, blanks and %<>#+-^:,;_.
    static const QRegularExpression numberSeparators(QStringLiteral("[\\p{L}\\s%<>#+\\-^:,;_]+"));
    // The first word that reads as a number wins. Example: "Karton 10 kg" splits into "10", and
    // "2.5 kg" into "2.5", because the dot is not a separator.
    for (const QString &word : text.split(numberSeparators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = word.toDouble(&ok);
        if (ok) {
            pack.number = value;
            break;
        }
    }
    // Unit words are what is left between blanks, digits and commas. Example: "2.5 kg" gives "."
    // and "kg".
    static const QRegularExpression unitSeparators(QStringLiteral("[\\s\\d,]+"));
    const QStringList words = text.split(unitSeparators, Qt::SkipEmptyParts);
    // Only the first two words are tried. A word left empty after removing dots and commas is
    // skipped, which is why "2.5 kg" gives the unit "kg".
    for (int i = 0; i < std::min<qsizetype>(words.size(), 2); ++i) {
        QString unit = words.at(i);
        unit.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        if (!unit.isEmpty()) {
            pack.unit = unit;
            break;
        }
    }
    return pack;
}

int ApplyPackText(ArticleRecord &row, const QString &text, const QString &oldText, const QString &pieceUnits)
{
    // A row not stored yet has no status and takes its pack.
    const QString status = row.text(QStringLiteral("Status")).trimmed();
    // An empty Status, B or R allows the change. Any other status writes back oldText and returns
    // 20033, which WarehouseCallOff shows as a warning.
    if (!status.isEmpty() && status != QLatin1String("B") && status != QLatin1String("R")) {
        row.setValue(QStringLiteral("LagerPack"), oldText);
        return 20033;
    }
    row.setValue(QStringLiteral("LagerPack"), text);
    const PackText pack = ParsePackText(text);
    row.setValue(QStringLiteral("Bestelleinheit"), pack.unit);
    // A piece unit has a weight of at least 1 per pack, so "Stück" without a number gives weight
    // 1, while other units take the parsed number as it is.
    row.setValue(QStringLiteral("Bestellgewicht"),
                 IsPieceUnit(pack.unit, pieceUnits) ? std::max(pack.number, 1.0) : pack.number);
    return 0;
}

SupplierOrderSnapshot SupplierOrderSnapshot::Of(const ArticleRecord &row)
{
    SupplierOrderSnapshot s;
    s.article = row.text(QStringLiteral("ArtikelNummer"));
    s.reference = row.text(QStringLiteral("Bestellref"));
    s.status = row.text(QStringLiteral("Status"));
    s.supplier = row.text(QStringLiteral("KundenNummer"));
    s.supplierName = row.text(QStringLiteral("Li_Name"));
    s.supplierArticle = row.text(QStringLiteral("Li_BestellNr"));
    s.unit = row.text(QStringLiteral("Bestelleinheit"));
    s.contract = row.flag(QStringLiteral("Kontrakt"));
    // The quantity is the ordered weight, so a change of packs or of weight per pack both show in
    // the change line.
    s.quantity = OrderedWeight(row);
    return s;
}

QString SupplierOrderChangeLine(const SupplierOrderSnapshot &b, const SupplierOrderSnapshot &a)
{
    // The unit and the contract flag are not compared. Quantities within 0.000001 count as equal,
    // so rounding noise writes no log line.
    if (b.article == a.article && b.reference == a.reference && b.status == a.status && b.supplier == a.supplier &&
        b.supplierName == a.supplierName && b.supplierArticle == a.supplierArticle &&
        std::abs(b.quantity - a.quantity) < 0.000001)
        return QString();
    // The label comes from the new state, so a row turned into a contract is logged as Kontrakt.
    return QStringLiteral("%1 geändert: LagerNr:(%2)->(%3)  Bestellref:(%4)->(%5)  Status:(%6)->(%7)  "
                          "LiefKdNr:(%8)->(%9)  LiName:(%10)->(%11)  LiArtikelNr:(%12)->(%13)  Menge(%14 -> %15 %16)")
        .arg(a.contract ? QStringLiteral("Kontrakt") : QStringLiteral("Bestellung"), b.article, a.article, b.reference,
             a.reference, b.status, a.status, b.supplier, a.supplier, b.supplierName, a.supplierName, b.supplierArticle,
             a.supplierArticle, QString::number(b.quantity, 'f', 2), QString::number(a.quantity, 'f', 2), a.unit);
}

QString OrderPdfPath(const QString &folder, const QString &reference)
{
    QString name = reference.trimmed();
    // Every character other than a letter, a digit, a blank or one of ._+=@#,()- becomes '_'.
    // Example: "A/B 7" gives the file A_B 7.PDF in the folder.
    static const QRegularExpression unsafe(QStringLiteral("[^\\p{L}\\p{N} ._+=@#,()-]"));
    name.replace(unsafe, QStringLiteral("_"));
    // A name of dots alone would name the folder or its parent.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        return QString();
    // An empty text returned above means there is no usable file name.
    return QDir(folder).filePath(name + QStringLiteral(".PDF"));
}

// ---- the commands

SupplierOrderCommand SupplierOrderCommand::Parse(const QString &parameters)
{
    // The parameters are read by position: article, supplier, reference, packs, weight, unit,
    // price, harvest, pack text, slot, contract. Missing numbers read as 0.
    SupplierOrderCommand c;
    c.article = Field(parameters, 1);
    c.supplier = Field(parameters, 2);
    c.reference = Field(parameters, 3);
    c.packs = TextToInt(Field(parameters, 4), 0);
    c.weight = TextToDecimal(Field(parameters, 5), 0);
    c.unit = Field(parameters, 6);
    c.price = TextToDecimal(Field(parameters, 7), 0);
    c.harvest = Field(parameters, 8);
    c.packText = Field(parameters, 9);
    c.slot = TextToInt(Field(parameters, 10), 0);
    c.contract = Field(parameters, 11);
    return c;
}

// Writes the 11 positions in the same order Parse reads them.
QString ArticleOrderParameters(const QString &article, const QString &supplier, int packs, double weight,
                               const QString &unit, double price, const QString &harvest, int slot,
                               const QString &contract)
{
    // The reference and the pack text are sent empty. Trailing blanks after some fields are
    // removed by Field's trim. Weight is written with three decimals and price with four.
    return QString::asprintf("%s;%s;%s ;%d;%0.3f;%s ;%0.4f;%s ;%s ;%d;%s", qUtf8Printable(article),
                             qUtf8Printable(supplier), "", packs, weight, qUtf8Printable(unit), price,
                             qUtf8Printable(harvest), "", slot, qUtf8Printable(contract));
}

bool SendArticleOrder(DbDatabase &database, const QString &articleTable, const QString &article, ArticleOrderKind kind,
                      int slot, int packs, QString *answer)
{
    // The whole article row is read so the numbered supplier fields of whichever slot is chosen
    // are available.
    DbQuery query(&database);
    query.setSql(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(Q(articleTable), Q(QStringLiteral("Artikelnummer"))));
    query.setParams({article});
    if (!query.open() || query.isEmpty())
        return false;
    DataSetArticle record(query);
    // A slot outside 1..kSupplierSlots falls back to ActiveSlot of the article; a result below 1
    // means there is no supplier to order from.
    const int n = slot >= 1 && slot <= kSupplierSlots ? slot : ActiveSlot(record);
    if (n < 1)
        return false;
    const QString suffix = QString::number(n);
    // Without a supplier number in that slot nothing is sent and the answer stays untouched.
    const QString supplier = record.text(QStringLiteral("LieferKundennummer") + suffix);
    if (supplier.isEmpty())
        return false;
    // Only a contract call-off sends the slot's contract number; the other kinds send it empty.
    const QString parameters = ArticleOrderParameters(
        article, supplier, packs, record.number(QStringLiteral("Bestellgewicht")),
        record.text(QStringLiteral("BestellEinheit")), record.number(QStringLiteral("Einkaufspreisohne") + suffix),
        record.text(QStringLiteral("DatumErnte") + suffix), n,
        kind == ArticleOrderKind::ContractCallOff ? record.text(QStringLiteral("KontraktNr") + suffix) : QString());
    // The words are picked by the integer value of kind, so their order must follow the order of
    // ArticleOrderKind.
    static const char *const words[] = {"BUCHELAGERLEFERSCHEIN", "LAGERLEFERSCHEINKONTRAKT", "LAGERLEFERSCHEINABRUF",
                                        "LAGERABRUF"};
    // Warehouse call-offs go to the LagerAbruf handler, every other kind to LagerLieferschein.
    const QString handler =
        kind == ArticleOrderKind::WarehouseCallOff ? QStringLiteral("LagerAbruf") : QStringLiteral("LagerLieferschein");
    QString result;
    const bool sent = SendCommandFull(handler, QLatin1String(words[int(kind)]), parameters, result);
    // The raw answer is passed back even when the send failed or the answer reads false.
    if (answer)
        *answer = result;
    // True only when the command was delivered and its answer reads as true.
    return sent && TextToBool(result, false);
}

SupplierReceiptCommand SupplierReceiptCommand::Parse(const QString &parameters)
{
    SupplierReceiptCommand c;
    c.article = Field(parameters, 1);
    c.deliveryNote = Field(parameters, 2);
    c.date = Field(parameters, 3);
    c.reference = Field(parameters, 4);
    c.packs = TextToInt(Field(parameters, 5), 0);
    c.weight = TextToDecimal(Field(parameters, 6), 0);
    c.contract = Field(parameters, 7);
    c.slot = TextToInt(Field(parameters, 8), 0);
    return c;
}

// ---- the service

SupplierOrderService::SupplierOrderService(DbDatabase &database, const QString &table, const QString &articleTable,
                                           const LagerSettings &settings)
    : database_(database), table_(table), articleTable_(articleTable), settings_(settings)
{
}

// Every value put into a filter text of openRange or UpdateCallOffLists goes through here as a
// quoted literal, because those filters are plain text and not bound statements.
QString SupplierOrderService::quoted(const QString &value) const
{
    // A value that cannot stand in a literal (a control character) makes the
    // condition name nothing rather than something else.
    return QuoteSqlString(value).value_or(QStringLiteral("NULL"));
}

// Sets the range to the rows of one article that also meet condition. Each step stops the chain on
// failure, so callers read table.lastError for the reason.
bool SupplierOrderService::openRange(DbTable &table, const QString &article, const QString &condition) const
{
    table.setTableName(table_);
    // The condition is wrapped in brackets so an "or" inside it cannot escape the article test.
    const QString text =
        QStringLiteral("(ArtikelNummer=") + quoted(article) + QStringLiteral(") and (") + condition + QLatin1Char(')');
    return table.setFilter(text) && table.setFiltered(true) && table.open();
}

bool SupplierOrderService::fail(DbTable &table, const QString &article, const QString &error)
{
    // A pending insert or edit is cancelled before closing, so a half-filled row is not posted.
    if (table.isEditing())
        table.cancel();
    table.close();
    // Message 20016 gets "article;error". The function always answers false so that callers can
    // return it directly.
    ShowError(20016, article + QLatin1Char(';') + error);
    return false;
}

bool SupplierOrderService::store(DbTable &table, const SupplierOrderSnapshot *before)
{
    // The derived fields and the snapshot are taken before post, so the stored Status and the
    // logged values are those of the row as it is posted.
    NormalizeEmptyFields(&table);
    DataSetArticle row(table);
    ApplySupplierOrderDerived(row);
    const SupplierOrderSnapshot after = SupplierOrderSnapshot::Of(row);
    // On failure the row stays in edit and the caller's fail cancels it.
    if (!table.post())
        return false;
    // Without a before snapshot (a new row or a call-off copy) no change line is written; callers
    // log their own line instead.
    if (before) {
        const QString line = SupplierOrderChangeLine(*before, after);
        if (!line.isEmpty())
            Log(0, line, LOG_INFO);
    }
    return true;
}

void SupplierOrderService::deleteEmpty(DbTable &table, const char *quantityField)
{
    // After a store, the current row is removed when fewer than 1 pack remain and no order
    // reference is left. Example: an order of 5 packs followed by a command of -5 packs whose
    // reference is removed from AuftragRef.
    DataSetArticle row(table);
    if (row.number(QLatin1String(quantityField)) < 1 && row.text(QStringLiteral("AuftragRef")).trimmed().isEmpty())
        table.remove();
}

OpenOrders SupplierOrderService::OpenOrdersOf(const QString &article) const
{
    OpenOrders open;
    DbQuery query(&database_);
    // Counts the article's open orders, meaning status R without a contract, and sums their
    // ordered weight.
    query.setSql(QStringLiteral("SELECT COUNT(*), SUM(%1 * %2) FROM %3 WHERE %4 = ? AND %5 = ? AND %6 = ?")
                     .arg(Q(QStringLiteral("Bestellmenge")), Q(QStringLiteral("Bestellgewicht")), Q(table_),
                          Q(QStringLiteral("ArtikelNummer")), Q(QStringLiteral("Status")),
                          Q(QStringLiteral("Kontrakt"))));
    // The three parameters match the article, the status R and the contract flag false, in the
    // order of the placeholders.
    query.setParams({article, QStringLiteral("R"), false});
    if (query.open() && !query.isEmpty()) {
        open.count = query.values().value(0).toInt();
        open.weight = Number(query.values().value(1));
    }
    return open;
}

bool SupplierOrderService::confirmOpenOrders(const SupplierOrderCommand &command)
{
    const OpenOrders open = OpenOrdersOf(command.article);
    // Without any open weight no question is asked and the order goes ahead.
    if (open.weight <= 0)
        return true;
    // The question shows article, count and weight, e.g. "4711 ;2; 12.5 Kg". Any answer other than
    // Yes stops the command.
    return AskYesNo(20011, QString::asprintf("%s ;%d; %0.1f Kg", qUtf8Printable(command.article), open.count,
                                             open.weight)) == MsgButton::Yes;
}

bool SupplierOrderService::orderStep(DbTable &table, const SupplierOrderCommand &command, const QString &word)
{
    // The article is read before the table row so that its supplier can be compared with an
    // existing row and can fill a new one.
    const ArticleSupplier article = ReadArticleSupplier(database_, articleTable_, command.article, command.slot);
    if (!article.found)
        return fail(table, command.article, QStringLiteral("Artikel nicht gefunden"));
    DataSetArticle row(table);
    // A row counts as present when the range has a row or the table is already inserting one, as
    // CallOffContract leaves it after copying a contract.
    const bool haveRow = table.state() == DbDataSetState::Insert || !table.isEmpty();
    std::optional<SupplierOrderSnapshot> before;
    QString action;
    if (haveRow) {
        // The slot must match only when the command gives a valid slot and the table has Li_Index;
        // a command slot of 0 always matches.
        const bool slotMatches = command.slot < 1 || command.slot > kSupplierSlots ||
                                 !HasField(row, QStringLiteral("Li_Index")) ||
                                 int(row.number(QStringLiteral("Li_Index"))) == command.slot;
        // A row of another supplier article, supplier or slot is not merged. The clash is shown as
        // "old=new" pairs, logged as an abort and discarded.
        if (row.text(QStringLiteral("Li_BestellNr")) != article.supplierArticle ||
            row.text(QStringLiteral("KundenNummer")) != article.supplier || !slotMatches) {
            const QString pairs = row.text(QStringLiteral("Li_BestellNr")) + QLatin1Char('=') +
                                  article.supplierArticle + QLatin1Char(';') +
                                  row.text(QStringLiteral("KundenNummer")) + QLatin1Char('=') + article.supplier +
                                  QLatin1Char(';') + row.text(QStringLiteral("Li_Index")) + QLatin1Char('=') +
                                  QString::number(command.slot) + QLatin1Char(';');
            ShowError(20034, word + QStringLiteral(" ändern;") + command.article + QLatin1Char(';') + pairs);
            Log(0, OrderLogLine(word + QStringLiteral("Abbruch"), row, false), LOG_INFO);
            if (table.isEditing())
                table.cancel();
            table.close();
            return false;
        }
        // A row being inserted needs neither an edit nor a before snapshot. An existing row locked
        // by another user fails without being edited.
        if (table.state() != DbDataSetState::Insert) {
            if (table.recordLockState() == DbLockState::LockedByOther || !table.edit())
                return fail(table, command.article, table.lastError().text());
            before = SupplierOrderSnapshot::Of(row);
        }
        // Packs are added to the row, so a negative command reduces an order. Example: 6 ordered
        // packs and a command of -2 leave 4.
        row.setValue(QStringLiteral("Bestellmenge"), int(row.number(QStringLiteral("Bestellmenge"))) + command.packs);
        action = word + QStringLiteral(" ändern");
    } else {
        // A new row is filled from the supplier values of the article; command values given below
        // override them.
        if (!table.insert())
            return fail(table, command.article, table.lastError().text());
        row.setValue(QStringLiteral("ArtikelNummer"), command.article);
        row.setValue(QStringLiteral("Bezeichnung"), article.description);
        row.setValue(QStringLiteral("KundenNummer"), article.supplier);
        row.setValue(QStringLiteral("Li_Name"), article.supplierName);
        row.setValue(QStringLiteral("Li_BestellNr"), article.supplierArticle);
        row.setValue(QStringLiteral("Bestellgewicht"), article.weight);
        row.setValue(QStringLiteral("Bestelleinheit"), article.unit);
        row.setValue(QStringLiteral("EKPreisOhne"), article.price);
        row.setValue(QStringLiteral("DatumErnte"), article.harvest);
        row.setValue(QStringLiteral("Bestellmenge"), command.packs);
        row.setValue(QStringLiteral("Kontrakt"), false);
        // A new order without a supplier is still stored, with warning 2505 for the article.
        if (article.supplier.isEmpty())
            ShowWarning(2505, command.article);
        action = word + QStringLiteral(" anlegen");
    }
    ApplyCommandValues(row, command);
    // The slot is written even when it is 0, so the row records which slot the last command used.
    row.setValue(QStringLiteral("Li_Index"), command.slot);
    row.setValue(QStringLiteral("Bearbeiter"), UserName());
    // Without a supplier article number the article number itself is stored in Li_BestellNr.
    if (row.text(QStringLiteral("Li_BestellNr")).isEmpty())
        row.setValue(QStringLiteral("Li_BestellNr"), command.article);
    // Negative packs remove the command's reference from AuftragRef; positive packs add it.
    row.setValue(QStringLiteral("AuftragRef"),
                 MergeOrderReference(row.text(QStringLiteral("AuftragRef")), command.reference, command.packs));
    // A failed store is reported through fail, which cancels the row and closes the table.
    if (!store(table, before ? &*before : nullptr))
        return fail(table, command.article, table.lastError().text());
    Log(0, OrderLogLine(action, row, true), LOG_INFO);
    return true;
}

bool SupplierOrderService::PlaceOrder(const SupplierOrderCommand &command)
{
    // A command without packs does nothing and answers false.
    if (command.packs == 0)
        return false;
    // The question about open orders comes first, so no table is opened when the user declines.
    if (!confirmOpenOrders(command))
        return false;
    DbTable table(&database_);
    // Only plain orders of this supplier still in status B, with no contract flag and no contract
    // number, are merged into.
    if (!openRange(table, command.article,
                   QStringLiteral("(STATUS='B') and (Kontrakt='false') and (KontraktNr='') and (KundenNummer=") +
                       quoted(command.supplier) + QLatin1Char(')')))
        return fail(table, command.article, table.lastError().text());
    // Only the first row of the range is used; further matching rows are not touched.
    table.first();
    if (!orderStep(table, command, QStringLiteral("Bestellung")))
        return false;
    // An order reduced below one pack and left without references is deleted after it has been
    // stored.
    deleteEmpty(table, "Bestellmenge");
    return true;
}

bool SupplierOrderService::EnterContract(const SupplierOrderCommand &command)
{
    // Contracts are entered without the question about open orders.
    if (command.packs == 0)
        return false;
    DbTable table(&database_);
    // Only a contract in preparation (status KT) of this supplier is extended; a contract that
    // already has a number is KO or OK and gets a new KT row.
    if (!openRange(table, command.article,
                   QStringLiteral("(STATUS='KT') and KundenNummer=") + quoted(command.supplier)))
        return fail(table, command.article, table.lastError().text());
    table.first();
    DataSetArticle row(table);
    std::optional<SupplierOrderSnapshot> before;
    QString word;
    // A new contract takes the command's weight and unit when they are given, otherwise the
    // article's.
    if (table.isEmpty()) {
        const ArticleSupplier article = ReadArticleSupplier(database_, articleTable_, command.article, command.slot);
        if (!article.found || !table.insert())
            return fail(table, command.article,
                        article.found ? table.lastError().text() : QStringLiteral("Artikel nicht gefunden"));
        row.setValue(QStringLiteral("ArtikelNummer"), command.article);
        row.setValue(QStringLiteral("Bezeichnung"), article.description);
        row.setValue(QStringLiteral("KundenNummer"), article.supplier);
        row.setValue(QStringLiteral("Li_Name"), article.supplierName);
        row.setValue(QStringLiteral("Li_BestellNr"), article.supplierArticle);
        row.setValue(QStringLiteral("KontraktMenge"), command.packs);
        // Zero weight from the command means "not given" here.
        row.setValue(QStringLiteral("KontraktGewicht"), command.weight != 0 ? command.weight : article.weight);
        row.setValue(QStringLiteral("Bestelleinheit"), command.unit.isEmpty() ? article.unit : command.unit);
        if (article.supplier.isEmpty())
            ShowWarning(2505, command.article);
        word = QStringLiteral(" anlegen");
    } else {
        // A contract locked by another user is not changed.
        if (table.recordLockState() == DbLockState::LockedByOther || !table.edit())
            return fail(table, command.article, table.lastError().text());
        before = SupplierOrderSnapshot::Of(row);
        // Packs are added to KontraktMenge, while weight and unit are set to the command's values
        // as they are, even when empty or 0.
        row.setValue(QStringLiteral("KontraktMenge"), int(row.number(QStringLiteral("KontraktMenge"))) + command.packs);
        row.setValue(QStringLiteral("KontraktGewicht"), command.weight);
        row.setValue(QStringLiteral("Bestelleinheit"), command.unit);
        word = QStringLiteral(" ändern");
    }
    // The price and the harvest date are written only when the command gives them.
    if (command.price != 0)
        row.setValue(QStringLiteral("EKPreisOhne"), command.price);
    if (!command.harvest.isEmpty())
        row.setValue(QStringLiteral("DatumErnte"), command.harvest);
    row.setValue(QStringLiteral("Li_Index"), command.slot);
    row.setValue(QStringLiteral("Bearbeiter"), UserName());
    // The flag is set after the fields have been filled, so store derives the contract fields and
    // the KT, KO or OK status.
    row.setValue(QStringLiteral("Kontrakt"), true);
    row.setValue(QStringLiteral("AuftragRef"),
                 MergeOrderReference(row.text(QStringLiteral("AuftragRef")), command.reference, command.packs));
    // The change line comes from store; ContractLogLine below is written for new and changed
    // contracts alike.
    if (!store(table, before ? &*before : nullptr))
        return fail(table, command.article, table.lastError().text());
    Log(0, ContractLogLine(word, row), LOG_INFO);
    // A contract reduced below one pack and left without references is deleted.
    deleteEmpty(table, "KontraktMenge");
    return true;
}

bool SupplierOrderService::CallOffContract(const SupplierOrderCommand &command)
{
    if (command.packs == 0)
        return false;
    // A call-off is only made after the question about open orders, as for a new order.
    if (!confirmOpenOrders(command))
        return false;
    DbTable table(&database_);
    // The base contract is identified by contract number, supplier and status KO, meaning it still
    // has packs or weight left.
    if (!openRange(table, command.article,
                   QStringLiteral("(Kontrakt='true') and (KontraktNr=") + quoted(command.contract) +
                       QStringLiteral(") and (KundenNummer=") + quoted(command.supplier) +
                       QStringLiteral(") and (STATUS='KO')")))
        return fail(table, command.article, table.lastError().text());
    table.first();
    // Message 20015 is shown when no such contract exists.
    if (table.isEmpty()) {
        ShowError(20015, command.article);
        return false;
    }
    DataSetArticle contract(table);
    // The call-off may not exceed the packs left. Message 20014 shows the request next to the
    // rest, e.g. "4711;5 x 2.0 kg;3 x 2 kg".
    if (contract.number(QStringLiteral("Restmenge")) < command.packs) {
        ShowError(20014, QString::asprintf("%s;%d x %0.1f %s;%s x %s %s", qUtf8Printable(command.article),
                                           command.packs, command.weight, qUtf8Printable(command.unit),
                                           qUtf8Printable(contract.text(QStringLiteral("Restmenge"))),
                                           qUtf8Printable(contract.text(QStringLiteral("KontraktGewicht"))),
                                           qUtf8Printable(contract.text(QStringLiteral("Bestelleinheit")))));
        return false;
    }
    // The call-off starts as a copy of its contract without the contract's
    // quantities, deliveries and references.
    const QList<DbFieldDef> defs = table.fieldDefs();
    // Field definitions and values are read before insert, because insert moves the table to the
    // new empty row.
    const QVariantList values = table.values();
    if (!table.insert())
        return fail(table, command.article, table.lastError().text());
    // AutoInc fields are skipped so the copy gets its own id from the database.
    for (int i = 0; i < defs.size(); ++i)
        if (defs.at(i).type != DbFieldType::AutoInc)
            table.findField(defs.at(i).name)->setValue(values.value(i));
    // contract now wraps the inserted copy, not the base contract, because it reads the current
    // row of the table. The copy starts without quantities so that orderStep adds the command's
    // packs to 0.
    for (const char *field : {"Restmenge", "Restgewicht", "Liefermenge", "Liefergewicht", "KontraktMenge",
                              "KontraktGewicht", "KontraktGesamtGewicht", "AbrufMenge", "AbrufGewicht", "BestellMenge"})
        contract.setValue(QLatin1String(field), 0);
    // The copy becomes a plain order: not a contract, no delivery date, no delivery or invoice
    // numbers, no call-off list, no references, and not a direct delivery.
    contract.setValue(QStringLiteral("Kontrakt"), false);
    contract.setValue(QStringLiteral("Lieferscheindatum"), QVariant());
    for (const char *field : {"LieferRechNr", "LieferscheinNr", "Abrufliste", "Bestellref"})
        contract.setValue(QLatin1String(field), QString());
    contract.setValue(QStringLiteral("Direktlieferung"), false);
    // The table is still inserting, so orderStep treats the copy as an existing row: it checks the
    // supplier against the article, adds the packs and stores without a before snapshot.
    return orderStep(table, command, QStringLiteral("KontraktAbruf"));
}

bool SupplierOrderService::WarehouseCallOff(const SupplierOrderCommand &command)
{
    if (command.packs == 0)
        return false;
    DbTable table(&database_);
    // Warehouse call-offs merge into a plain order in status B of this supplier; unlike
    // PlaceOrder, a row with a contract number is not excluded.
    if (!openRange(table, command.article,
                   QStringLiteral("(STATUS='B') and (Kontrakt='false') and KundenNummer=") + quoted(command.supplier)))
        return fail(table, command.article, table.lastError().text());
    table.first();
    DataSetArticle row(table);
    std::optional<SupplierOrderSnapshot> before;
    QString oldPack;
    // The command needs no question about open orders.
    if (table.isEmpty()) {
        // Slot 0 reads the article's current supplier values, while the supplier itself comes from
        // the command.
        const ArticleSupplier article = ReadArticleSupplier(database_, articleTable_, command.article, 0);
        if (!article.found || !table.insert())
            return fail(table, command.article,
                        article.found ? table.lastError().text() : QStringLiteral("Artikel nicht gefunden"));
        row.setValue(QStringLiteral("ArtikelNummer"), command.article);
        row.setValue(QStringLiteral("Bezeichnung"), article.description);
        row.setValue(QStringLiteral("Li_BestellNr"), article.supplierArticle);
        row.setValue(QStringLiteral("Bestellgewicht"), article.weight);
        row.setValue(QStringLiteral("Bestelleinheit"), article.unit);
        row.setValue(QStringLiteral("EKPreisOhne"), article.price);
        row.setValue(QStringLiteral("DatumErnte"), article.harvest);
        row.setValue(QStringLiteral("LagerPack"), article.packText);
        // The supplier name is looked up in Adressen by the command's supplier number; without a
        // match Li_Name stays empty.
        row.setValue(QStringLiteral("KundenNummer"), command.supplier);
        row.setValue(QStringLiteral("Bestellmenge"), command.packs);
        row.setValue(QStringLiteral("Kontrakt"), false);
        DbQuery name(&database_);
        name.setSql(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(Q(QStringLiteral("Name")), Q(QStringLiteral("Adressen")), Q(QStringLiteral("KundenNummer"))));
        name.setParams({command.supplier});
        if (name.open() && !name.isEmpty())
            row.setValue(QStringLiteral("Li_Name"), name.values().value(0).toString());
        // An empty supplier number still creates the row, with warning 2505.
        if (command.supplier.isEmpty())
            ShowWarning(2505, command.article);
    } else {
        // A row locked by another user is not changed.
        if (table.recordLockState() == DbLockState::LockedByOther || !table.edit())
            return fail(table, command.article, table.lastError().text());
        before = SupplierOrderSnapshot::Of(row);
        oldPack = row.text(QStringLiteral("LagerPack"));
        row.setValue(QStringLiteral("Bestellmenge"), int(row.number(QStringLiteral("Bestellmenge"))) + command.packs);
        // On an existing row, weight, unit and price are replaced by the command's values as they
        // are; only the harvest date is kept when none is given.
        row.setValue(QStringLiteral("Bestellgewicht"), command.weight);
        row.setValue(QStringLiteral("Bestelleinheit"), command.unit);
        row.setValue(QStringLiteral("EKPreisOhne"), command.price);
        if (!command.harvest.isEmpty())
            row.setValue(QStringLiteral("DatumErnte"), command.harvest);
    }
    // The pack text decides unit and weight per pack while the row is open.
    const QString pack = command.packText.isEmpty() ? row.text(QStringLiteral("LagerPack")) : command.packText;
    // The pack text is applied to new rows and to existing rows whose text changed. Its unit and
    // weight then replace those set above. A status other than B or R keeps the old text and gives
    // warning 20033, while the rest of the command is still stored.
    if (!pack.isEmpty() && (!before || pack != oldPack) && ApplyPackText(row, pack, oldPack, settings_.pieceUnits) != 0)
        ShowWarning(20033, command.article);
    // The call-off list carries no slot, so Li_Index is not written here.
    row.setValue(QStringLiteral("Bearbeiter"), UserName());
    if (row.text(QStringLiteral("Li_BestellNr")).isEmpty())
        row.setValue(QStringLiteral("Li_BestellNr"), command.article);
    row.setValue(QStringLiteral("AuftragRef"),
                 MergeOrderReference(row.text(QStringLiteral("AuftragRef")), command.reference, command.packs));
    // The change line comes from store only; no action line is logged for warehouse call-offs.
    if (!store(table, before ? &*before : nullptr))
        return fail(table, command.article, table.lastError().text());
    // A call-off reduced below one pack and left without references is deleted.
    deleteEmpty(table, "Bestellmenge");
    return true;
}

bool SupplierOrderService::bookContractDeliveries(const QString &contract, const QString &article)
{
    // Sums what was delivered on all call-offs (Kontrakt false) of this contract and article.
    DbQuery sum(&database_);
    // The parameters are bound before RunQuery sets the text; their order follows the
    // placeholders, contract number, flag, article.
    sum.setParams({contract, false, article});
    if (RunQuery(&sum,
                 QStringLiteral("SELECT SUM(%1), SUM(%2) FROM %3 WHERE (%4=?) and (%5=?) AND (%6=?)")
                     .arg(Q(QStringLiteral("LieferMenge")), Q(QStringLiteral("LieferGewicht")), Q(table_),
                          Q(QStringLiteral("KontraktNr")), Q(QStringLiteral("Kontrakt")),
                          Q(QStringLiteral("ArtikelNummer"))),
                 QString(), table_, true, QStringLiteral("LagerZugang2.SQL")) < 0)
        return false;
    // These sums replace the contract's delivered values rather than being added, so booking the
    // same receipt twice cannot count it twice. Example: call-offs with 3 and 4 delivered packs
    // give the contract Liefermenge 7.
    const int packs = sum.values().value(0).toInt();
    const double weight = Number(sum.values().value(1));
    // The base contract is the contract row with the lowest DatasetID for this number and article.
    DbQuery find(&database_);
    find.setParams({contract, true, article});
    if (RunQuery(&find,
                 QStringLiteral("SELECT %1 FROM %2 WHERE (%3=?) and (%4=?) AND (%5=?) ORDER BY %1")
                     .arg(Q(QStringLiteral("DatasetID")), Q(table_), Q(QStringLiteral("KontraktNr")),
                          Q(QStringLiteral("Kontrakt")), Q(QStringLiteral("ArtikelNummer"))),
                 QString(), table_, true, QStringLiteral("LagerZugang3.SQL")) < 0)
        return false;
    // A missing base contract gives only a warning and answers true, so the receipt itself is
    // still committed.
    if (find.isEmpty()) {
        ShowWarning(0, QStringLiteral("Basiskontrakt:") + contract +
                           QStringLiteral("  nicht gefunden;Restmenge wird nicht angepasst"));
        return true;
    }
    SupplierOrderSnapshot before;
    SupplierOrderSnapshot after;
    // The contract row is read, changed and written in one step by its DatasetID; the snapshots
    // are taken inside the callback from the values actually written.
    const EDatabaseError error = UpdateRowAtomically(database_, table_, {QStringLiteral("DatasetID")},
                                                     {find.values().value(0)}, [&](DbRecordValues &values) {
                                                         RowArticle row(values);
                                                         before = SupplierOrderSnapshot::Of(row);
                                                         row.setValue(QStringLiteral("LieferMenge"), packs);
                                                         row.setValue(QStringLiteral("LieferGewicht"), weight);
                                                         // Recomputing the derived fields moves Restmenge,
                                                         // Restgewicht and the status along with the new
                                                         // deliveries, e.g. from KO to OK once nothing is
                                                         // left.
                                                         ApplySupplierOrderDerived(row);
                                                         after = SupplierOrderSnapshot::Of(row);
                                                         return true;
                                                     });
    if (error)
        return false;
    const QString line = SupplierOrderChangeLine(before, after);
    if (!line.isEmpty())
        Log(0, line, LOG_INFO);
    // The article's contract rest is updated last, from the contract rests just written.
    return UpdateArticleContractRest(article);
}

QString SupplierOrderService::receive(const SupplierReceiptCommand &given, bool callOffs)
{
    SupplierReceiptCommand command = given;
    // A call-off receipt books the amount of the packs, so -3 is taken as 3.
    if (callOffs)
        command.packs = std::abs(command.packs);
    const QString reference = command.reference.trimmed();
    // An order receipt with negative packs, or any receipt without a reference, books nothing and
    // answers "false".
    if (command.packs < 0 || reference.isEmpty())
        return QStringLiteral("false");
    DbQuery query(&database_);
    QString sql;
    QVariantList params;
    // Call-offs must match the reference exactly, and rows in status B are included as well as R.
    if (callOffs) {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3='R' OR %3='B') AND %4=? AND %5=? ORDER BY %1")
                  .arg(Q(QStringLiteral("DatasetID")), Q(table_), Q(QStringLiteral("Status")),
                       Q(QStringLiteral("ArtikelNummer")), Q(QStringLiteral("Bestellref")));
        params = {command.article, reference};
    } else {
        // Orders in status R match the reference as an uppercased prefix, and optionally the
        // contract number and a valid slot.
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3='R') AND %4=? AND (UPPER(%5) LIKE ?)")
                  .arg(Q(QStringLiteral("DatasetID")), Q(table_), Q(QStringLiteral("Status")),
                       Q(QStringLiteral("ArtikelNummer")), Q(QStringLiteral("Bestellref")));
        params = {command.article, LikePrefix(reference.toUpper())};
        if (!command.contract.isEmpty()) {
            sql += QStringLiteral(" AND %1=?").arg(Q(QStringLiteral("KontraktNr")));
            params << command.contract;
        }
        if (command.slot >= 1 && command.slot <= kSupplierSlots) {
            sql += QStringLiteral(" AND %1=?").arg(Q(QStringLiteral("Li_Index")));
            params << command.slot;
        }
        sql += QStringLiteral(" ORDER BY %1").arg(Q(QStringLiteral("DatasetID")));
    }
    query.setParams(params);
    if (RunQuery(&query, sql, QString(), table_, true,
                 callOffs ? QStringLiteral("LagerAbrufZugang.SQL") : QStringLiteral("LagerZugang1.SQL")) < 0)
        return QStringLiteral("false");
    // The ids are collected first and then located one by one in a separate table range, so the
    // rows are booked in DatasetID order.
    QVariantList ids;
    for (query.first(); !query.eof(); query.next())
        ids << query.values().value(0);
    Trace(callOffs ? QStringLiteral("Lagerlieferschein Zugang->") + command.article
                   : QStringLiteral("Lagerlieferschein Zugang-> BestRef:") + reference +
                         QStringLiteral("  ArtikelNr:") + command.article,
          table_, TRACE_INFO);

    // The answer stays "false" unless at least one row is committed.
    QString answer = QStringLiteral("false");
    int left = command.packs;
    // A date counts as given only when it holds something other than blanks, dots and hyphens, so
    // an empty date mask such as " .  ." leaves Lieferscheindatum alone.
    const bool hasDate = command.date.contains(QRegularExpression(QStringLiteral("[^\\s.\\-]")));
    DbTable table(&database_);
    // The range holds all rows of the article; locate then finds each collected id in it.
    if (!openRange(table, command.article, QStringLiteral("DatasetID>0")))
        return answer;
    for (int i = 0; i < ids.size(); ++i) {
        if (!table.locate({QStringLiteral("DatasetID")}, {ids.at(i)}))
            continue;
        // A row locked by another user is logged and skipped; its packs stay in left for the rows
        // after it.
        if (table.recordLockState() == DbLockState::LockedByOther) {
            Log(0,
                QStringLiteral("Lagerzugang: Datensatz gesperrt, nicht gebucht: ") + table_ + QLatin1Char(' ') +
                    ids.at(i).toString(),
                LOG_WARNING);
            continue;
        }
        DataSetArticle row(table);
        // Packs go to the rows in order up to what each still lacks; the last
        // row takes the rest (a delivery above the order).
        const int rest =
            std::max(int(row.number(QStringLiteral("Bestellmenge")) - row.number(QStringLiteral("Liefermenge"))), 0);
        // Example: rows lacking 4 and 6 packs with 8 delivered give 4 and then 4 to the last row;
        // with 12 delivered the last row takes 8, above its order.
        const bool last = i == ids.size() - 1;
        const int packs = last ? left : std::min(left, rest);
        // A full row before the last is skipped while packs remain. When the receipt has 0 packs,
        // the first row found is still booked, so its delivery note number and date are written.
        if (packs == 0 && left > 0)
            continue;
        // Each row is booked in its own transaction, so a failure undoes only that row and earlier
        // rows stay booked.
        DbTransaction transaction(database_);
        QString error;
        if (!table.edit()) {
            error = table.lastError().text();
        } else {
            const SupplierOrderSnapshot before = SupplierOrderSnapshot::Of(row);
            // The factor scales the delivered weight to the unit of the order. Example: 3 packs of
            // 0.5 on a row in a gram unit add 3 × 0.5 × 1000 = 1500.
            const double factor = GramFactor(row.text(QStringLiteral("Bestelleinheit")));
            row.setValue(QStringLiteral("Liefermenge"), int(row.number(QStringLiteral("Liefermenge"))) + packs);
            // A call-off receipt adds the given weight as a total; an order receipt adds weight
            // per pack times the packs booked on this row.
            row.setValue(QStringLiteral("Liefergewicht"),
                         row.number(QStringLiteral("Liefergewicht")) +
                             factor * (callOffs ? command.weight : packs * command.weight));
            // An empty delivery note number keeps the one already stored.
            if (!command.deliveryNote.isEmpty())
                row.setValue(QStringLiteral("LieferscheinNr"), command.deliveryNote);
            if (hasDate)
                SetFieldFromText(table.findField(QStringLiteral("Lieferscheindatum")), command.date);
            // Call-offs never pass their deliveries on to a contract; orders do when they carry a
            // contract number.
            const QString contract = callOffs ? QString() : row.text(QStringLiteral("KontraktNr")).trimmed();
            const QString supplier = row.text(QStringLiteral("KundenNummer"));
            // store logs the change line before commit, so a rolled-back row may still have been
            // logged.
            if (!store(table, &before))
                error = table.lastError().text();
            else if (!contract.isEmpty() && !bookContractDeliveries(contract, command.article))
                error = QStringLiteral("Kontrakt ") + contract + QStringLiteral(" nicht aktualisiert");
            // The answer names the supplier of the last row committed, e.g. "true,70010".
            if (error.isEmpty() && transaction.commit())
                answer = QStringLiteral("true,") + supplier;
            else if (error.isEmpty())
                error = transaction.error().text();
        }
        if (!error.isEmpty()) {
            if (table.isEditing())
                table.cancel();
            // A failed row is cancelled and rolled back, reported, and its packs are left for the
            // following rows.
            transaction.rollback();
            ShowError(0, command.article +
                             (callOffs ? QStringLiteral(";Fehler bei der LagerAbrufbuchung;Datei:Lagerabruf;Artikel "
                                                        "wird nicht gebucht; ;")
                                       : QStringLiteral(";Fehler bei der Zugangsbuchung im LagerLieferschein;Artikel "
                                                        "wird nicht gebucht; ;")) +
                             error);
            continue;
        }
        // Only committed packs count; booking ends once nothing is left to distribute.
        left -= packs;
        if (left <= 0)
            break;
    }
    return answer;
}

QString SupplierOrderService::ReceiveOrders(const SupplierReceiptCommand &command)
{
    return receive(command, false);
}

QString SupplierOrderService::ReceiveCallOffs(const SupplierReceiptCommand &command)
{
    return receive(command, true);
}

double SupplierOrderService::OpenContractWeight(const QString &article, const QString &supplier) const
{
    // Sums the rests of contracts past preparation: status KT is left out, while a row without
    // status is kept.
    QString sql = QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3=? AND (%4 IS NULL OR %4<>'KT')")
                      .arg(Q(QStringLiteral("Restgewicht")), Q(table_), Q(QStringLiteral("Kontrakt")),
                           Q(QStringLiteral("Status")));
    // The contract flag is always bound first; an empty article or supplier drops that filter, so
    // both empty give the total of all contracts.
    QVariantList params{true};
    if (!article.isEmpty()) {
        sql += QStringLiteral(" AND %1=?").arg(Q(QStringLiteral("ArtikelNummer")));
        params << article;
    }
    if (!supplier.isEmpty()) {
        sql += QStringLiteral(" AND %1=?").arg(Q(QStringLiteral("KundenNummer")));
        params << supplier;
    }
    DbQuery query(&database_);
    query.setSql(sql);
    query.setParams(params);
    // A failed query or no row gives 0.
    return query.open() && !query.isEmpty() ? Number(query.values().value(0)) : 0;
}

bool SupplierOrderService::UpdateArticleContractRest(const QString &article)
{
    // All of the article's contracts count, whatever their supplier.
    double rest = OpenContractWeight(article, QString());
    // The unit of the article's contracts (the first one not in preparation,
    // else any).
    DbQuery unitQuery(&database_);
    // Contracts not in preparation come first, then by DatasetID, so the unit of the oldest
    // running contract is used when one exists.
    unitQuery.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4=? ORDER BY CASE WHEN %5='KT' THEN 1 ELSE 0 "
                                    "END, %6")
                         .arg(Q(QStringLiteral("Bestelleinheit")), Q(table_), Q(QStringLiteral("ArtikelNummer")),
                              Q(QStringLiteral("Kontrakt")), Q(QStringLiteral("Status")),
                              Q(QStringLiteral("DatasetID"))));
    unitQuery.setParams({article, true});
    QString unit = unitQuery.open() && !unitQuery.isEmpty() ? unitQuery.values().value(0).toString() : QString();
    // Example: a rest of 2500 in a gram booking unit is stored as 2.5 kg.
    if (IsGramBookingUnit(unit)) {
        rest *= 0.001;
        unit = QStringLiteral("kg");
    }
    const EDatabaseError error = UpdateRowAtomically(
        database_, articleTable_, {QStringLiteral("Artikelnummer")}, {article}, [&](DbRecordValues &values) {
            RowArticle row(values);
            // When the rest is unchanged within 0.0000005 and the unit is the same, the callback
            // cancels the write.
            if (std::abs(row.number(QStringLiteral("KontraktRest")) - rest) < 0.0000005 &&
                row.text(QStringLiteral("KontraktEinheit")) == unit)
                return false;
            row.setValue(QStringLiteral("KontraktRest"), rest);
            row.setValue(QStringLiteral("KontraktEinheit"), unit);
            return true;
        });
    // A cancelled write counts as success, so an unchanged rest answers true.
    return !error || error.code() == DBERR_CANCELLED;
}

bool SupplierOrderService::UpdateCallOffLists()
{
    DbQuery rows(&database_);
    // Selects the call-offs, meaning non-contract rows with a contract number and a non-empty
    // call-off list.
    rows.setSql(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5=? AND %2 > '' AND %6 > '' ORDER BY %1")
                    .arg(Q(QStringLiteral("DatasetID")), Q(QStringLiteral("KontraktNr")),
                         Q(QStringLiteral("ArtikelNummer")), Q(table_), Q(QStringLiteral("Kontrakt")),
                         Q(QStringLiteral("Abrufliste"))));
    // The rows are copied out before the loop, so later writes to the same table do not disturb
    // the iteration.
    rows.setParams({false});
    if (!rows.open())
        return false;
    QList<QVariantList> callOffs;
    for (rows.first(); !rows.eof(); rows.next())
        callOffs << rows.values();
    const QString caption = QStringLiteral("Abrufliste aktualisieren:") + table_;
    const QString info =
        QStringLiteral("Es werden ") + QString::number(callOffs.size()) + QStringLiteral(" Datensätze bearbeitet");
    // Without a window the work is only logged and cannot be cancelled.
    const bool window = CanShowProgress();
    if (window)
        ShowProgress(caption, int(callOffs.size()), QStringLiteral("Datensätze"), 0, QString(), 0, info);
    else
        Log(0, caption + QStringLiteral(" ") + info, LOG_INFO);
    bool complete = true;
    for (int i = 0; i < callOffs.size(); ++i) {
        // Cancelling in the progress window stops the loop and makes the result false; rows
        // already merged stay merged.
        if (window && !UpdateProgress(i + 1)) {
            complete = false;
            break;
        }
        const QVariant id = callOffs.at(i).value(0);
        const QString contract = callOffs.at(i).value(1).toString();
        const QString article = callOffs.at(i).value(2).toString();
        DbTable contracts(&database_);
        contracts.setTableName(table_);
        // The base contract is looked up with a filtered table for each call-off.
        if (!contracts.setFilter(QStringLiteral("(Kontrakt='true') and (KontraktNr=") + quoted(contract) +
                                 QStringLiteral(") and (ArtikelNummer=") + quoted(article) + QLatin1Char(')')) ||
            !contracts.setFiltered(true) || !contracts.open()) {
            ShowError(0, caption + QLatin1Char(';') + contracts.lastError().text());
            continue;
        }
        contracts.first();
        // Only a single matching contract takes the list; no match or several matches leave the
        // call-off as it is.
        if (contracts.isEmpty() || contracts.recordCount() != 1)
            continue;
        // Clearing the call-off's list and merging it into the contract share one transaction, so
        // the two writes are committed together or not at all.
        DbTransaction transaction(database_);
        QString list;
        // The call-off's list is read and cleared in the same row update; list keeps the text that
        // was taken.
        const EDatabaseError taken = UpdateRowAtomically(
            database_, table_, {QStringLiteral("DatasetID")}, {id}, [&list](DbRecordValues &values) {
                list = values.value(QStringLiteral("Abrufliste")).toString();
                return values.setValue(QStringLiteral("Abrufliste"), QString());
            });
        const QVariant contractId = contracts.findField(QStringLiteral("DatasetID"))->value();
        // The merge runs only when taking the list succeeded; otherwise that error is reported.
        const EDatabaseError merged =
            taken
                ? taken
                : UpdateRowAtomically(
                      database_, table_, {QStringLiteral("DatasetID")}, {contractId}, [&list](DbRecordValues &values) {
                          // Lines already on the contract are not added again, and the result is
                          // joined with '\r'.
                          QStringList lines = MemoLines(values.value(QStringLiteral("Abrufliste")).toString());
                          for (const QString &line : MemoLines(list))
                              if (!lines.contains(line))
                                  lines << line;
                          return values.setValue(QStringLiteral("Abrufliste"), lines.join(QLatin1Char('\r')));
                      });
        // A failure is reported and the loop goes on with the next call-off.
        if (merged || !transaction.commit())
            ShowError(0, caption + QLatin1Char(';') + (merged ? merged.text() : transaction.error().text()));
    }
    if (window)
        CloseProgress();
    // Failures of single rows do not change the result; only a cancel makes it false.
    return complete;
}

QList<qint64> SupplierOrderService::SearchReference(const QString &reference)
{
    // The reference is matched anywhere in the text: LikeLiteral escapes the reference, then '%'
    // goes on both sides.
    const QString pattern = QLatin1Char('%') + LikeLiteral(reference.trimmed().toUpper()) + QLatin1Char('%');
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE (UPPER(%3) LIKE ?)")
                      .arg(Q(QStringLiteral("DatasetID")), Q(table_), Q(QStringLiteral("Bestellref")));
    QVariantList params{pattern};
    // Abrufliste is searched only when the table has that field.
    const std::optional<DbTableDef> def = database_.tableDef(table_);
    if (def && def->fieldIndex(QStringLiteral("Abrufliste")) >= 0) {
        sql += QStringLiteral(" OR (UPPER(%1) LIKE ?)").arg(Q(QStringLiteral("Abrufliste")));
        params << pattern;
    }
    sql += QStringLiteral(" ORDER BY %1").arg(Q(QStringLiteral("DatasetID")));
    DbQuery query(&database_);
    query.setSql(sql);
    query.setParams(params);
    QList<qint64> ids;
    if (query.open())
        for (query.first(); !query.eof(); query.next())
            ids << query.values().value(0).toLongLong();
    return ids;
}

void UpdateContractRests(DbDatabase &database, const QString &table, const QString &articleTable)
{
    DbQuery articles(&database);
    // Every article that has a contract row gets its rest recomputed, one after another.
    articles.setSql(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                        .arg(Q(QStringLiteral("ArtikelNummer")), Q(table), Q(QStringLiteral("Kontrakt"))));
    articles.setParams({true});
    if (!articles.open())
        return;
    QStringList numbers;
    for (articles.first(); !articles.eof(); articles.next())
        numbers << articles.values().value(0).toString();
    // The settings come from the program INI.
    SupplierOrderService service(database, table, articleTable, LagerSettings::Read());
    for (const QString &number : numbers)
        service.UpdateArticleContractRest(number);
}

// ---- the handler

TKalvo_SupplierOrderHandler::TKalvo_SupplierOrderHandler(const QString &table, DbDatabase *database,
                                                         tZeb_MemIniFile *settings)
    : table_(table), database_(database), settings_(settings)
{
    // The handler registers under its table name, so one instance serves the commands addressed to
    // that table.
    RegisterHandler(table_);
}

// Unregisters this instance so no command reaches it after destruction.
TKalvo_SupplierOrderHandler::~TKalvo_SupplierOrderHandler()
{
    ::UnregisterHandler(this);
}

DbDatabase *TKalvo_SupplierOrderHandler::database() const
{
    // A database given to the constructor takes precedence over the data module's.
    if (database_)
        return database_;
    // The data module's database is used only while it is open; otherwise there is none and
    // commands answer FALSE.
    TDBM *module = DBM();
    return module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
}

QList<qint64> TKalvo_SupplierOrderHandler::SearchReference(const QString &reference)
{
    // The reference is kept even when there is no database, so a following GETBESTELLREF returns
    // it.
    lastReference_ = reference;
    DbDatabase *db = database();
    if (!db)
        return {};
    // The article table name comes from LagerFileName and the settings from the handler's INI.
    SupplierOrderService service(*db, table_, LagerFileName(), LagerSettings::Read(settings_));
    return service.SearchReference(reference);
}

bool TKalvo_SupplierOrderHandler::Execute(const QString &command, const QString &parameters, QString &result)
{
    // A handler of the LagerAbruf table accepts LAGERABRUF; every other table accepts the order,
    // contract and call-off commands instead.
    const bool callOffList = table_.compare(QLatin1String("LagerAbruf"), Qt::CaseInsensitive) == 0;
    // GETBESTELLREF is answered without a database.
    if (Is(command, "GETBESTELLREF")) {
        result = lastReference_;
        return true;
    }
    // UPDATEABRUFLISTE with the parameter ON or OFF is not taken here, so Execute answers false
    // for it.
    const bool known = Is(command, "LAGERZUGANG") || Is(command, "LAGERRUECKSTAND") ||
                       (callOffList ? Is(command, "LAGERABRUF")
                                    : Is(command, "BUCHELAGERLEFERSCHEIN") || Is(command, "LAGERLEFERSCHEINABRUF") ||
                                          Is(command, "LAGERLEFERSCHEINKONTRAKT") ||
                                          (Is(command, "UPDATEABRUFLISTE") && !Is(parameters.trimmed(), "ON") &&
                                           !Is(parameters.trimmed(), "OFF")));
    // A command outside the accepted set leaves result untouched and answers false.
    if (!known)
        return false;
    DbDatabase *db = database();
    // An accepted command without a database is answered "FALSE" but still counts as handled.
    if (!db) {
        result = QStringLiteral("FALSE");
        return true;
    }
    SupplierOrderService service(*db, table_, LagerFileName(), LagerSettings::Read(settings_));
    // Gives the TRUE/FALSE answer for the commands that return a plain flag.
    auto answer = [&result](bool done) { result = done ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    // On the call-off table the receipt books call-offs; on other tables it books orders. The
    // result is "false" or "true,supplier".
    if (Is(command, "LAGERZUGANG")) {
        const SupplierReceiptCommand receipt = SupplierReceiptCommand::Parse(parameters);
        result = callOffList ? service.ReceiveCallOffs(receipt) : service.ReceiveOrders(receipt);
    } else if (Is(command, "LAGERRUECKSTAND")) {
        // The first parameter is the supplier and the second the article, and either may be empty.
        // The weight is answered with three decimals.
        const double weight = service.OpenContractWeight(Field(parameters, 2), Field(parameters, 1));
        result = QString::number(weight, 'f', 3);
        Log(0, QStringLiteral("Offenes Kontraktgewicht: ") + result, LOG_INFO);
    } else if (Is(command, "UPDATEABRUFLISTE")) {
        answer(service.UpdateCallOffLists());
    } else {
        // All four order commands share the 11-position parameter layout.
        const SupplierOrderCommand order = SupplierOrderCommand::Parse(parameters);
        bool done = false;
        // The last branch is reached only by LAGERABRUF on the call-off table, because every other
        // accepted command is handled above.
        if (Is(command, "BUCHELAGERLEFERSCHEIN"))
            done = service.PlaceOrder(order);
        else if (Is(command, "LAGERLEFERSCHEINKONTRAKT"))
            done = service.EnterContract(order);
        else if (Is(command, "LAGERLEFERSCHEINABRUF"))
            done = service.CallOffContract(order);
        else
            done = service.WarehouseCallOff(order);
        answer(done);
    }
    // Every accepted command answers true; the outcome is in result.
    return true;
}

// One text lists the commands and their parameters, separated by '|'; the page number is not used.
QString TKalvo_SupplierOrderHandler::Help(int) const
{
    return QStringLiteral("BUCHELAGERLEFERSCHEIN Artikel;Lieferant;AuftragRef;Packs;Gewicht;Einheit;EK;Ernte;;Index|"
                          "LAGERLEFERSCHEINABRUF ...;KontraktNr|LAGERLEFERSCHEINKONTRAKT ...|LAGERABRUF "
                          "Artikel;Lieferant;AuftragRef;Packs;Gewicht;Einheit;EK;Ernte;LagerPack|"
                          "LAGERZUGANG Artikel;LieferscheinNr;Datum;BestellRef;Packs;Gewicht;KontraktNr;Index|"
                          "LAGERRUECKSTAND [Lieferant[;Artikel]]|GETBESTELLREF|UPDATEABRUFLISTE");
}
