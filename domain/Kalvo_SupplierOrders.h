#pragma once

#include "core/Zeb_MessageController.h"
#include "domain/Kalvo_Article.h"

#include <QString>

class DbDataSet;
class DbDatabase;
class DbTable;
class tZeb_MemIniFile;

// Supplier orders, contracts and call-offs: the rows of LagerLieferschein
// (orders, contracts and their call-offs) and LagerAbruf (call-offs from the
// external warehouse), kept per article. A row's status and derived values
// follow from its quantities whenever it is stored.

// ---- one row (works on any record: a table's current row or a row read
// under its lock; ArticleRecord is the program's record view)

// Gesamtgewicht and Bestellwert; for a contract Bestellwert,
// KontraktGesamtGewicht, Restmenge and Restgewicht (never negative); then
// the status. Fields the row lacks (the contract block of LagerAbruf) are
// left alone.
void ApplySupplierOrderDerived(ArticleRecord &row);
// The status of a row whose derived values are current:
//   order or call-off: "OK" once the delivered weight reaches the ordered
//   weight, "R" with an order reference, else "B";
//   contract: "KT" without KontraktNr, "KO" while a rest is open, else "OK".
QString SupplierOrderStatus(const ArticleRecord &row);

// What a list does to a row it stores without a window (the demo loader):
// empty fields become "" or 0, a pack text (LagerPack) sets unit and weight
// per pack, then the derived values and the status.
void ApplySupplierOrderBeforeStore(DbDataSet &row, const QString &pieceUnits);

// 1000 for an order unit in grams ("GR,G,GRAMM"), else 1: delivered weights
// per pack come in kilograms and are stored in the order's unit.
double GramFactor(const QString &orderUnit);

// The comma list of customer order references: with packs <= 0 the
// reference leaves the list, otherwise it is appended when missing.
QString MergeOrderReference(const QString &list, const QString &reference, int packs);

// A pack text ("Sack 25 kg", "12 x 100g", "Karton"): the number is the first
// number in the text (letters, blanks and %<>#+-^:,;_ separate words), the
// unit the first word of characters other than blanks, digits and ",", with
// "," and "." removed (the second such word when the first comes out empty).
struct PackText {
    QString unit;
    double number = 0;
};
PackText ParsePackText(const QString &text);
// The pack text rule of a warehouse call-off: only a row in status "B" or
// "R" (or not stored yet, without a status) takes `text` (BestellEinheit := unit, Bestellgewicht := number, at
// least 1 for a piece unit); any other row gets `oldText` back and the
// answer is message 20033 (0 when the text was taken).
int ApplyPackText(ArticleRecord &row, const QString &text, const QString &oldText, const QString &pieceUnits);

// The change line of a stored order row, empty when none of Li_BestellNr,
// Li_Name, ArtikelNummer, Bestellref, Status, KundenNummer and the quantity
// changed.
struct SupplierOrderSnapshot {
    QString article, reference, status, supplier, supplierName, supplierArticle, unit;
    bool contract = false;
    double quantity = 0; // ordered weight, of a contract its contract weight

    static SupplierOrderSnapshot Of(const ArticleRecord &row);
};
QString SupplierOrderChangeLine(const SupplierOrderSnapshot &before, const SupplierOrderSnapshot &after);

// The file of an order's PDF: the reference with "/" and every character a
// file name cannot hold replaced by "_", extension "PDF", inside `folder`.
// Empty for a reference that names no file.
QString OrderPdfPath(const QString &folder, const QString &reference);

// ---- the commands

// BUCHELAGERLEFERSCHEIN, LAGERLEFERSCHEINKONTRAKT, LAGERLEFERSCHEINABRUF and
// LAGERABRUF: 1 article, 2 supplier number, 3 customer order reference,
// 4 packs, 5 weight per pack, 6 unit, 7 purchase price, 8 harvest date,
// 9 pack text (LAGERABRUF), 10 supplier slot, 11 contract number.
struct SupplierOrderCommand {
    QString article;
    QString supplier;
    QString reference;
    int packs = 0;
    double weight = 0;
    QString unit;
    double price = 0;
    QString harvest;
    QString packText;
    int slot = 0;
    QString contract;

    static SupplierOrderCommand Parse(const QString &parameters);
};

// The line the article mask sends with its order commands ("bestellen",
// "Kontrakt", "Kontraktabruf", "Lagerabruf"): the values of the article's
// supplier slot with the packs given.
QString ArticleOrderParameters(const QString &article, const QString &supplier, int packs, double weight,
                               const QString &unit, double price, const QString &harvest, int slot,
                               const QString &contract);

// The order actions of the article mask without a window: the values of the
// article's supplier slot (the active one for 0) with the packs given go as
// BUCHELAGERLEFERSCHEIN, LAGERLEFERSCHEINKONTRAKT, LAGERLEFERSCHEINABRUF (with
// the slot's KontraktNr) to the order list, or as LAGERABRUF to the
// warehouse call-off list. False when the article or the slot's supplier is
// missing or the list refused; `answer` gets the list's answer.
enum class ArticleOrderKind { Order, Contract, ContractCallOff, WarehouseCallOff };
bool SendArticleOrder(DbDatabase &database, const QString &articleTable, const QString &article, ArticleOrderKind kind,
                      int slot, int packs, QString *answer = nullptr);

// LAGERZUGANG on the order list: 1 article, 2 delivery-note number, 3 date,
// 4 order-reference prefix, 5 packs, 6 weight per pack, 7 contract number
// (on the warehouse list the remark), 8 supplier slot.
struct SupplierReceiptCommand {
    QString article;
    QString deliveryNote;
    QString date;
    QString reference;
    int packs = 0;
    double weight = 0;
    QString contract;
    int slot = 0;

    static SupplierReceiptCommand Parse(const QString &parameters);
};

// The open orders of an article: rows in status "R" that are no contract.
struct OpenOrders {
    int count = 0;
    double weight = 0;
};

// The business side of both lists on one table ("LagerLieferschein" or
// "LagerAbruf"). Every range binds its values: each value goes quoted into
// the filter text, which the filter parser turns into bound conditions.
// Messages are shown (logged without a display); questions go through
// AskYesNo.
class SupplierOrderService {
public:
    SupplierOrderService(DbDatabase &database, const QString &table, const QString &articleTable,
                         const LagerSettings &settings);

    // The order (word "Bestellung"), after confirmation 20011 when open
    // orders exist; a row left without packs and references is deleted.
    bool PlaceOrder(const SupplierOrderCommand &command);
    // A contract in preparation ("KT") of the supplier is created or grows.
    bool EnterContract(const SupplierOrderCommand &command);
    // A call-off of an open contract ("KO"): refused with 20015 when there is
    // none, with 20014 when its rest is below the packs.
    bool CallOffContract(const SupplierOrderCommand &command);
    // A call-off from the external warehouse (LagerAbruf).
    bool WarehouseCallOff(const SupplierOrderCommand &command);

    // The order actions of the article mask without a window: the values of the
    // article's supplier slot (the active one for 0) with the packs given go as
    // BUCHELAGERLEFERSCHEIN, LAGERLEFERSCHEINKONTRAKT, LAGERLEFERSCHEINABRUF (with
    // the slot's KontraktNr) to the order list, or as LAGERABRUF to the
    // warehouse call-off list. False when the article or the slot's supplier is
    // missing or the list refused; `answer` gets the list's answer.
    enum class ArticleOrderKind { Order, Contract, ContractCallOff, WarehouseCallOff };
    bool SendArticleOrder(DbDatabase &database, const QString &articleTable, const QString &article,
                          ArticleOrderKind kind, int slot, int packs, QString *answer = nullptr);

    // LAGERZUGANG on the order list: "true," + the supplier number of the
    // last row booked, "false" when none was.
    QString ReceiveOrders(const SupplierReceiptCommand &command);
    // LAGERZUGANG on the warehouse list.
    QString ReceiveCallOffs(const SupplierReceiptCommand &command);

    // Sum of Restgewicht over the article's contracts that are not "KT"
    // (of one supplier when given); all articles when `article` is empty.
    double OpenContractWeight(const QString &article, const QString &supplier) const;
    // The article's KontraktRest and KontraktEinheit from its open contract
    // weight (in kilograms for a gram order unit), written when it differs.
    bool UpdateArticleContractRest(const QString &article);
    OpenOrders OpenOrdersOf(const QString &article) const;

    // Appends the lines of each call-off's Abrufliste that its contract
    // lacks and clears the call-off's list; false when cancelled.
    bool UpdateCallOffLists();

    // The rows of the reference search: Bestellref or Abrufliste holding the
    // reference (letter case ignored), ordered by DatasetID.
    QList<qint64> SearchReference(const QString &reference);

private:
    bool openRange(DbTable &table, const QString &article, const QString &condition) const;
    QString quoted(const QString &value) const;
    bool orderStep(DbTable &table, const SupplierOrderCommand &command, const QString &word);
    bool store(DbTable &table, const SupplierOrderSnapshot *before);
    bool fail(DbTable &table, const QString &article, const QString &error);
    bool confirmOpenOrders(const SupplierOrderCommand &command);
    void deleteEmpty(DbTable &table, const char *quantityField);
    bool bookContractDeliveries(const QString &contract, const QString &article);
    QString receive(const SupplierReceiptCommand &command, bool callOffs);

    DbDatabase &database_;
    QString table_;
    QString articleTable_;
    LagerSettings settings_;
};

// KontraktRest of every article that has contract rows in `table`.
void UpdateContractRests(DbDatabase &database, const QString &table, const QString &articleTable);

// The services registered under the list handlers' names
// ("LagerLieferschein", "LagerAbruf"); the list windows register under the
// same names for their window commands, which fall through to them.
class TKalvo_SupplierOrderHandler : public TAbstractHandler {
public:
    // `database` null: the database module's at each command; `settings`
    // null: [Lager] of the program INI.
    TKalvo_SupplierOrderHandler(const QString &table, DbDatabase *database = nullptr,
                                tZeb_MemIniFile *settings = nullptr);
    ~TKalvo_SupplierOrderHandler() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

    // "BestRef suchen..": the rows holding the reference, which GETBESTELLREF
    // answers from then on.
    QList<qint64> SearchReference(const QString &reference);

private:
    DbDatabase *database() const;

    QString table_;
    DbDatabase *database_;
    tZeb_MemIniFile *settings_;
    QString lastReference_;
};
