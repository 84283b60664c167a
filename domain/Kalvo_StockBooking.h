#pragma once

#include "domain/Kalvo_Article.h"

#include <QString>
#include <QVariantList>

class DbDatabase;

// Stock bookings on the article table and the movement tables. Every
// booking changes the article under its record lock, reading the stock
// inside the lock's transaction, and merges the movement row in that same
// transaction: stations booking one article at once lose no quantity.

// A BUCHELAGER / BUCHELAGERBEWEGUNG line: article; document; user; quantity
// (integer); amount (decimal); (unused); unit; remark; harvest date.
struct StockBookingLine {
    QString article;
    QString document;
    QString user;
    double quantity = 0;
    double amount = 0;
    QString unit;
    QString remark;
    QString harvest;

    static StockBookingLine Parse(const QString &parameters);
};

// One movement to merge into a movement table.
struct StockMovement {
    QString article;
    QString document;
    QString user;
    QString remark;
    QString unit;
    double quantity = 0; // integer quantity of the line
    double amount = 0;   // replaces the quantity when not 0
    bool bestandsfuehrung = false;
    QString lieferant;
    QString datumErnte;
    double bestandMengeGesamt = 0;
};

// LagerBewegung, or LagerBewegungIntern when StatistikIntern is on and the
// remark's first word is one of AbrufInternBei.
QString MovementTable(const QString &remark, const LagerSettings &settings);

// Merges the movement into its table (inside the caller's transaction):
// an existing row of the article and document takes the quantity added and
// is deleted when that reaches 0; a new row is written for an issue, and for
// a receipt only when the document holds the word "Zugang". False with
// *error when a statement failed.
bool RecordMovement(DbDatabase &database, const StockMovement &movement, const LagerSettings &settings, QString *error);

enum class BookingOutcome { Booked, ArticleMissing, Failed };

// BUCHELAGER: lowers the stock of the article (when stock is kept) and
// records the negated quantities as a movement (with Lagerstatistik). The
// trace and log line name old stock, quantity and new stock.
BookingOutcome BookStock(DbDatabase &database, const QString &table, const StockBookingLine &line,
                         const LagerSettings &settings, QString *error);

// BUCHELAGERBEWEGUNG: sets LetzteBewegung and records the movement with the
// sign it is given (with Lagerstatistik).
BookingOutcome BookMovement(DbDatabase &database, const QString &table, const StockBookingLine &line,
                            const LagerSettings &settings, QString *error);

// A LAGERZUGANG line: article; packs; purchase price; weight per pack; unit;
// supplier slot; remark; delivery-note number; date; own order reference.
struct StockReceiptLine {
    QString article;
    int packs = 0;
    double price = -1;
    double weight = 0;
    QString unit;
    int slot = 0;
    QString remark;
    QString deliveryNote;
    QString date;
    QString orderReference;

    static StockReceiptLine Parse(const QString &parameters);
};

// The stock side of a receipt: raises the stock (a negative stock is reset
// first) in the given slot or the last active one, which stays active as
// before; records the movement "<reference>/Zugang". `supplierNumber` names
// the supplier when no slot is given. True when the stock was changed.
BookingOutcome ReceiveStock(DbDatabase &database, const QString &table, const StockReceiptLine &line,
                            const QString &supplierNumber, const LagerSettings &settings, bool *stockChanged,
                            QString *error);

// The statement of the movement filter: item 0 every movement, items 1-4
// the statements Statistik1-4 (the administrator's SQL). Unless
// `allArticles`, the condition on the article is appended with its value
// bound; the rows come newest first. `internal` reads LagerBewegungIntern.
struct MovementFilter {
    QString sql;
    QVariantList params;
};
MovementFilter MovementFilterStatement(int item, const QString &article, bool allArticles, bool internal,
                                       const LagerSettings &settings);
