/*
 * Books stock on article rows and merges a row per article and document into LagerBewegung or
 * LagerBewegungIntern. BookStock, BookMovement and ReceiveStock each pass a modifier to
 * UpdateArticle, which runs it on the locked row through UpdateRowAtomically and reports Booked,
 * ArticleMissing or Failed. Inside the modifier the stock fields are changed on an ArticleRecord,
 * and RecordMovement then writes the movement with selectInternal and execInternal on the same
 * database, in the article's transaction. The trace and log text are built inside the modifier but
 * written only once the outcome is Booked. The Parse functions split ";" command lines into line
 * structs, and MovementFilterStatement builds the SQL that lists movements.
 */
#include "domain/Kalvo_StockBooking.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBSQL.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"
#include "domain/Kalvo_Units.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

const QString kSource = QStringLiteral("Lager");
const QString kArticleKey = QStringLiteral("Artikelnummer");
// 2147483647 is the largest 32-bit signed integer; Bounded clamps every written stock to plus or
// minus this value.
const double kStockBound = 2147483647.0;

QString Q(const QString &name)
{
    return QuoteSqlIdentifier(name);
}

// The n-th field of a ";"-separated command line; empty fields keep their
// place.
QString Field(const QString &parameters, int n)
{
    // Fields count from 1. Example "A;;B": Field 2 is "" and Field 3 is "B". A missing field also
    // gives "".
    return parameters.section(QLatin1Char(';'), n - 1, n - 1).trimmed();
}

void TraceAndLog(const QString &text)
{
    // Traced under the source "Lager". The Log call passes two extra flags as well.
    Trace(text, kSource, TRACE_INFO);
    // Stock changes are always logged, whatever levels the log keeps.
    Log(0, text, LOG_INFO, true, true);
}

bool ArticleExists(DbDatabase &database, const QString &table, const QString &article)
{
    DbQuery query(&database);
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(Q(table), Q(kArticleKey)));
    query.setParams({article});
    // A failed count query also answers false, so UpdateArticle then reports the article as
    // missing.
    return query.open() && query.values().value(0).toLongLong() > 0;
}

// Runs `modify` on the article under its lock. A missing article is told
// apart from a failure.
BookingOutcome UpdateArticle(DbDatabase &database, const QString &table, const QString &article,
                             const std::function<bool(ArticleRecord &)> &modify, QString *error)
{
    // Set once the locked row reached the modifier. A failure after that point, such as the
    // modifier or RecordMovement returning false, is Failed without checking whether the article
    // exists.
    bool reached = false;
    QString modifyError;
    const EDatabaseError outcome =
        UpdateRowAtomically(database, table, {kArticleKey}, {article}, [&](DbRecordValues &row) {
            reached = true;
            RowArticle record(row);
            return modify(record);
        });
    if (!outcome)
        return BookingOutcome::Booked;
    if (!reached && !ArticleExists(database, table, article))
        return BookingOutcome::ArticleMissing;
    // An error text already written, such as RecordMovement's "table: database error", is kept in
    // preference to the update's own text.
    if (error && error->isEmpty())
        *error = outcome.text();
    return BookingOutcome::Failed;
}

bool HoldsWord(const QString &text, const QString &word, const QString &separators)
{
    // Words are trimmed and compared without case. Example: "REF/Zugang" split at ",/" holds
    // "Zugang".
    const QStringList words = WordList(text, separators);
    return std::any_of(words.begin(), words.end(),
                       [&word](const QString &w) { return w.trimmed().compare(word, Qt::CaseInsensitive) == 0; });
}

StockMovement MovementOf(const ArticleRecord &article, const StockBookingLine &line)
{
    StockMovement movement;
    movement.article = line.article;
    movement.document = line.document;
    movement.user = line.user;
    movement.remark = line.remark;
    movement.unit = line.unit;
    movement.quantity = line.quantity;
    movement.amount = line.amount;
    // Bestandsfuehrung, Lieferant and BestandMengeGesamt come from the article; everything else
    // except the harvest date comes from the line.
    movement.bestandsfuehrung = article.flag(QStringLiteral("Bestandsfuehrung"));
    movement.lieferant = article.text(QStringLiteral("Lieferant"));
    // A harvest date given on the line wins; otherwise the article's DatumErnte is used.
    movement.datumErnte = line.harvest.isEmpty() ? article.text(QStringLiteral("DatumErnte")) : line.harvest;
    movement.bestandMengeGesamt = article.number(QStringLiteral("BestandMengeGesamt"));
    return movement;
}

double Bounded(double stock)
{
    // Keeps stock within the 32-bit signed range; for example, -3e9 becomes -2147483647.
    return std::clamp(stock, -kStockBound, kStockBound);
}

} // namespace

StockBookingLine StockBookingLine::Parse(const QString &parameters)
{
    StockBookingLine line;
    line.article = Field(parameters, 1);
    line.document = Field(parameters, 2);
    line.user = Field(parameters, 3);
    // Field 6 is skipped: the line puts the unit in field 7.
    line.quantity = TextToInt64(Field(parameters, 4), 0);
    line.amount = TextToDecimal(Field(parameters, 5), 0);
    line.unit = Field(parameters, 7);
    line.remark = Field(parameters, 8);
    line.harvest = Field(parameters, 9);
    return line;
}

QString MovementTable(const QString &remark, const LagerSettings &settings)
{
    // The first word of the remark, split at space, comma and semicolon. An empty remark never
    // selects the internal table.
    const QString first = ExtractWord(1, remark, QStringLiteral(" ,;")).trimmed();
    // Internal only when StatistikIntern is on and the word equals one of AbrufInternBei, ignoring
    // case.
    const bool internal =
        settings.statistikIntern && !first.isEmpty() &&
        std::any_of(settings.abrufInternBei.begin(), settings.abrufInternBei.end(),
                    [&first](const QString &w) { return w.compare(first, Qt::CaseInsensitive) == 0; });
    return internal ? QStringLiteral("LagerBewegungIntern") : QStringLiteral("LagerBewegung");
}

bool RecordMovement(DbDatabase &database, const StockMovement &movement, const LagerSettings &settings, QString *error)
{
    // Nothing to record: a movement without article, or with both quantity and amount 0, counts as
    // success.
    if (movement.article.isEmpty() || (movement.quantity == 0 && movement.amount == 0))
        return true;
    // The decimal amount wins when it is non-zero. Example quantity 3, amount 1.25 records 1.25.
    const double quantity = movement.amount != 0 ? movement.amount : movement.quantity;
    const QString table = MovementTable(movement.remark, settings);
    // The statements run inside the article's transaction, in the engine's
    // form (names folded by the quoting, values in their stored form), one
    // round trip each.
    auto failed = [&]() {
        // Fills *error with the table name and the database's last error, and returns false so it
        // can end a `||` chain.
        if (error)
            *error = table + QStringLiteral(": ") + database.lastError().text();
        return false;
    };
    // Looks for an earlier row of the same article and document. With several rows, the one with
    // the lowest DatasetID is merged into.
    const auto found =
        database.selectInternal(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = ? ORDER BY %1")
                                    .arg(Q(QStringLiteral("DatasetID")), Q(QStringLiteral("Menge")), Q(table),
                                         Q(QStringLiteral("ArtikelNummer")), Q(QStringLiteral("AuftragNummer"))),
                                {movement.article, movement.document});
    // An empty result means the statement failed; no matching row gives an empty list instead.
    if (!found)
        return failed();
    // The flag is converted to the engine's stored boolean form, as the internal statements bind
    // values unconverted.
    const QVariant flag = ToStorageValue(database.engine(), DbFieldType::Boolean, movement.bestandsfuehrung);
    const QString where = QStringLiteral(" WHERE %1 = ?").arg(Q(QStringLiteral("DatasetID")));
    if (!found->isEmpty()) {
        const QVariant id = found->first().value(0);
        const double sum = found->first().value(1).toDouble() + quantity;
        // The sum is treated as zero below 1e-9, which absorbs floating-point rest. Example:
        // stored -2 plus a new +2 deletes the row.
        if (std::fabs(sum) < 1e-9) {
            Trace(QStringLiteral("Delete Lagerbewegung: %1 %2").arg(movement.article, movement.document), kSource,
                  TRACE_DEBUG);
            return database.execInternal(QStringLiteral("DELETE FROM %1").arg(Q(table)) + where, {id}) || failed();
        }
        // The merge overwrites user, remark, unit and flag with those of the latest movement.
        // Lieferant, DatumErnte, BestandMengeGesamt and DATUM keep their first values.
        return database.execInternal(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?")
                                             .arg(Q(table), Q(QStringLiteral("Menge")), Q(QStringLiteral("Bearbeiter")),
                                                  Q(QStringLiteral("Bemerkung")), Q(QStringLiteral("Einheit")),
                                                  Q(QStringLiteral("BestandsFuehrung"))) +
                                         where,
                                     {sum, movement.user, movement.remark, movement.unit, flag, id}) ||
               failed();
    }
    // With no earlier row, a positive quantity is inserted only when the document holds the word
    // "Zugang"; otherwise it is dropped as success. Negative quantities, such as BookStock's
    // negated issues, are always inserted.
    if (quantity > 0 && !HoldsWord(movement.document, QStringLiteral("Zugang"), QStringLiteral(",/")))
        return true;
    Trace(QStringLiteral("Insert Lagerbewegung: %1 %2").arg(movement.article, movement.document), kSource, TRACE_DEBUG);
    // The first arg call fills %1 to %10. The second fills %11 and %12, since a multi-argument arg
    // replaces the lowest markers still open. Menge takes the amount-or-quantity value, and DATUM
    // the current time.
    return database.execInternal(
               QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(Q(table), Q(QStringLiteral("ArtikelNummer")), Q(QStringLiteral("AuftragNummer")),
                        Q(QStringLiteral("Menge")), Q(QStringLiteral("Bearbeiter")), Q(QStringLiteral("Bemerkung")),
                        Q(QStringLiteral("Einheit")), Q(QStringLiteral("BestandsFuehrung")),
                        Q(QStringLiteral("Lieferant")), Q(QStringLiteral("DatumErnte")))
                   .arg(Q(QStringLiteral("BestandMengeGesamt")), Q(QStringLiteral("DATUM"))),
               {movement.article, movement.document, quantity, movement.user, movement.remark, movement.unit, flag,
                movement.lieferant, movement.datumErnte, movement.bestandMengeGesamt,
                ToStorageValue(database.engine(), DbFieldType::DateTime, QDateTime::currentDateTime())}) ||
           failed();
}

BookingOutcome BookStock(DbDatabase &database, const QString &table, const StockBookingLine &given,
                         const LagerSettings &settings, QString *error)
{
    StockBookingLine line = given;
    // Gram booking units are recorded as "kg" on the stock and in the movement.
    if (IsGramBookingUnit(line.unit))
        line.unit = QStringLiteral("kg");
    // For units other than the configured piece units, the decimal amount becomes the quantity as
    // well.
    if (!IsPieceUnit(line.unit, settings.pieceUnits))
        line.quantity = line.amount;
    QString trace;
    const BookingOutcome outcome = UpdateArticle(
        database, table, line.article,
        [&](ArticleRecord &article) {
            // LetzteBewegung is set on every booking, including articles without stock keeping.
            article.setValue(QStringLiteral("LetzteBewegung"), QDateTime::currentDateTime());
            if (!settings.keineBestandsfuehrung && article.flag(QStringLiteral("Bestandsfuehrung"))) {
                const double booked = line.amount != 0 ? line.amount : line.quantity;
                // Without a unit on the line and with an article counted in grams, the booked
                // value is taken as kilograms. Example: 0.25 lowers Bestandmenge by 250.
                const bool perGram = line.unit.isEmpty() &&
                                     IsGramUnit(ParseUnitQuantity(article.text(QStringLiteral("MengenEinheit"))).unit);
                const double before = article.number(QStringLiteral("Bestandmenge"));
                const double after = Bounded(before - booked * (perGram ? 1000 : 1));
                article.setValue(QStringLiteral("Bestandmenge"), after);
                const int slot = ActiveSlot(article);
                // With BeiLieferantBuchen, the stock of the active supplier slot mirrors
                // Bestandmenge. Slot 0 means no active slot and is skipped.
                if (settings.beiLieferantBuchen && slot > 0)
                    article.setValue(QStringLiteral("BestandMenge") + QString::number(slot), after);
                if (!line.unit.isEmpty())
                    article.setValue(QStringLiteral("Bestandeinheit"), line.unit);
                // Built inside the modifier but written only after the outcome is Booked, so a
                // failed or rolled-back booking leaves no log line.
                trace =
                    QString::asprintf("Lagerbuchung: %s  Bestand-Alt=%7.3f   Menge=%7.3f   Bestand-Neu=%7.3f %s   "
                                      "LieferKundenNr=%s",
                                      qUtf8Printable(line.article), before, booked, after, qUtf8Printable(line.unit),
                                      qUtf8Printable(article.text(QStringLiteral("LieferKundennummer"))));
                // Prices are recalculated only where stock was changed.
                CalculatePrices(article, settings);
            }
            if (!article.flag(QStringLiteral("Lagerstatistik")))
                return true;
            StockMovement movement = MovementOf(article, line);
            // The movement gets the negated line values. Example: selling 2 pieces records -2,
            // which RecordMovement always inserts.
            movement.quantity = -line.quantity;
            movement.amount = -line.amount;
            return RecordMovement(database, movement, settings, error);
        },
        error);
    // A missing article is traced as a warning. A failure only reaches the caller through the
    // outcome and *error.
    if (outcome == BookingOutcome::ArticleMissing)
        Trace(QStringLiteral("Lagerbuchung: <%1> ArtikleNr nicht gefunden ").arg(line.article), kSource, TRACE_WARNING);
    else if (outcome == BookingOutcome::Booked && !trace.isEmpty())
        TraceAndLog(trace);
    return outcome;
}

BookingOutcome BookMovement(DbDatabase &database, const QString &table, const StockBookingLine &line,
                            const LagerSettings &settings, QString *error)
{
    // Only LetzteBewegung changes on the article; quantities go to the movement with the sign
    // given on the line.
    return UpdateArticle(
        database, table, line.article,
        [&](ArticleRecord &article) {
            article.setValue(QStringLiteral("LetzteBewegung"), QDateTime::currentDateTime());
            return !article.flag(QStringLiteral("Lagerstatistik")) ||
                   RecordMovement(database, MovementOf(article, line), settings, error);
        },
        error);
}

StockReceiptLine StockReceiptLine::Parse(const QString &parameters)
{
    StockReceiptLine line;
    line.article = Field(parameters, 1);
    line.packs = int(TextToInt64(Field(parameters, 2), 0));
    // A missing price reads with -1, the struct's default.
    line.price = TextToDecimal(Field(parameters, 3), -1);
    line.weight = TextToDecimal(Field(parameters, 4), 0);
    line.unit = Field(parameters, 5);
    line.slot = int(TextToInt64(Field(parameters, 6), 0));
    line.remark = Field(parameters, 7);
    line.deliveryNote = Field(parameters, 8);
    line.date = Field(parameters, 9);
    line.orderReference = Field(parameters, 10);
    return line;
}

BookingOutcome ReceiveStock(DbDatabase &database, const QString &table, const StockReceiptLine &given,
                            const QString &supplierNumber, const LagerSettings &settings, bool *stockChanged,
                            QString *error)
{
    StockReceiptLine line = given;
    if (IsGramBookingUnit(line.unit))
        line.unit = QStringLiteral("kg");
    // Packs times weight when a weight is given, else the pack count. Example: 3 packs of 2.5
    // gives 7.5, while 3 packs without weight gives 3.
    const double amount = line.weight != 0 ? line.packs * line.weight : line.packs;
    // Without an order reference, today's date as yyyyMMdd forms the document.
    const QString reference =
        line.orderReference.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : line.orderReference;
    // The sign of the pack count chooses "/Zugang" or "/Abgang". "/Abgang" rows have a negative
    // quantity and are inserted like any issue.
    const QString document = reference + (line.packs >= 0 ? QStringLiteral("/Zugang") : QStringLiteral("/Abgang"));
    auto slotField = [](const QString &field, int slot) { return field + QString::number(slot); };
    QString trace;
    bool changed = false;
    const BookingOutcome outcome = UpdateArticle(
        database, table, line.article,
        [&](ArticleRecord &article) {
            // Reset on each run of the modifier, so a repeated run starts from a clean state.
            changed = false;
            trace.clear();
            article.setValue(QStringLiteral("Liefertermin"), QVariant());
            const int previous = ActiveSlot(article);
            // The given slot, else the active one, else 1. Example: slot 0 with active slot 2
            // books into slot 2.
            const int slot = line.slot > 0 ? line.slot : (previous > 0 ? previous : 1);
            const QDateTime now = QDateTime::currentDateTime();
            if (article.flag(QStringLiteral("Bestandsfuehrung"))) {
                // An explicit slot books BestandMenge<slot>; without one, the main Bestandmenge is
                // booked.
                const QString stockField =
                    line.slot > 0 ? slotField(QStringLiteral("BestandMenge"), slot) : QStringLiteral("Bestandmenge");
                const bool perGram = line.unit.isEmpty() &&
                                     IsGramUnit(ParseUnitQuantity(article.text(QStringLiteral("MengenEinheit"))).unit);
                const double before = article.number(stockField);
                // A negative stock counts as 0 before adding. Example: before -4 plus 10 gives 10,
                // and with grams 10 becomes 10000.
                const double after = Bounded((perGram ? 1000 : 1) * amount + std::max(before, 0.0));
                article.setValue(stockField, after);
                // The stock of the current supplier and of its slot stay one.
                if (settings.beiLieferantBuchen && line.slot <= 0)
                    article.setValue(slotField(QStringLiteral("BestandMenge"), slot), after);
                // An explicit slot that is the active one also updates Bestandmenge; any other
                // slot leaves it alone.
                if (settings.beiLieferantBuchen && line.slot > 0 && slot == previous)
                    article.setValue(QStringLiteral("Bestandmenge"), after);
                if (!line.unit.isEmpty())
                    article.setValue(QStringLiteral("Bestandeinheit"), line.unit);
                article.setValue(QStringLiteral("LetzterZugang"), now);
                // The arrival time is stamped on the chosen slot's Ankunft field.
                article.setValue(slotField(QStringLiteral("Ankunft"), slot), now);
                article.setValue(QStringLiteral("Status"), QStringLiteral("00"));
                trace = QString::asprintf(
                    "Lagerzugang:%s   Bestandalt=%7.3f   Menge=%7.3f   Bestandneu=%7.3f   %s   LieferantNr=%s   "
                    "Li_Index=%d",
                    qUtf8Printable(line.article), before, amount, after, qUtf8Printable(line.unit),
                    qUtf8Printable(article.text(slotField(QStringLiteral("LieferKundennummer"), slot))), slot);
                // Marks a stock change for *stockChanged, which is reported only if the whole
                // update is then Booked.
                changed = true;
                CalculatePrices(article, settings);
            } else if (line.packs >= 0) {
                // Without stock keeping, only a receipt with non-negative packs stamps the arrival
                // and status.
                article.setValue(slotField(QStringLiteral("Ankunft"), slot), now);
                article.setValue(QStringLiteral("Status"), QStringLiteral("00"));
            }
            if (!article.flag(QStringLiteral("Lagerstatistik")))
                return true;
            // The supplier named in the movement: that of the given slot, or
            // of the slot whose supplier number matches.
            QString supplier;
            // An explicit slot names the supplier only when it has a supplier number. Otherwise
            // the first slot whose number equals `supplierNumber` does, and with no match the
            // supplier stays empty.
            if (line.slot > 0 && !article.text(slotField(QStringLiteral("LieferKundennummer"), line.slot)).isEmpty()) {
                supplier = article.text(slotField(QStringLiteral("Lieferant"), line.slot));
            } else {
                // The loop stops at the first match, checking at most kSupplierSlots slots.
                for (int i = 1; i <= kSupplierSlots && supplier.isEmpty(); ++i) {
                    const QString number = article.text(slotField(QStringLiteral("LieferKundennummer"), i));
                    if (!number.isEmpty() && number == supplierNumber)
                        supplier = article.text(slotField(QStringLiteral("Lieferant"), i));
                }
            }
            StockMovement movement;
            movement.article = line.article;
            movement.document = document;
            // The user comes from the process identity as "user/station", not from the line.
            movement.user = Identity().userName + QLatin1Char('/') + Identity().stationText;
            movement.remark = line.remark;
            movement.unit = line.unit;
            // RecordMovement uses the amount here when non-zero, so a weighted receipt records
            // packs times weight.
            movement.quantity = line.packs;
            movement.amount = amount;
            movement.bestandsfuehrung = article.flag(QStringLiteral("Bestandsfuehrung"));
            movement.lieferant = supplier;
            // The harvest date is read from the slot chosen for the booking.
            movement.datumErnte = article.text(slotField(QStringLiteral("DatumErnte"), slot));
            movement.bestandMengeGesamt = article.number(QStringLiteral("BestandMengeGesamt"));
            return RecordMovement(database, movement, settings, error);
        },
        error);
    if (outcome == BookingOutcome::Booked && !trace.isEmpty())
        TraceAndLog(trace);
    // True only when the update was Booked and the stock branch ran.
    if (stockChanged)
        *stockChanged = outcome == BookingOutcome::Booked && changed;
    return outcome;
}

MovementFilter MovementFilterStatement(int item, const QString &article, bool allArticles, bool internal,
                                       const LagerSettings &settings)
{
    MovementFilter filter;
    // Items 1 to 4 take the trimmed Statistik statement; any other item lists every row of
    // Lagerbewegung.
    filter.sql = item >= 1 && item <= 4 ? settings.statistik[item - 1].trimmed()
                                        : QStringLiteral("SELECT * FROM ") + Q(QStringLiteral("Lagerbewegung"));
    if (!allArticles) {
        // ExtractWhere decides whether the statement already has a condition, and so whether the
        // article test joins with WHERE or AND.
        filter.sql +=
            ExtractWhere(filter.sql, false, false).isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        filter.sql += Q(QStringLiteral("ArtikelNummer")) + QStringLiteral(" = ?");
        // The article is bound as a parameter and never put into the text.
        filter.params << article;
    }
    // The order is always added: by article, then newest DATUM first.
    filter.sql +=
        QStringLiteral(" ORDER BY %1,%2 DESC").arg(Q(QStringLiteral("ArtikelNummer")), Q(QStringLiteral("DATUM")));
    // The table name is switched case-insensitively, and only where it is written in the quoted
    // form that Q produces, including inside the Statistik statements.
    if (internal)
        filter.sql.replace(Q(QStringLiteral("Lagerbewegung")), Q(QStringLiteral("LagerBewegungIntern")),
                           Qt::CaseInsensitive);
    return filter;
}
