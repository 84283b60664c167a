/*
 * Answers the stock commands of the article table. Execute rereads the stock settings on every
 * command and dispatches by command name to one private method per command. Booking and movement
 * lines go to the stock-booking functions. Contract numbers, the supplier refresh and the price
 * recalculation change one article row at a time through UpdateRowAtomically. Each command looks
 * up its database afresh and gives up when there is none. Only the receipt opens its own
 * transaction, and it forwards its line to the order lists before booking the stock.
 */
#include "domain/Kalvo_LagerHandler.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_StockBooking.h"

namespace {

bool Is(const QString &command, const char *word)
{
    // Command names compare case-insensitively, so "buchelager" dispatches like "BUCHELAGER".
    return command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The n-th field of a ";"-separated command line; empty fields keep their
// place.
QString Field(const QString &parameters, int n)
{
    // QString::section counts from zero, hence n - 1. For "A; ;C", field 3 is "C" and field 2 is
    // empty; a field past the last one is empty too.
    return parameters.section(QLatin1Char(';'), n - 1, n - 1).trimmed();
}

} // namespace

TKalvo_LagerHandler::TKalvo_LagerHandler(DbDatabase *database, tZeb_MemIniFile *settings)
    : database_(database), settingsIni_(settings), tableName_(LagerFileName())
{
    WriteBerechnePreise(settings ? settings : MainIniFile());
    // The handler registers under the article table's name, taken once from LagerFileName(); the
    // destructor unregisters the same object.
    RegisterHandler(tableName_);
}

TKalvo_LagerHandler::~TKalvo_LagerHandler()
{
    ::UnregisterHandler(this);
}

DbDatabase *TKalvo_LagerHandler::database() const
{
    // A database given at construction always wins. The module's database counts only while it is
    // open, so a command that arrives before it opens finds null.
    if (database_)
        return database_;
    TDBM *module = DBM();
    return module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
}

bool TKalvo_LagerHandler::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Settings are reread on every command, so a changed INI takes effect from the next command
    // on.
    settings_ = LagerSettings::Read(settingsIni_);
    // The two booking commands answer handled even when the booking fails; the failure shows as
    // message 20017. They return false only when there is no database.
    if (Is(command, "BUCHELAGER"))
        return bookStock(parameters);
    if (Is(command, "BUCHELAGERBEWEGUNG"))
        return bookMovement(parameters);
    // LAGERZUGANG and SETKONTRAKTNR always count as handled; their "TRUE" or "FALSE" travels in
    // result.
    if (Is(command, "LAGERZUGANG")) {
        result = receive(parameters);
        return true;
    }
    if (Is(command, "SETKONTRAKTNR")) {
        result = setContractNumber(parameters);
        return true;
    }
    if (Is(command, "UpdateLieferant")) {
        updateSuppliers();
        return true;
    }
    if (Is(command, "BerechnePreise")) {
        result = recalculate(parameters) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    }
    // Any other command returns false, so the caller can pass it on to another handler.
    return false;
}

QString TKalvo_LagerHandler::Help(int) const
{
    // The commands are separated by "|", and each one's parameters are separated by ";".
    return QStringLiteral("BUCHELAGER Artikel;Beleg;Bearbeiter;Menge;Betrag;;Einheit;Bemerkung|"
                          "BUCHELAGERBEWEGUNG Artikel;Beleg;Bearbeiter;Menge;Betrag;;Einheit;Bemerkung;Ernte|"
                          "LAGERZUGANG Zugangszeile|SETKONTRAKTNR Artikel;KontraktNr;Lieferant-Index;LieferantNr|"
                          "UpdateLieferant|BerechnePreise [Artikel]");
}

bool TKalvo_LagerHandler::bookStock(const QString &parameters)
{
    DbDatabase *db = database();
    if (!db)
        return false;
    const StockBookingLine line = StockBookingLine::Parse(parameters);
    QString error;
    // Only a Failed outcome is reported, with "article;error" under message 20017; any other
    // outcome stays silent.
    if (BookStock(*db, table(), line, settings_, &error) == BookingOutcome::Failed)
        ShowError(20017, line.article + QLatin1Char(';') + error);
    return true;
}

bool TKalvo_LagerHandler::bookMovement(const QString &parameters)
{
    DbDatabase *db = database();
    if (!db)
        return false;
    const StockBookingLine line = StockBookingLine::Parse(parameters);
    // A movement line without an article number is accepted and ignored. bookStock has no such
    // check.
    if (line.article.isEmpty())
        return true;
    QString error;
    if (BookMovement(*db, table(), line, settings_, &error) == BookingOutcome::Failed)
        ShowError(20017, line.article + QLatin1Char(';') + error);
    return true;
}

// The answer is "TRUE" or "FALSE" for whether the orders were updated, plus ";TRUE" when stock
// changed. For example, orders marked and stock changed give "TRUE;TRUE"; orders unmarked but
// stock changed give "FALSE;TRUE".
QString TKalvo_LagerHandler::receive(const QString &parameters)
{
    DbDatabase *db = database();
    const StockReceiptLine line = StockReceiptLine::Parse(parameters);
    if (!db)
        return QStringLiteral("FALSE");
    DbQuery find(db);
    find.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(QuoteSqlIdentifier(QStringLiteral("LieferKundennummer")), QuoteSqlIdentifier(table()),
                         QuoteSqlIdentifier(QStringLiteral("Artikelnummer"))));
    find.setParams({line.article});
    // The article's own LieferKundennummer is read here and serves as the supplier when the order
    // lists name none. An unknown article ends the line before anything is forwarded or booked.
    if (!find.open() || find.isEmpty()) {
        ShowWarning(0, QStringLiteral("Artikelnummer:<") + line.article + QStringLiteral("> nicht gefunden"));
        return QStringLiteral("FALSE");
    }
    // The line books its orders and its stock in one transaction: both or
    // neither, so that a line the receipt does not mark can be sent again.
    // An article another station is editing is not waited for while the
    // orders are held: the line waits for the next booking.
    DbTable article(db);
    article.setTableName(table());
    const std::optional<QString> quoted = QuoteSqlString(line.article);
    // The lock test runs only when the filter can be built and the article opens. A record found
    // locked answers FALSE before the transaction starts.
    if (quoted && article.setFilter(QStringLiteral("Artikelnummer=") + *quoted) && article.setFiltered(true) &&
        article.open() && !article.isEmpty() && RecordIsLocked(&article, true))
        return QStringLiteral("FALSE");
    // The supplier orders or call-offs of the line are marked delivered by
    // their own handler; it answers whether it did and the supplier number.
    const QStringList remarkWords = WordList(line.remark, QStringLiteral(", "));
    // If any remark word (split at ", ") is LAGERABRUF, in any case, the line goes to LagerAbruf
    // instead of LagerLieferschein.
    const bool callOff = std::any_of(remarkWords.begin(), remarkWords.end(), [](const QString &word) {
        return word.compare(QLatin1String("LAGERABRUF"), Qt::CaseInsensitive) == 0;
    });
    // The weight is written with three decimals, so 12.5 becomes "12.500". The delivery note, date
    // and order reference are each followed by a space before the next ";".
    const QString forward = QString::asprintf("%s %s;%s ;%s ;%s ;%d; %0.3f; %s; %d", "LAGERZUGANG",
                                              qUtf8Printable(line.article), qUtf8Printable(line.deliveryNote),
                                              qUtf8Printable(line.date), qUtf8Printable(line.orderReference),
                                              line.packs, line.weight, qUtf8Printable(line.remark), line.slot);
    DbTransaction transaction(*db);
    QString orders;
    const bool forwarded =
        SendCommandLine(callOff ? QStringLiteral("LagerAbruf") : QStringLiteral("LagerLieferschein"), forward, orders);
    // The order lists answer "true," + the supplier number.
    const QString reply = QString(orders).replace(QLatin1Char(','), QLatin1Char(';'));
    // A failed forward, or a first field that TextToBool does not read as true, leaves the answer
    // at FALSE.
    const bool ordersUpdated = forwarded && TextToBool(Field(reply, 1), false);
    QString supplier = forwarded ? Field(reply, 2) : QString();
    if (supplier.isEmpty())
        supplier = find.values().value(0).toString();
    QString answer = ordersUpdated ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    bool stockChanged = false;
    QString error;
    // A failed receipt rolls back the whole transaction and answers FALSE, even if the orders had
    // answered true.
    if (ReceiveStock(*db, table(), line, supplier, settings_, &stockChanged, &error) == BookingOutcome::Failed) {
        transaction.rollback();
        ShowError(0, error);
        return QStringLiteral("FALSE");
    }
    // A failed commit also answers FALSE, and the transaction's error text is shown.
    if (!transaction.commit()) {
        ShowError(0, transaction.error().text());
        return QStringLiteral("FALSE");
    }
    if (stockChanged)
        answer += QStringLiteral(";TRUE");
    return answer;
}

// The parameters are article;contract;slot;supplier. A slot outside 1..kSupplierSlots, or one that
// is not a number (read as 0), answers FALSE before any change.
QString TKalvo_LagerHandler::setContractNumber(const QString &parameters)
{
    DbDatabase *db = database();
    const QString article = Field(parameters, 1);
    const QString contract = Field(parameters, 2);
    const int slot = TextToInt(Field(parameters, 3), 0);
    const QString supplier = Field(parameters, 4);
    if (!db || slot < 1 || slot > kSupplierSlots)
        return QStringLiteral("FALSE");
    bool matched = false;
    const LagerSettings settings = settings_;
    const EDatabaseError error =
        UpdateRowAtomically(*db, table(), {QStringLiteral("Artikelnummer")}, {article}, [&](DbRecordValues &row) {
            RowArticle record(row);
            // The contract is written only when the slot's supplier matches. For slot 2,
            // LieferKundennummer2 is checked and KontraktNr2 is set.
            matched = record.text(QStringLiteral("LieferKundennummer") + QString::number(slot)) == supplier;
            // Returning false leaves the row unchanged. matched starts false, so a row the
            // callback never sees is also reported as 20029.
            if (!matched)
                return false;
            const QString field = QStringLiteral("KontraktNr") + QString::number(slot);
            record.setValue(field, contract);
            ApplyArticleFieldChange(record, field, settings);
            return true;
        });
    if (!matched) {
        // The report joins all four parameters with ";".
        ShowError(20029, QStringList{article, contract, QString::number(slot), supplier}.join(QLatin1Char(';')));
        return QStringLiteral("FALSE");
    }
    if (error)
        ShowError(20017, article + QLatin1Char(';') + error.text());
    return error ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
}

// Collects every article number in order, then updates each row in its own atomic update. One
// failing article is logged and the loop goes on to the next.
void TKalvo_LagerHandler::updateSuppliers()
{
    DbDatabase *db = database();
    if (!db)
        return;
    DbQuery articles(db);
    articles.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                        .arg(QuoteSqlIdentifier(QStringLiteral("Artikelnummer")), QuoteSqlIdentifier(table())));
    if (!articles.open())
        return;
    QStringList numbers;
    // All numbers are read before the first update, so no row changes while the query is being
    // walked.
    for (articles.first(); !articles.eof(); articles.next())
        numbers << articles.values().value(0).toString();
    const bool withStock = settings_.beiLieferantBuchen;
    for (const QString &number : numbers) {
        const EDatabaseError error = UpdateRowAtomically(*db, table(), {QStringLiteral("Artikelnummer")}, {number},
                                                         [withStock](DbRecordValues &row) {
                                                             RowArticle record(row);
                                                             const int slot = ActiveSlot(record);
                                                             // Only an article with an active slot (ActiveSlot >
                                                             // 0) gets that slot copied; beiLieferantBuchen
                                                             // decides whether stock goes with it.
                                                             if (slot > 0)
                                                                 CopySlotToCurrent(record, slot, withStock);
                                                             return slot > 0;
                                                         });
        // Cancelled updates are not logged; any other error is logged with the article number.
        if (error && error.code() != DBERR_CANCELLED)
            Log(0, QStringLiteral("UpdateLieferant: ") + number + QStringLiteral(": ") + error.text(), LOG_ERROR);
    }
}

bool TKalvo_LagerHandler::recalculate(const QString &parameters)
{
    DbDatabase *db = database();
    const QString article = Field(parameters, 1);
    const LagerSettings settings = settings_;
    // With an article number, the stored row is recalculated atomically. The answer is true only
    // when there is a database and the update reports no error.
    if (!article.isEmpty()) {
        return db && !UpdateRowAtomically(*db, table(), {QStringLiteral("Artikelnummer")}, {article},
                                          [&settings](DbRecordValues &row) {
                                              RowArticle record(row);
                                              CalculatePrices(record, settings);
                                              return true;
                                          });
    }
    DbDataSet *current = currentArticle_;
    // Without a number, the record is the one set through SetCurrentArticle, else the module's
    // "Lager" table; it must be open and not empty.
    if (!current) {
        auto *module = qobject_cast<TDBM1 *>(DBM());
        current = module ? module->Table(QStringLiteral("Lager")) : nullptr;
    }
    if (!current || !current->isOpen() || current->isEmpty())
        return false;
    const bool wasEditing = current->isEditing();
    // A record that is already being edited is recalculated in place and not posted, so the mask
    // keeps its edit. Only a record this method put into edit mode is posted here.
    if (!wasEditing && !current->edit())
        return false;
    DataSetArticle record(*current);
    CalculatePrices(record, settings);
    return wasEditing || current->post();
}
