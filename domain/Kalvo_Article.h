#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariant>

class DbDataSet;
class DbDatabase;
class DbRecordValues;
class QRandomGenerator;
class tZeb_MemIniFile;

// The business rules of the article table: prices, supplier slots, shop end
// price, generated numbers, dates, EAN codes and preparation methods. They
// work on one record, whatever holds it: the mask's data set or a row read
// under its lock.

// One article record. Field names ignore letter case.
class ArticleRecord {
public:
    virtual ~ArticleRecord() = default;
    virtual QVariant value(const QString &field) const = 0;
    // False when the field is missing or the value does not fit it.
    virtual bool setValue(const QString &field, const QVariant &value) = 0;

    // Money and numbers as a double, 0 for null.
    double number(const QString &field) const;
    QString text(const QString &field) const;
    bool flag(const QString &field) const;
};

// The current record of a data set (which must be editing to be changed).
class DataSetArticle : public ArticleRecord {
public:
    explicit DataSetArticle(DbDataSet &dataSet) : dataSet_(dataSet) {}
    QVariant value(const QString &field) const override;
    bool setValue(const QString &field, const QVariant &value) override;

private:
    DbDataSet &dataSet_;
};

// A row as the engine's atomic update hands it over.
class RowArticle : public ArticleRecord {
public:
    explicit RowArticle(DbRecordValues &row) : row_(row) {}
    QVariant value(const QString &field) const override;
    bool setValue(const QString &field, const QVariant &value) override;

private:
    DbRecordValues &row_;
};

// Section [Lager] of the program INI as the article rules read it.
struct LagerSettings {
    QStringList berechnePreise;
    bool beiLieferantBuchen = true;
    bool keineBestandsfuehrung = true;
    bool berechneVerfallsDatum = true;
    bool berechneShopPreis = true;
    bool autoArtikelNr = true;
    bool statistikIntern = false;
    QStringList abrufInternBei;
    QString pieceUnits;
    QString mischTeeBasisPreis;
    QStringList zubereitungsNames;
    QString statistik[4]; // Statistik1 .. Statistik4

    // Null: the program INI; defaults without one.
    static LagerSettings Read(tZeb_MemIniFile *ini = nullptr);
};

// Writes BerechnePreise with its value (its default when missing) back, so
// that the INI shows the list; done once when the article handler starts.
void WriteBerechnePreise(tZeb_MemIniFile *ini);

constexpr int kSupplierSlots = 5;

// Whether a change of `field` recomputes prices: the field, or its name
// without a trailing slot digit, is in BerechnePreise.
bool RecomputesPrices(const QString &field, const LagerSettings &settings);

// The fields copied between the current supplier and the active slot; with
// `withStock` followed by BestandMenge.
QStringList SupplierFields(bool withStock);

// The active slot (1..5), 0 when none is active.
int ActiveSlot(const ArticleRecord &article);
void CopySlotToCurrent(ArticleRecord &article, int slot, bool withStock);
void CopyCurrentToSlot(ArticleRecord &article, int slot, bool withStock);

// Price calculation: purchase prices of the slots (skipped with `bulk`, the
// store of a bulk update), the active slot into the current supplier, total
// stock, list price without VAT, purchase price with VAT, value of goods.
void CalculatePrices(ArticleRecord &article, const LagerSettings &settings, bool bulk = false);

// BestellEinheit and Bestellgewicht from MengenEinheit ("250 g" -> g, 250;
// "Sack 25" -> Sack, 25), at least 1 for piece units; Bestellmenge 1 unless
// `fromRecalculation`.
void ApplyOrderUnit(ArticleRecord &article, const LagerSettings &settings, bool fromRecalculation);

// Activates slot n when its LieferKundennummer is set (every slot inactive
// otherwise), copies the active slot into the current supplier and sets the
// order unit.
void ActivateSlot(ArticleRecord &article, int slot, const LagerSettings &settings);

// Clears every supplier field of slot n and makes it inactive.
void DeleteSlot(ArticleRecord &article, int slot);

// What a changed field does to the rest of the record: a current-supplier
// field goes to the active slot, a Liefaktiv field switches the slot, a slot
// field of the active slot comes to the current supplier, BerechnePreise
// fields recompute, the list price or pack text recompute the shop price,
// Lieferzeit the delivery date, Bestellvorschlag the status.
void ApplyArticleFieldChange(ArticleRecord &article, const QString &field, const LagerSettings &settings);

// The shop end price of a pack text: a weight pack ("100 g", "ca. 1 kg") of
// an article not kept in pieces costs pack × list price (list price per gram
// or kilogram), anything else the list price.
double ShopEndPrice(const QString &packText, double listPrice, const QString &bestandEinheit,
                    const QString &pieceUnits);
// Stores a shop end price above 0 into EndPreisShop (with its trace) when
// BerechneShopPreis is on.
void ApplyShopPrice(ArticleRecord &article, const LagerSettings &settings);

// A generated article number "ddd.ddd.dd" from the random source and the
// time of day.
QString GenerateArticleNumber(QRandomGenerator &random, const QTime &time);
// Sets AutoArtikelNr when it is empty or "AUTO"; a number another article
// holds already is drawn again (from `random` at `time`; without them from
// the global generator at the current time).
void AssignAutoArticleNumber(ArticleRecord &article, DbDatabase &database, const QString &table);
void AssignAutoArticleNumber(ArticleRecord &article, DbDatabase &database, const QString &table,
                             QRandomGenerator &random, const QTime &time);

// Verfalldatum from Bestelldatum and Haltbarkeit (months; "unbegrenzt" for
// none) when BerechneVerfallsDatum is on and Bestelldatum is set.
void ApplyExpiryDate(ArticleRecord &article, const LagerSettings &settings);
// Liefertermin from Bestelldatum and Lieferzeit (days); cleared without a
// Bestelldatum.
void ApplyDeliveryDate(ArticleRecord &article);

// The 13-digit code of the first 12 digits (fewer are padded with zeros on
// the left, more are cut); empty when they are not all digits.
QString Ean13(const QString &digits);
// "EAN-Gen": the first 12 characters of the existing code, or EAN1 + EAN2 +
// the next number of the counter EAN3 (master data), with the check digit.
QString GenerateEan(const QString &existingCode, DbDatabase &database);

// The rules of a store: empty BestandEinheit from MengenEinheit, TeeMischung
// from Grundtees, prices (step 1 skipped with `bulk`), shop price, expiry
// date, generated article number.
void ApplyArticleBeforeStore(ArticleRecord &article, DbDatabase &database, const QString &table,
                             const LagerSettings &settings, bool bulk = false);

// When an edited article is left: a message number for the mask (0 none)
// with its argument. 20010: Staffelpreis with Gewicht <= 0.01 (Staffelpreis
// is reset). A changed list price sets LetztePreisAenderung.
struct ArticleLeaveCheck {
    int message = 0;
    QString argument;
};
ArticleLeaveCheck ApplyArticleLeave(ArticleRecord &article, bool listPriceChanged, const QDateTime &now);
// Message 20012 (with the article number) when the article has special
// prices, shown when its list price is about to be edited; 0 otherwise.
int ListPriceEditMessage(DbDatabase &database, const QString &articleNumber);

// Preparation methods: the names of ranks 1, 2 and 3 joined by "~" (a
// missing middle rank keeps its place); read with "~" or "|".
QString WriteZubereitung(const QStringList &rankedNames);
QStringList ReadZubereitung(const QString &text);
// The rank (1..3) of a method, 0 when it has none.
int ZubereitungRank(const QString &text, const QString &name);

// Rows that refer to an article, shown before it is deleted: delivery notes,
// call-offs, movements, internal movements, special prices.
struct ArticleDetailCounts {
    int counts[5] = {0, 0, 0, 0, 0};
    // "(%3d)-%s;..." with the table names, the argument of message 20001.
    QString Text() const;
};
ArticleDetailCounts CountArticleDetails(DbDatabase &database, const QString &articleNumber);

// The customers' special prices of an article, by customer number, with the
// article bound: the list beside the article mask.
struct ArticleStatement {
    QString sql;
    QVariantList params;
};
ArticleStatement SpecialPricesOfArticle(const QString &articleNumber);
