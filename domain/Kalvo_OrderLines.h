#pragma once

#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbHooks.h"
#include "domain/Kalvo_Discount.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class DbDataSet;
class DbDatabase;
class DbTable;

// The lines of a sales order (table "Verkauf-Artikel"): their price, their
// stock booking and the sums they give the order header.

// The values of one line that pricing, booking and the sums use.
struct OrderLine {
    QString auftragNummer, posnummer, artikelnummer, artikelNummer2, bezeichnung, beschreibung, warengruppe, einheit,
        rabattgruppe, preisgruppe, berechnen, buchung, kundenNummer, kundenname;
    double gewicht = 0, einzelPreis = 0, rabatt = 0, steuersatz = 0, gesamtpreis = 0, matEK = 0, matEKErloes = 0;
    int menge = 0, rueckstand = 0;
    bool gewichtSperren = false, staffelpreis = false, sonderpreis = false, originalWare = false, offerte = false;

    static OrderLine Read(const DbDataSet &dataSet);
    // Writes every field the data set has; it must be editing.
    void Write(DbDataSet &dataSet) const;
};

// A customer's special price of an article ("Sonderpreisliste").
struct SpecialPrice {
    double price = 0;
    QString customerArticle; // KundenArtikelNummer
};

// Looked up with customer and article bound.
std::optional<SpecialPrice> FindSpecialPrice(DbDatabase &database, const QString &customer, const QString &article);

// What the line price needs besides the line.
struct LinePricing {
    DiscountFinder *finder = nullptr;
    PriceRounding rounding;       // EinzelpreisRunden defaults to false here
    double grundPreisEinheit = 1; // [ET-Verkauf] GrundPreisEinheit
    QString pieceUnits;           // [Lager] Stueckgut
    std::function<std::optional<SpecialPrice>(const QString &customer, const QString &article)> specialPrice;
};

// The line settings of the program INI; special prices looked up on
// `database` (none when null).
LinePricing ReadLinePricing(DbDatabase *database, DiscountFinder &finder);

// The article's data into a line: descriptions in `language` ("D", "E",
// "F"), unit, prices, VAT rate and scale. The information texts 20026 and
// 20040 (Reserve5, DatumErnteVK) are added to `information`. False when the
// article is not in the article table.
bool ApplyArticleToLine(DbDataSet &line, DbDatabase &database, const QString &articleNumber, const QString &language,
                        QStringList *information);

// The first word of the unit after its digits are removed ("250 g" -> "g").
QString LineUnitWord(const QString &einheit);

// Special price or scale discount, amount and gross profit of the line.
void PriceOrderLine(OrderLine &line, const LinePricing &pricing);

struct OrderSums {
    double material = 0;  // at the order's first VAT rate
    double material2 = 0; // every other charged line
    double versand = 0;   // lines of a shipping article group
    double rohertrag = 0; // every line, charged or not
    bool backorder = false;
};

// `versandWG`: the shipping article groups, separated by "," or ";".
OrderSums SumOrderLines(const QList<OrderLine> &lines, double mwstSatz, const QString &versandWG);
// "Material=…;Material2=…;RohErtrag=…;Versand=…" in the program's number
// format (a decimal point, whatever the machine's locale).
QString OrderSumsAssignment(const OrderSums &sums);

// The sums of the order's stored lines written into the header (the
// current record of `header`), then its totals; posted unless the header was
// being edited.
OrderSums UpdateOrderHeader(DbDataSet &header, DbDatabase &database, bool *ok = nullptr);

struct BookingContext {
    QString orderNumber;
    QString user;
    QString customerName; // only for the shop's own outlets
    QString harvest;      // DatumErnte of the article
    QString pieceUnits;
};

// The command line that books (+1, the line as it is now) or reverses (-1,
// the line as it was stored) a line: BUCHELAGER for a line whose Buchung is
// "J" or "B", otherwise BUCHELAGERBEWEGUNG (a movement only).
QString LineBookingCommand(const OrderLine &line, int direction, const BookingContext &context);

// The service of the order lines, without a window, under the line table's
// name "Verkauf-Artikel": it answers UPDATEMASTER with the sums of the lines
// written into the order header, so the header follows its lines whoever
// posts them. Attached to a line table it prices every line at store, gives
// it the header data and books its goods through the article handler.
class TKalvo_OrderLineService : public TAbstractHandler {
public:
    // `database` null: the database of the database module at each command.
    explicit TKalvo_OrderLineService(DbDatabase *database = nullptr);
    ~TKalvo_OrderLineService() override;

    // Hooks the line table (a detail of the order table): new-line defaults,
    // pricing and booking at store, reversal at delete.
    void Attach(DbTable *lines);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

    // Header data into the line: Preisgruppe (unless the line's is "0"),
    // KundenNummer, KundenName, Offerte.
    static void CopyHeaderData(OrderLine &line, const DbDataSet &header);
    // Prices the current record of a line data set, which must be editing.
    void PriceLine(DbDataSet &line);

    // The article of the line chosen: its data copied into the line. The
    // information texts (20026 / 20040 with the article number) are returned;
    // false when the article is not in the article table.
    bool ChooseArticle(DbDataSet &line, const QString &articleNumber, QStringList *information);

    // Kind 5: every line gets the header data, is priced and posted; the
    // header is updated once at the end. Errors of single lines are skipped.
    void RepriceOrder(DbTable &lines);
    // While a bulk change runs the per-line master update waits; the last
    // EndBulk runs it once.
    void BeginBulk();
    void EndBulk(DbTable &lines);
    // Books (false -> true: unset) or reverses the lines of the order when
    // its Offerte changed.
    void OfferteChanged(DbTable &lines, bool offerte);

    // The sums of the lines into the header, the header's totals, and the
    // status "ET" when a line is on backorder.
    bool UpdateMaster(DbTable &lines);
    int MasterUpdates() const { return masterUpdates_; }

    // "0,0,0" when the order gives any rights text, else empty.
    static QString LineRights(DbDataSet *order);

private:
    DbDatabase *database() const;
    BookingContext bookingContext(const OrderLine &line) const;
    // Sends the command; with `readReply` the answer is the new backorder.
    bool book(OrderLine &line, int direction, bool readReply);
    bool beforePost(DbDataSet &line);
    void applyNewLineDefaults(DbDataSet &line);

    DbDatabase *database_;
    QPointer<DbTable> lines_;
    // Dropped with the service: the table may outlive it (the database module
    // closes it later) and must not call back.
    std::vector<DbSubscription> subscriptions_;
    std::optional<OrderLine> stored_; // the line as it was before the edit
    bool pricing_ = false;
    std::optional<ScaleRepository> runScales_; // while repricing
    int bulk_ = 0;
    bool pendingUpdate_ = false;
    int masterUpdates_ = 0;
};
