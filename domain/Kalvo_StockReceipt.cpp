/*
 * Keeps the lines of one stock receipt as encoded texts in lines_, builds them from the clerk's
 * input or from the rows of an own order, and books each unbooked line by sending a LAGERZUGANG
 * command to the handler. Each line is stored as a ReceiptLine::Encode text and decoded whenever a
 * field is needed, so the booked mark lives only in that text. AddLine is the path by which input
 * becomes a line, and ChangeLine and TakeOverOrder both go through it, so its checks and its gram
 * conversion apply to their lines too. Book writes each sent line back with the mark taken from
 * the answer, and NewDeliveryNote and MayClose ask before unbooked lines are dropped.
 */
#include "domain/Kalvo_StockReceipt.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_SqlLike.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTypes.h"
#include "domain/Kalvo_Units.h"

namespace {

const QString kLager = QStringLiteral("Lager");
const char *const kDefaultTakeOver = "SELECT * FROM \"LAGERLIEFERSCHEIN\" WHERE (UPPER(\"BESTELLREF\") LIKE #)";

double Number(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

// Gives the n-th word of a ';'-separated answer, counting from 1, trimmed. A word past the end
// gives an empty text, e.g. Word("TRUE;FALSE", 3) is empty, and TextToBool then falls back to its
// default.
QString Word(const QString &answer, int n)
{
    return answer.section(QLatin1Char(';'), n - 1, n - 1).trimmed();
}

// The value of a field of a result row by name (any case), invalid when the
// row lacks it.
QVariant ValueOf(const DbQuery &query, const QString &field)
{
    // The first matching column wins. The position in fieldDefs is used as the position in values,
    // so both must describe the same open row.
    const QList<DbFieldDef> defs = query.fieldDefs();
    for (int i = 0; i < defs.size(); ++i)
        if (defs.at(i).name.compare(field, Qt::CaseInsensitive) == 0)
            return query.values().value(i);
    return QVariant();
}

} // namespace

// Fields are written in the order Decode reads them, price with two decimals and weight with
// three, so a weight of 0.2504 kg comes back as 0.250. The booked mark is written as 1 or 0.
QString ReceiptLine::Encode() const
{
    return QString::asprintf("%d|%1s|%d|%0.2f|%0.3f|%1s|%1s|%1s", booked ? 1 : 0, qUtf8Printable(article), packs, price,
                             weight, qUtf8Printable(unit), qUtf8Printable(slot), qUtf8Printable(remark));
}

ReceiptLine ReceiptLine::Decode(const QString &text)
{
    // A text with too few fields decodes the missing ones from empty texts, so they take the
    // defaults below: packs and weight 0, price -1, not booked.
    const QStringList f = text.split(QLatin1Char('|'));
    auto at = [&f](int i) { return f.value(i).trimmed(); };
    ReceiptLine line;
    // Only an exact 1 marks the line as booked; any other text, or one that cannot be read, leaves
    // it unbooked.
    line.booked = TextToInt(at(0), 0) == 1;
    line.article = at(1);
    line.packs = TextToInt(at(2), 0);
    line.price = TextToDecimal(at(3), -1);
    line.weight = TextToDecimal(at(4), 0);
    line.unit = at(5);
    line.slot = at(6);
    line.remark = at(7);
    return line;
}

ReceiptSettings ReceiptSettings::Read(tZeb_MemIniFile *ini)
{
    // With no INI passed and no program INI, the struct's defaults are kept and only the take-over
    // statement is set.
    tZeb_MemIniFile *source = ini ? ini : MainIniFile();
    ReceiptSettings s;
    // This is set before the null check so the take-over has a statement even without any INI; an
    // INI entry, when present, replaces it.
    s.takeOverStatement = QString::fromUtf8(kDefaultTakeOver);
    if (!source)
        return s;
    s.clearPacks = source->ReadBool(kLager, QStringLiteral("ZugangMengeLöschen"), true);
    s.clearRemark = source->ReadBool(kLager, QStringLiteral("ZugangBemerkungLöschen"), false);
    s.clearDeliveryNote = source->ReadBool(kLager, QStringLiteral("ZugangLieferscheinLöschen"), false);
    s.takeOverStatement = source->ReadString(kLager, QStringLiteral("ZugangFilter"), s.takeOverStatement);
    return s;
}

QString ReceiptSummary::Text() const
{
    // sent is the total for both counts, so a line whose answer updated only the stock shows in
    // the second figure but not in the first.
    return QString::asprintf("Zugangsbuchung abgeschlossen; ;%d von %d Lieferscheinen aktualisiert;%d von %d "
                             "Lagerartikeln (Bestände) aktualisiert",
                             deliveryNotes, sent, stock, sent);
}

StockReceipt::StockReceipt(const ReceiptSettings &settings, const QString &handler)
    : settings_(settings), handler_(handler)
{
}

QString StockReceipt::AddLine()
{
    // When a warning is returned nothing changes: neither the list nor the input is touched.
    if (input.article.trimmed().isEmpty())
        return QStringLiteral("ArtikelNr ist nicht gesetzt");
    // Only zero is refused; a negative number of packs passes as a line.
    if (input.packs == 0)
        return QStringLiteral("Zugangsmenge ist =0");
    ReceiptLine line = input;
    line.article = line.article.trimmed();
    line.booked = false;
    // Example: a weight of 250 in unit g is stored as 0.25 in kg, and SelectLine with gramInput
    // turns it back into 250.
    if (IsGramUnit(line.unit)) {
        line.unit = QStringLiteral("kg");
        line.weight /= 1000;
    }
    lines_ << line.Encode();
    if (settings_.clearPacks)
        input.packs = 0;
    // The slot is cleared after every add whatever the settings say, so the next manual line never
    // inherits a supplier slot.
    input.slot.clear();
    if (settings_.clearRemark)
        input.remark.clear();
    return QString();
}

QString StockReceipt::ChangeLine(int index)
{
    // An index out of range changes nothing and gives no warning.
    if (index < 0 || index >= lines_.size())
        return QString();
    // The old text is taken out first so that AddLine appends the replacement, which means a
    // changed line moves to the end of the list. On a warning the old text goes back to its place
    // and the list is as before.
    const QString old = lines_.takeAt(index);
    const QString warning = AddLine();
    if (!warning.isEmpty())
        lines_.insert(index, old);
    return warning;
}

void StockReceipt::RemoveLine(int index)
{
    if (index >= 0 && index < lines_.size())
        lines_.removeAt(index);
}

void StockReceipt::SelectLine(int index, bool gramInput)
{
    if (index < 0 || index >= lines_.size())
        return;
    // The booked mark is decoded as well, but AddLine resets it, so changing a booked line makes
    // it unbooked again.
    input = ReceiptLine::Decode(lines_.at(index));
    if (gramInput)
        input.weight *= 1000;
}

int StockReceipt::UnbookedCount() const
{
    int count = 0;
    for (const QString &text : lines_)
        count += ReceiptLine::Decode(text).booked ? 0 : 1;
    return count;
}

int StockReceipt::TakeOverOrder(DbDatabase &database, const QString &articleTable, const QString &priceField)
{
    // Every "#" of the statement stands for the reference, bound as a prefix
    // pattern: what the clerk typed is matched as it stands.
    QString sql = settings_.takeOverStatement;
    // Example: the default statement has one mark, so one parameter is bound.
    const int marks = int(sql.count(QLatin1Char('#')));
    // An empty reference, or a statement without any mark, takes nothing and answers 0 without
    // touching the database.
    if (ownReference.trimmed().isEmpty() || marks == 0)
        return 0;
    sql.replace(QLatin1Char('#'), QLatin1Char('?'));
    DbQuery rows(&database);
    rows.setSql(sql);
    // Each placeholder gets the same value: LikePrefix of the trimmed, uppercased reference. The
    // default statement compares this value with UPPER of BESTELLREF.
    rows.setParams(QVariantList(marks, LikePrefix(ownReference.trimmed().toUpper())));
    if (!rows.open()) {
        ShowError(0, QStringLiteral("Übernehmen;") + rows.lastError().text());
        return -1;
    }
    DbQuery price(&database);
    // The price statement is prepared once and reopened with the article number of each row.
    price.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                     .arg(QuoteSqlIdentifier(priceField), QuoteSqlIdentifier(articleTable),
                          QuoteSqlIdentifier(QStringLiteral("Artikelnummer"))));
    int taken = 0;
    // Each row is built in input and added through AddLine, which also clears parts of input. The
    // clerk's input is therefore saved here and restored after the loop.
    const ReceiptLine kept = input;
    for (rows.first(); !rows.eof(); rows.next()) {
        input = ReceiptLine();
        input.article = ValueOf(rows, QStringLiteral("ArtikelNummer")).toString();
        price.setParams({input.article});
        // -1 marks the price as unknown when the query fails or the article has no row.
        input.price = price.open() && !price.isEmpty() ? Number(price.values().value(0)) : -1;
        input.packs = ValueOf(rows, QStringLiteral("Bestellmenge")).toInt();
        input.remark = ValueOf(rows, QStringLiteral("Bemerkung")).toString();
        input.unit = ValueOf(rows, QStringLiteral("Bestelleinheit")).toString();
        input.weight = Number(ValueOf(rows, QStringLiteral("Bestellgewicht")));
        const QString slot = ValueOf(rows, QStringLiteral("Li_Index")).toString();
        const bool delivered = ValueOf(rows, QStringLiteral("Status")).toString().trimmed() == QLatin1String("OK");
        // Rows that AddLine refuses (an empty article number or zero ordered packs) are skipped
        // and not counted.
        if (!AddLine().isEmpty())
            continue;
        ++taken;
        // The appended line is decoded and rewritten because AddLine always stores it unbooked and
        // with the empty slot of the fresh input. A row whose Status is OK stays marked, so Book
        // does not send it again.
        ReceiptLine line = ReceiptLine::Decode(lines_.last());
        line.booked = delivered;
        line.slot = slot;
        lines_.last() = line.Encode();
    }
    input = kept;
    return taken;
}

QString StockReceipt::CommandText(const ReceiptLine &line) const
{
    // Without a delivery note number, today's date in the form yyyyMMdd is sent as the note.
    const QString note =
        deliveryNote.trimmed().isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : deliveryNote;
    // The date is written with dots; an invalid date gives an empty text.
    const QString day = date.toString(QStringLiteral("dd.MM.yyyy")).replace(QLatin1Char('-'), QLatin1Char('.'));
    // The fields go in the order the receiving LAGERZUGANG reads them. Numbers pass through
    // QString::number, so an unknown price is sent as -1.
    return QString::asprintf("%1s ;%1s ;%1s ;%1s ;%1s ;%1s ; %1s ;%1s ;%1s; %1s", qUtf8Printable(line.article),
                             qUtf8Printable(QString::number(line.packs)), qUtf8Printable(QString::number(line.price)),
                             qUtf8Printable(QString::number(line.weight)), qUtf8Printable(line.unit),
                             qUtf8Printable(line.slot), qUtf8Printable(line.remark), qUtf8Printable(note),
                             qUtf8Printable(day), qUtf8Printable(ownReference));
}

ReceiptSummary StockReceipt::Book()
{
    ReceiptSummary summary;
    // Each text is bound by reference so that the answer is written back into the list in place.
    for (QString &text : lines_) {
        ReceiptLine line = ReceiptLine::Decode(text);
        if (line.booked)
            continue;
        ++summary.sent;
        Log(0, QStringLiteral("Lagerzugang für:") + line.article, LOG_INFO);
        QString answer;
        // A failed send leaves the line unbooked and unchanged, so a later Book sends it again.
        if (!SendCommandFull(handler_, QStringLiteral("LAGERZUGANG"), CommandText(line), answer)) {
            ShowError(0, QStringLiteral("ArtikelNr:") + line.article +
                             QStringLiteral(";Fehler beim Lagerzugang;Artikel wird nicht gebucht; ;") + handler_ +
                             QStringLiteral(" antwortet nicht"));
            continue;
        }
        // Either word being true marks the line. For example, the answer "FALSE;TRUE" counts the
        // line only in stock, yet it is marked and is not sent again.
        if (TextToBool(Word(answer, 1), false)) {
            line.booked = true;
            ++summary.deliveryNotes;
        }
        if (TextToBool(Word(answer, 2), false)) {
            line.booked = true;
            ++summary.stock;
        }
        text = line.Encode();
    }
    ShowInfo(0, summary.Text());
    return summary;
}

bool StockReceipt::NewDeliveryNote()
{
    // The question is asked only when unbooked lines exist; any answer other than Yes keeps
    // everything.
    if (UnbookedCount() > 0 && AskYesNo(0, QStringLiteral("Es sind noch nicht alle Artikel gebucht;"
                                                          "Lieferscheindaten verwerfen")) != MsgButton::Yes)
        return false;
    lines_.clear();
    input = ReceiptLine();
    ownReference.clear();
    date = QDate::currentDate();
    // Reference, date, lines and input are always reset, while the delivery note number is cleared
    // only when the setting says so.
    if (settings_.clearDeliveryNote)
        deliveryNote.clear();
    return true;
}

bool StockReceipt::MayClose() const
{
    // Closing is allowed without a question when every line is booked.
    return UnbookedCount() == 0 || AskYesNo(0, QStringLiteral("Es sind noch nicht alle Artikel gebucht;"
                                                              "Zugangseingabe trotzdem schliessen")) == MsgButton::Yes;
}
