// The article rules on one record without a database: units, prices,
// supplier slots, shop price, generated numbers, dates, EAN codes and the
// preparation methods.
#include "DomainTestSupport.h"

#include "core/Zeb_Ean.h"
#include "core/Zeb_IniFiles.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Units.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// An empty article row with the declared fields of the article table.
class ArticleRow {
public:
    // row_ is declared before article_ and is therefore built first. It holds one null QVariant
    // per declared field of the article table, and article_ works on that row.
    ArticleRow() : row_(Defs(), QVariantList(Defs().size())), article_(row_) {}
    ArticleRecord &operator*() { return article_; }
    ArticleRecord *operator->() { return &article_; }
    void set(const QString &field, const QVariant &value)
    {
        // Fails the test if the record refuses the field or value, naming the field in the
        // message.
        ASSERT_TRUE(article_.setValue(field, value)) << field.toStdString();
    }

private:
    // Field definitions come from the catalogue entry for the object "Lager", so these rows have
    // the same fields as the article table.
    static const QList<DbFieldDef> &Defs() { return CatalogueEntryOfObject(QStringLiteral("Lager"))->def.fields(); }
    DbRecordValues row_;
    RowArticle article_;
};

// Reads the settings from an empty in-memory INI, so every setting has the value
// LagerSettings::Read falls back to.
LagerSettings Defaults()
{
    tZeb_MemIniFile ini(QString(), false, false, false);
    return LagerSettings::Read(&ini);
}

TEST(ArticleUnits, ListsCompareWholeEntriesIgnoringCase)
{
    const QString pieces = Defaults().pieceUnits;
    struct Case {
        const char *unit;
        bool gram, gramValue, gramBooking, kilogram, piece;
    };
    // "g" is in all three gram lists, "GR." only in the booking list, and "ml" only in the value
    // list. "Kg" and "Liter" count as kilogram units. The default piece list matches regardless of
    // case ("karton", "ST"), while partial names ("S", "GRAM") and empty text match nothing.
    for (const Case &c :
         {Case{"g", true, true, true, false, false}, Case{"GR.", false, false, true, false, false},
          Case{"ml", false, true, false, false, false}, Case{"Kg", false, false, false, true, false},
          Case{"Liter", false, false, false, true, false}, Case{"karton", false, false, false, false, true},
          Case{"Schachtel", false, false, false, false, true}, Case{"Stück", false, false, false, false, true},
          Case{"ST", false, false, false, false, true}, Case{"S", false, false, false, false, false},
          Case{"GRAM", false, false, false, false, false}, Case{"", false, false, false, false, false}}) {
        const QString unit = QString::fromUtf8(c.unit);
        EXPECT_EQ(IsGramUnit(unit), c.gram) << c.unit;
        EXPECT_EQ(IsGramValueUnit(unit), c.gramValue) << c.unit;
        EXPECT_EQ(IsGramBookingUnit(unit), c.gramBooking) << c.unit;
        EXPECT_EQ(IsKilogramUnit(unit), c.kilogram) << c.unit;
        EXPECT_EQ(IsPieceUnit(unit, pieces), c.piece) << c.unit;
    }
    tZeb_MemIniFile ini(QString(), false, false, false);
    // A configured stueckgut list replaces the default entirely: "dose" now matches, and "KARTON"
    // no longer does.
    ini.WriteString(QStringLiteral("LAGER"), QStringLiteral("stueckgut"), QStringLiteral("ST,DOSE"));
    EXPECT_TRUE(IsPieceUnit(QStringLiteral("dose"), LagerSettings::Read(&ini).pieceUnits));
    EXPECT_FALSE(IsPieceUnit(QStringLiteral("KARTON"), LagerSettings::Read(&ini).pieceUnits));
}

TEST(ArticleUnits, NumberAndUnitTexts)
{
    struct Case {
        const char *text;
        bool hasNumber;
        double number;
        const char *unit;
    };
    // The number may use a comma or a point and may come before or after the unit. A trailing dot
    // is dropped from the unit ("St."), and "ca." is skipped. Without a number, hasNumber is
    // false, the number is 0 and the unit is the whole text.
    for (const Case &c : {Case{"250 g", true, 250, "g"}, Case{"1 kg", true, 1, "kg"}, Case{"0,5kg", true, 0.5, "kg"},
                          Case{"1.25 KG", true, 1.25, "KG"}, Case{"Sack 25", true, 25, "Sack"},
                          Case{"ca. 100 g", true, 100, "g"}, Case{"G", false, 0, "G"}, Case{"100", true, 100, ""},
                          Case{"12 St.", true, 12, "St"}, Case{"", false, 0, ""}}) {
        const UnitQuantity q = ParseUnitQuantity(QString::fromUtf8(c.text));
        EXPECT_EQ(q.hasNumber, c.hasNumber) << c.text;
        EXPECT_DOUBLE_EQ(q.number, c.number) << c.text;
        EXPECT_EQ(q.unit, QString::fromUtf8(c.unit)) << c.text;
    }
}

TEST(ArticlePrices, CalculationTable)
{
    const LagerSettings settings = Defaults();
    // Slot 1: 0.5 + 1 + 10 × 1.2 × 1.05 = 14.1; active, so the current
    // supplier takes it over.
    {
        ArticleRow a;
        a.set(QStringLiteral("Einstandspreisohne1"), 10);
        a.set(QStringLiteral("ZuschlagProzent1"), 20);
        a.set(QStringLiteral("Zuschlag2Prozent1"), 5);
        a.set(QStringLiteral("Zuschlag1"), 1);
        a.set(QStringLiteral("ZuschlagA1"), 0.5);
        a.set(QStringLiteral("LieferKundennummer1"), QStringLiteral("L1"));
        a.set(QStringLiteral("Liefaktiv1"), true);
        a.set(QStringLiteral("Einstandspreisohne2"), 0);
        a.set(QStringLiteral("Zuschlag2"), 3);
        a.set(QStringLiteral("Mwst"), 8.1);
        CalculatePrices(*a, settings);
        // Slot 2 has an Einstandspreis of 0, so its Einkaufspreis stays 0 despite Zuschlag2 = 3.
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("Einkaufspreisohne1")), 14.1);
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("Einkaufspreisohne2")), 0);
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EinkaufspreisOhne")), 14.1);
        EXPECT_EQ(a->text(QStringLiteral("LieferKundennummer")), QStringLiteral("L1"));
        // The current price times 1 + 8.1 %: 14.1 × 1.081 = 15.2421.
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EinkaufspreisMitMwst")), 15.2421);
    }
    // Value of goods: price per gram × stock in kilograms.
    struct Stock {
        const char *mengenEinheit, *bestandEinheit;
        double warenwert;
    };
    // The total stock is BestandMenge1 plus BestandMenge4 = 3. A gram or millilitre price against
    // kilogram or litre stock is scaled by 1000: 0.02 × 1000 × 3 = 60. With KG against KG, or G
    // against ST, the value is 0.02 × 3 = 0.06.
    for (const Stock &c : {Stock{"G", "KG", 60}, Stock{"250 g", "kg", 60}, Stock{"ML", "Liter", 60},
                           Stock{"KG", "KG", 0.06}, Stock{"G", "ST", 0.06}}) {
        ArticleRow a;
        a.set(QStringLiteral("MengenEinheit"), QString::fromLatin1(c.mengenEinheit));
        a.set(QStringLiteral("BestandEinheit"), QString::fromLatin1(c.bestandEinheit));
        a.set(QStringLiteral("EinkaufspreisOhne"), 0.02);
        a.set(QStringLiteral("BestandMenge1"), 1);
        a.set(QStringLiteral("BestandMenge4"), 2);
        CalculatePrices(*a, settings);
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("BestandMengeGesamt")), 3) << c.mengenEinheit;
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("Warenwert")), c.warenwert) << c.mengenEinheit;
    }
    // List price without VAT at both rates.
    struct Vat {
        double mitMwst, mwst, ohneMwst, einkaufMit;
    };
    // The list price is divided by 1 + rate/100, so 10.26 / 1.026 = 10, 21.62 / 1.081 = 20, and
    // 0.12 / 1.026 ≈ 0.11696, which is expected as 0.117. The purchase price gets the same rate
    // added: 5 × 1.026 = 5.13 and 5 × 1.081 = 5.405.
    for (const Vat &c : {Vat{10.26, 2.6, 10.0, 5.13}, Vat{21.62, 8.1, 20.0, 5.405}, Vat{0.12, 2.6, 0.117, 5.13},
                         Vat{0, 8.1, 0, 5.405}}) {
        ArticleRow a;
        a.set(QStringLiteral("ListenpreisMitMwst"), c.mitMwst);
        a.set(QStringLiteral("Mwst"), c.mwst);
        a.set(QStringLiteral("EinkaufspreisOhne"), 5);
        CalculatePrices(*a, settings);
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("ListenPreisOhneMwst")), c.ohneMwst) << c.mitMwst;
        EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EinkaufspreisMitMwst")), c.einkaufMit) << c.mitMwst;
    }
    // A bulk update keeps the slot prices as stored.
    ArticleRow bulk;
    bulk.set(QStringLiteral("Einstandspreisohne1"), 10);
    bulk.set(QStringLiteral("Einkaufspreisohne1"), 7);
    // The third argument marks a bulk update; with it, the stored slot price 7 is not recomputed
    // from the Einstandspreis 10.
    CalculatePrices(*bulk, settings, true);
    EXPECT_DOUBLE_EQ(bulk->number(QStringLiteral("Einkaufspreisohne1")), 7);
}

TEST(ArticlePrices, ShopEndPrice)
{
    const QString pieces = Defaults().pieceUnits;
    struct Case {
        const char *pack;
        double list;
        const char *bestandEinheit;
        double price;
    };
    // The grams in the pack turn the list price into a kilogram price: 0.12 for "100 g" gives 12,
    // and 0.3 for "50 gr" gives 15. A piece stock unit (ST), a piece pack ("1 Dose") or an empty
    // pack keeps the list price. An empty stock unit is expected to scale like kg.
    for (const Case &c : {Case{"100 g", 0.12, "kg", 12}, Case{"100 g", 0.12, "ST", 0.12},
                          Case{"ca. 50 gr", 0.3, "kg", 15}, Case{"0,5 kg", 40, "kg", 20},
                          Case{"1 Dose", 18.5, "kg", 18.5}, Case{"", 4.2, "kg", 4.2}, Case{"100 g", 0.12, "", 12}}) {
        EXPECT_DOUBLE_EQ(
            ShopEndPrice(QString::fromLatin1(c.pack), c.list, QString::fromLatin1(c.bestandEinheit), pieces), c.price)
            << c.pack << " " << c.bestandEinheit;
    }
    // Stored only above 0, and only with BerechneShopPreis.
    LagerSettings settings = Defaults();
    ArticleRow a;
    a.set(QStringLiteral("VerpackungShop"), QStringLiteral("100 g"));
    a.set(QStringLiteral("EndPreisShop"), 3);
    a.set(QStringLiteral("ListenpreisMitMwst"), 0);
    // A list price of 0 leaves the stored shop price 3 alone.
    ApplyArticleFieldChange(*a, QStringLiteral("ListenpreisMitMwst"), settings);
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EndPreisShop")), 3);
    a.set(QStringLiteral("ListenpreisMitMwst"), 0.12);
    // With BerechneShopPreis off, even a valid list price does not touch EndPreisShop.
    settings.berechneShopPreis = false;
    ApplyArticleFieldChange(*a, QStringLiteral("ListenpreisMitMwst"), settings);
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EndPreisShop")), 3);
    settings.berechneShopPreis = true;
    // A change of VerpackungShop also triggers the calculation: 0.12 per 100 g gives 12.
    ApplyArticleFieldChange(*a, QStringLiteral("VerpackungShop"), settings);
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EndPreisShop")), 12);
}

TEST(ArticlePrices, ChangedFieldsThatRecompute)
{
    LagerSettings settings = Defaults();
    struct Case {
        const char *field;
        bool recomputes;
    };
    // The default list matches field names regardless of case, with an optional slot digit 1 to 5
    // ("ZuschlagA5" matches, "ZuschlagA6" doesn't). "Zuschlag2" therefore counts as Zuschlag of
    // slot 2. Mwst and text fields recompute nothing by default.
    for (const Case &c :
         {Case{"ListenpreisMitMwst", true}, Case{"einstandspreisohne", true}, Case{"EinstandsPreisOhne3", true},
          Case{"ZuschlagA5", true}, Case{"ZuschlagA6", false}, Case{"Zuschlag2Prozent", true}, Case{"Zuschlag2", true},
          Case{"Mwst", false}, Case{"Bezeichnung_D", false}})
        EXPECT_EQ(RecomputesPrices(QString::fromLatin1(c.field), settings), c.recomputes) << c.field;
    // A changed slot price recomputes through the trailing digit.
    ArticleRow a;
    a.set(QStringLiteral("LieferKundennummer2"), QStringLiteral("L2"));
    a.set(QStringLiteral("Liefaktiv2"), true);
    a.set(QStringLiteral("EinstandsPreisOhne2"), 8);
    // Slot 2 has a supplier number and is active, so its price 8, with no surcharges, also becomes
    // the current purchase price.
    ApplyArticleFieldChange(*a, QStringLiteral("EinstandsPreisOhne2"), settings);
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EinkaufspreisOhne2")), 8);
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("EinkaufspreisOhne")), 8);
    // The list written back at start keeps a configured value.
    tZeb_MemIniFile ini(QString(), false, false, false);
    // With nothing configured, the default list is written into the INI.
    WriteBerechnePreise(&ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Lager"), QStringLiteral("BerechnePreise"), QString()),
              QStringLiteral("ListenpreisMitMwst,EinstandsPreisOhne,Zuschlag,ZuschlagProzent,Zuschlag2Prozent,"
                             "ZUSCHLAGA"));
    // A configured list is left in place when written back, and then Mwst recomputes, matched here
    // as "MWST".
    ini.WriteString(QStringLiteral("Lager"), QStringLiteral("BerechnePreise"), QStringLiteral("Mwst"));
    WriteBerechnePreise(&ini);
    EXPECT_TRUE(RecomputesPrices(QStringLiteral("MWST"), LagerSettings::Read(&ini)));
}

TEST(ArticleSlots, ActivatingCopyingAndDeleting)
{
    const LagerSettings settings = Defaults();
    ArticleRow a;
    a.set(QStringLiteral("Lieferant1"), QStringLiteral("Teekontor"));
    a.set(QStringLiteral("LieferKundennummer1"), QStringLiteral("10020"));
    a.set(QStringLiteral("MengenEinheit1"), QStringLiteral("250 g"));
    a.set(QStringLiteral("BestandMenge1"), 4);
    a.set(QStringLiteral("Lieferant3"), QStringLiteral("Ohne Nummer"));
    a.set(QStringLiteral("Lieferant2"), QStringLiteral("Sacklieferant"));
    a.set(QStringLiteral("LieferKundennummer2"), QStringLiteral("10021"));
    a.set(QStringLiteral("MengenEinheit2"), QStringLiteral("Sack 25"));
    a.set(QStringLiteral("Liefaktiv1"), true);
    // Activating slot 1 copies its supplier and stock to the current fields. Its unit "250 g"
    // splits into order unit g and weight 250, with order quantity 1.
    ApplyArticleFieldChange(*a, QStringLiteral("Liefaktiv1"), settings);
    EXPECT_EQ(ActiveSlot(*a), 1);
    EXPECT_EQ(a->text(QStringLiteral("Lieferant")), QStringLiteral("Teekontor"));
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("Bestandmenge")), 4);
    EXPECT_EQ(a->text(QStringLiteral("BestellEinheit")), QStringLiteral("g"));
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("Bestellgewicht")), 250);
    EXPECT_EQ(a->value(QStringLiteral("Bestellmenge")).toLongLong(), 1);

    // A current-supplier field goes to the active slot.
    a.set(QStringLiteral("LIArtikelNummer"), QStringLiteral("TK-77"));
    // A current-supplier field is copied into the numbered field of the active slot, here slot 1.
    ApplyArticleFieldChange(*a, QStringLiteral("LIArtikelNummer"), settings);
    EXPECT_EQ(a->text(QStringLiteral("LIArtikelNummer1")), QStringLiteral("TK-77"));

    // Slot 3 has no supplier number: no slot stays active.
    a.set(QStringLiteral("Liefaktiv3"), true);
    // Slot 3 has no LieferKundennummer3, so its activation fails and every Liefaktiv flag is
    // cleared, slot 1's as well.
    ApplyArticleFieldChange(*a, QStringLiteral("Liefaktiv3"), settings);
    EXPECT_EQ(ActiveSlot(*a), 0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(a->flag(QStringLiteral("Liefaktiv") + QString::number(i))) << i;

    // Slot 2 comes to the current supplier; slot 1 kept what it had.
    a.set(QStringLiteral("Liefaktiv2"), true);
    // The current fields are refilled from slot 2. LIArtikelNummer becomes empty because slot 2
    // has none, and "Sack 25" gives unit Sack and weight 25.
    ApplyArticleFieldChange(*a, QStringLiteral("Liefaktiv2"), settings);
    EXPECT_EQ(ActiveSlot(*a), 2);
    EXPECT_EQ(a->text(QStringLiteral("Lieferant")), QStringLiteral("Sacklieferant"));
    EXPECT_EQ(a->text(QStringLiteral("LIArtikelNummer")), QString());
    EXPECT_EQ(a->text(QStringLiteral("LIArtikelNummer1")), QStringLiteral("TK-77"));
    EXPECT_EQ(a->text(QStringLiteral("BestellEinheit")), QStringLiteral("Sack"));
    EXPECT_DOUBLE_EQ(a->number(QStringLiteral("Bestellgewicht")), 25);

    struct Unit {
        const char *mengenEinheit, *einheit;
        double gewicht;
    };
    // Without a number the weight is 1 ("Karton"). A comma decimal is parsed ("0,5 kg" gives 0.5).
    // Bestellmenge stays null on a fresh row.
    for (const Unit &c : {Unit{"250 g", "g", 250}, Unit{"1 kg", "kg", 1}, Unit{"Sack 25", "Sack", 25},
                          Unit{"Karton", "Karton", 1}, Unit{"0,5 kg", "kg", 0.5}}) {
        ArticleRow b;
        b.set(QStringLiteral("MengenEinheit"), QString::fromLatin1(c.mengenEinheit));
        ApplyOrderUnit(*b, settings, true);
        EXPECT_EQ(b->text(QStringLiteral("BestellEinheit")), QString::fromLatin1(c.einheit)) << c.mengenEinheit;
        EXPECT_DOUBLE_EQ(b->number(QStringLiteral("Bestellgewicht")), c.gewicht) << c.mengenEinheit;
        EXPECT_TRUE(b->value(QStringLiteral("Bestellmenge")).isNull());
    }

    // Deleting the active slot clears its fields and leaves no slot active; slot 1 keeps its data.
    DeleteSlot(*a, 2);
    EXPECT_EQ(ActiveSlot(*a), 0);
    EXPECT_EQ(a->text(QStringLiteral("Lieferant2")), QString());
    EXPECT_EQ(a->text(QStringLiteral("LieferKundennummer2")), QString());
    EXPECT_TRUE(a->value(QStringLiteral("BestandMenge2")).isNull());
    EXPECT_EQ(a->text(QStringLiteral("Lieferant1")), QStringLiteral("Teekontor"));
}

TEST(ArticleNumbers, GeneratedNumbersAndEan)
{
    // A fixed seed makes the random part the same on every run.
    QRandomGenerator random(42);
    const QRegularExpression shape(QStringLiteral("^\\d{3}\\.\\d{3}\\.\\d{2}$"));
    // Covers both ends of the day, including the last millisecond, which must still fit the digit
    // pattern.
    for (const QTime &time : {QTime(0, 0), QTime(0, 0, 1), QTime(12, 0), QTime(23, 59, 59, 999)}) {
        const QString number = GenerateArticleNumber(random, time);
        EXPECT_TRUE(shape.match(number).hasMatch()) << number.toStdString();
    }
    // Midnight: the time part is 0.
    EXPECT_TRUE(GenerateArticleNumber(random, QTime(0, 0)).endsWith(QStringLiteral(".000.00")));

    struct Case {
        const char *digits, *code;
    };
    // Twelve digits get the check digit appended. A valid 13-digit code comes back unchanged.
    // Shorter input is zero-padded ("12345" becomes 000000012345 plus 7), and any non-digit gives
    // empty.
    for (const Case &c : {Case{"400638133393", "4006381333931"}, Case{"590123412345", "5901234123457"},
                          Case{"9780201379624", "9780201379624"}, Case{"275310000001", "2753100000019"},
                          Case{"12345", "0000000123457"}, Case{"12a456789012", ""}})
        EXPECT_EQ(Ean13(QString::fromLatin1(c.digits)), QString::fromLatin1(c.code)) << c.digits;
    // Weights alternate 1 and 3: 4+0+3+1+3+9 = 20 plus 3 × (0+6+8+3+3+3) = 69 gives 89, and 10 − 9
    // = 1.
    EXPECT_EQ(ean13CheckDigit(QStringLiteral("400638133393")), 1);
}

TEST(ArticleDates, ExpiryDeliveryAndStoreRules)
{
    const LagerSettings settings = Defaults();
    struct Expiry {
        int haltbarkeit;
        const char *verfall;
    };
    // The shelf life is added in months to the order date 31.01.2025. 24 months give 31.01.2027,
    // and one month is clamped to the end of February, 28.02.2025. Zero or negative means
    // "unbegrenzt".
    for (const Expiry &c :
         {Expiry{24, "31.01.2027"}, Expiry{1, "28.02.2025"}, Expiry{0, "unbegrenzt"}, Expiry{-3, "unbegrenzt"}}) {
        ArticleRow a;
        a.set(QStringLiteral("Bestelldatum"), QDate(2025, 1, 31));
        a.set(QStringLiteral("Haltbarkeit"), c.haltbarkeit);
        ApplyExpiryDate(*a, settings);
        EXPECT_EQ(a->text(QStringLiteral("Verfalldatum")), QString::fromLatin1(c.verfall)) << c.haltbarkeit;
    }
    ArticleRow a;
    a.set(QStringLiteral("Haltbarkeit"), 6);
    a.set(QStringLiteral("Verfalldatum"), QStringLiteral("bleibt"));
    ApplyExpiryDate(*a, settings);
    // With no order date set, the existing text is kept.
    EXPECT_EQ(a->text(QStringLiteral("Verfalldatum")), QStringLiteral("bleibt"));

    a.set(QStringLiteral("Lieferzeit"), 10);
    a.set(QStringLiteral("Liefertermin"), QDate(2025, 5, 5));
    // Without an order date, a change of Lieferzeit clears the old delivery date.
    ApplyArticleFieldChange(*a, QStringLiteral("Lieferzeit"), settings);
    EXPECT_TRUE(a->value(QStringLiteral("Liefertermin")).isNull());
    a.set(QStringLiteral("Bestelldatum"), QDate(2025, 12, 28));
    ApplyArticleFieldChange(*a, QStringLiteral("Lieferzeit"), settings);
    // 28.12.2025 plus 10 days crosses the year end to 07.01.2026.
    EXPECT_EQ(a->value(QStringLiteral("Liefertermin")).toDate(), QDate(2026, 1, 7));

    struct Status {
        const char *before, *after;
    };
    // Setting the order proposal flag turns status "00" or empty into "02" and leaves "04" as it
    // is.
    for (const Status &c : {Status{"00", "02"}, Status{"04", "04"}, Status{"", "02"}}) {
        ArticleRow b;
        b.set(QStringLiteral("Status"), QString::fromLatin1(c.before));
        b.set(QStringLiteral("Bestellvorschlag"), true);
        ApplyArticleFieldChange(*b, QStringLiteral("Bestellvorschlag"), settings);
        EXPECT_EQ(b->text(QStringLiteral("Status")), QString::fromLatin1(c.after)) << c.before;
    }

    // Leaving: a scale price needs a weight; a new list price is dated.
    ArticleRow c;
    c.set(QStringLiteral("Artikelnummer"), QStringLiteral("T-100"));
    c.set(QStringLiteral("Staffelpreis"), true);
    c.set(QStringLiteral("Gewicht"), 0.01);
    const QDateTime now(QDate(2025, 3, 1), QTime(10, 0));
    // With a new list price, a weight of 0.01 is rejected for a scale price. The check returns
    // message 20010 with the article number, clears Staffelpreis and stamps LetztePreisAenderung
    // with the given time.
    const ArticleLeaveCheck check = ApplyArticleLeave(*c, true, now);
    EXPECT_EQ(check.message, 20010);
    EXPECT_EQ(check.argument, QStringLiteral("T-100"));
    EXPECT_FALSE(c->flag(QStringLiteral("Staffelpreis")));
    EXPECT_EQ(c->value(QStringLiteral("LetztePreisAenderung")).toDateTime(), now);
    c.set(QStringLiteral("Staffelpreis"), true);
    c.set(QStringLiteral("Gewicht"), 0.1);
    // With weight 0.1 the check passes with message 0 and the flag stays set.
    EXPECT_EQ(ApplyArticleLeave(*c, false, now).message, 0);
    EXPECT_TRUE(c->flag(QStringLiteral("Staffelpreis")));
}

TEST(ArticleZubereitung, WrittenWithTildeReadWithEither)
{
    // Entries are joined with '~'. Trailing empty entries are dropped and inner ones kept
    // ("Chai~~Mate"), and an empty list gives empty text.
    EXPECT_EQ(WriteZubereitung({QStringLiteral("Sencha-Do"), QStringLiteral("Eis-Tee"), QString()}),
              QStringLiteral("Sencha-Do~Eis-Tee"));
    EXPECT_EQ(WriteZubereitung({QStringLiteral("Chai"), QString(), QStringLiteral("Mate")}),
              QStringLiteral("Chai~~Mate"));
    EXPECT_EQ(WriteZubereitung({}), QString());
    struct Case {
        const char *text, *name;
        int rank;
    };
    // The rank is the 1-based position of the name, compared regardless of case, with either '~'
    // or '|' as separator. An inner empty entry still takes a position, so Mate is 3 in
    // "Chai~~Mate". A missing or empty name gives 0.
    for (const Case &c : {Case{"Sencha-Do~Eis-Tee", "Eis-Tee", 2}, Case{"Sencha-Do|Eis-Tee|Mate", "mate", 3},
                          Case{"Chai~~Mate", "Mate", 3}, Case{"Chai~~Mate", "Eis-Tee", 0},
                          Case{"Europäisch", "Europäisch", 1}, Case{"", "Chai", 0}, Case{"Chai~", "", 0}})
        EXPECT_EQ(ZubereitungRank(QString::fromUtf8(c.text), QString::fromUtf8(c.name)), c.rank)
            << c.text << " " << c.name;
    // Reading back restores the inner empty entry, so writing and reading round-trip.
    EXPECT_EQ(ReadZubereitung(WriteZubereitung({QStringLiteral("A"), QString(), QStringLiteral("C")})),
              (QStringList{QStringLiteral("A"), QString(), QStringLiteral("C")}));
}

} // namespace
