/*
 * Declares the program's whole database schema as a fixed catalogue: one DbTableDef per table,
 * each wrapped in a KalvoTableEntry that carries an object name, an open-at-start flag and, for
 * detail tables, a master object with the field names on both sides. Each table is declared
 * through the chained TableBuilder, whose typed calls append fields in call order and whose
 * build() appends DatasetID last as the primary key. BuildCatalogue assembles the 20 entries.
 * KalvoCatalogue keeps them in a static list that lives for the whole run, and the two lookups
 * scan that list by table name or by object name, ignoring case. MissingDeclaredFields compares a
 * declared definition with a second one and returns the declared fields that the second lacks.
 */
#include "domain/Kalvo_Catalogue.h"

#include "data/engine/Zeb_DbSqlText.h"

namespace {

// Declares the fields of one table. Field names are given as comma lists;
// every table ends with DatasetID, its primary key: the row identity that
// updates, copies and renumbering rely on, while the business keys get
// indexes (unique where a duplicate would be a fault).
class TableBuilder {
public:
    // The definition starts with only a name and a description. Every adder below appends to def_
    // and returns *this, so a whole table is one chained expression that ends in build().
    TableBuilder(const QString &name, const QString &description) : def_(name, description) {}

    // Each typed adder takes a comma list, so .text("Telefon,Telefon2,Handy,Fax", 30) declares
    // four text fields of size 30 in that order. Only text passes a size; the other types get size
    // 0 from add's default.
    TableBuilder &text(const QString &names, int size) { return add(names, DbFieldType::String, size); }
    TableBuilder &memo(const QString &names) { return add(names, DbFieldType::Memo); }
    TableBuilder &integer(const QString &names) { return add(names, DbFieldType::Integer); }
    TableBuilder &floating(const QString &names) { return add(names, DbFieldType::Float); }
    TableBuilder &boolean(const QString &names) { return add(names, DbFieldType::Boolean); }
    TableBuilder &date(const QString &names) { return add(names, DbFieldType::Date); }
    TableBuilder &dateTime(const QString &names) { return add(names, DbFieldType::DateTime); }
    // Amounts are kept exactly to four places; `decimals` are the places shown
    // (4 for unit prices of weight goods, which are prices per gram).
    TableBuilder &money(const QString &names, int decimals = 2)
    {
        // money goes straight to addMoney with the caller's decimals and does not pass through
        // addOne. For example, .money("Pauschale,Versand") gives two fields showing 2 places,
        // while money declared through numbered always shows 4.
        for (const QString &name : split(names))
            def_.addMoney(name, decimals);
        return *this;
    }
    // `fields` is itself a comma list, so a compound index such as KundeArtikel over
    // "Kundennummer,ArtikelNummer" keeps that field order. The index name is independent of the
    // field names, and unique is false unless the caller asks for it.
    TableBuilder &index(const QString &name, const QString &fields, bool unique = false)
    {
        def_.addIndex(name, split(fields), unique);
        return *this;
    }
    // The fields of `names` once per suffix 1..count ("Lieferant1" ...).
    TableBuilder &numbered(const QString &names, DbFieldType type, int count, int size = 0)
    {
        // The slot number is the outer loop, so fields interleave by slot. With count 5,
        // "LIArtikelNummer,KontraktNr" yields LIArtikelNummer1, KontraktNr1, LIArtikelNummer2 …
        // KontraktNr5, which is ten fields. A count of 0 or less adds nothing.
        for (int n = 1; n <= count; ++n)
            for (const QString &name : split(names))
                addOne(name + QString::number(n), type, size);
        return *this;
    }

    DbTableDef build()
    {
        // DatasetID is appended after every declared field, so it is the last field of each table
        // built here. Any field declared after build() would not reach the returned definition.
        def_.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
        def_.setPrimaryKey({QStringLiteral("DatasetID")});
        // Returning the member by value hands out a copy. The builder keeps its own definition, so
        // a second build() would append DatasetID to it again.
        return def_;
    }

private:
    // Parts that are empty between commas, as in "A,,B", are dropped before trimming. Trimming
    // then lets the lists carry spaces after commas without those spaces entering the field names.
    static QStringList split(const QString &names)
    {
        QStringList list;
        for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list << name.trimmed();
        return list;
    }
    // Plain and numbered declarations both end in addOne, so they share one rule for money fields.
    TableBuilder &add(const QString &names, DbFieldType type, int size = 0)
    {
        for (const QString &name : split(names))
            addOne(name, type, size);
        return *this;
    }
    void addOne(const QString &name, DbFieldType type, int size)
    {
        // Only supplier slots come here with money: purchase prices per gram.
        if (type == DbFieldType::Money)
            def_.addMoney(name, 4);
        else
            def_.addField(name, type, size);
    }

    // The definition under construction. Its field order is the order of the builder calls, with
    // DatasetID always appended last by build().
    DbTableDef def_;
};

// A plain entry sets no master object or link fields, so those members keep their defaults. The
// definition is taken by value and moved in.
KalvoTableEntry entry(const QString &object, DbTableDef def, bool openAtStart = false)
{
    KalvoTableEntry e;
    e.objectName = object;
    e.def = std::move(def);
    e.openAtStart = openAtStart;
    return e;
}

KalvoTableEntry detail(const QString &object, DbTableDef def, const QString &master, const QString &masterFields,
                       const QString &linkFields, bool openAtStart = false)
{
    // Reuses entry for the common members, then records the master's object name and two field
    // names: masterFields is named in the master's table and linkFields in this one. For example,
    // Ansprechpartner pairs KundenNummer of Adressen with its own Kundennummer.
    KalvoTableEntry e = entry(object, std::move(def), openAtStart);
    e.masterObject = master;
    e.masterFields = masterFields;
    e.linkFields = linkFields;
    return e;
}

DbTableDef Adressen()
{
    // Customers and suppliers share this table. Only KundenNummer has a unique index, so a second
    // row with the same number is rejected. Matchcode, Name and E_Mail have non-unique indexes, so
    // duplicates there are stored.
    return TableBuilder(QStringLiteral("Adressen"), QStringLiteral("Kunden und Lieferanten"))
        .text(QStringLiteral("KundenNummer"), 20)
        .text(QStringLiteral("Anrede,Titel"), 30)
        .text(QStringLiteral("Vorname"), 50)
        .text(QStringLiteral("Name"), 80)
        .memo(QStringLiteral("Name2"))
        .text(QStringLiteral("Namezusatz,Strasse"), 80)
        .text(QStringLiteral("Plz"), 10)
        .text(QStringLiteral("Ort,Land"), 60)
        .text(QStringLiteral("LandesCode"), 3)
        .text(QStringLiteral("Telefon,Telefon2,Handy,Fax"), 30)
        .text(QStringLiteral("E_Mail"), 100)
        .text(QStringLiteral("Internet"), 120)
        .text(QStringLiteral("Matchcode"), 40)
        .text(QStringLiteral("LiefKundenNummer"), 20)
        .dateTime(QStringLiteral("AngelegtAm,LetzteAenderung"))
        .text(QStringLiteral("RechAn"), 20)
        .text(QStringLiteral("Sprache"), 1)
        .text(QStringLiteral("Reserve1,Reserve2"), 80)
        .text(QStringLiteral("Postfach"), 30)
        .text(QStringLiteral("Postfach_Plz"), 10)
        .text(QStringLiteral("Postfach_Ort"), 60)
        .text(QStringLiteral("Zahlungsart"), 10)
        .integer(QStringLiteral("Zahlziel,SkontoZahlziel"))
        .floating(QStringLiteral("Skonto"))
        .text(QStringLiteral("Preisgruppe,KundenGruppe"), 10)
        .text(QStringLiteral("Waehrung"), 3)
        .boolean(QStringLiteral("Mahnsperre,KeineMwst,Hauptlager,Postfachaddresse,Auswahl1,Auswahl2,Auswahl3,"
                                "Liefersperre,Inaktiv,InfoKunde"))
        .memo(QStringLiteral("Bemerkung"))
        .text(QStringLiteral("BuchhaltKonto,BuchhaltGegenKonto"), 20)
        .text(QStringLiteral("Bankname"), 60)
        .text(QStringLiteral("Bankleitzahl"), 20)
        .text(QStringLiteral("Kontonummer,IBAN"), 34)
        .text(QStringLiteral("BIC"), 11)
        .boolean(QStringLiteral("ShopKunde,ShopNeuKunde"))
        .dateTime(QStringLiteral("ShopAnmeldung,ShopUpdateImport"))
        .text(QStringLiteral("ShopKundenNr"), 40)
        .index(QStringLiteral("KundenNummer"), QStringLiteral("KundenNummer"), true)
        .index(QStringLiteral("Matchcode"), QStringLiteral("Matchcode"))
        .index(QStringLiteral("Name"), QStringLiteral("Name"))
        .index(QStringLiteral("E_Mail"), QStringLiteral("E_Mail"))
        .build();
}

DbTableDef Ansprechpartner()
{
    // Kundennummer is indexed without uniqueness, so one address can hold any number of contact
    // persons.
    return TableBuilder(QStringLiteral("Ansprechpartner"), QStringLiteral("Ansprechpartner einer Adresse"))
        .text(QStringLiteral("Kundennummer"), 20)
        .text(QStringLiteral("Anrede"), 30)
        .text(QStringLiteral("Vorname"), 50)
        .text(QStringLiteral("Name"), 80)
        .text(QStringLiteral("Funktion"), 60)
        .text(QStringLiteral("Telefon,Handy"), 30)
        .text(QStringLiteral("E_Mail"), 100)
        .memo(QStringLiteral("Bemerkung"))
        .index(QStringLiteral("Kundennummer"), QStringLiteral("Kundennummer"))
        .build();
}

DbTableDef Sonderpreisliste()
{
    // Special prices keep four shown places. The compound KundeArtikel index is not unique, so the
    // same customer and article pair may appear in more than one row. A separate index covers
    // ArtikelNummer on its own.
    return TableBuilder(QStringLiteral("Sonderpreisliste"), QStringLiteral("Sonderpreise der Kunden"))
        .text(QStringLiteral("Kundennummer,ArtikelNummer"), 20)
        .text(QStringLiteral("KundenArtikelNummer"), 30)
        .money(QStringLiteral("Sonderpreis"), 4)
        .text(QStringLiteral("Bezeichnung"), 80)
        .memo(QStringLiteral("Beschreibung"))
        .text(QStringLiteral("Bemerkungen"), 255)
        .text(QStringLiteral("Name"), 80)
        .index(QStringLiteral("KundeArtikel"), QStringLiteral("Kundennummer,ArtikelNummer"))
        .index(QStringLiteral("ArtikelNummer"), QStringLiteral("ArtikelNummer"))
        .build();
}

DbTableDef Festtexte()
{
    // The Schluessel index spans Schluessel and Textgruppe and is not unique, so the same key can
    // exist in several text groups.
    return TableBuilder(QStringLiteral("Festtexte"), QStringLiteral("Feste Texte"))
        .text(QStringLiteral("Schluessel"), 60)
        .text(QStringLiteral("Bezeichnung"), 255)
        .memo(QStringLiteral("Info,ZusatzText"))
        .text(QStringLiteral("Textgruppe,Textgruppe2"), 40)
        .index(QStringLiteral("Schluessel"), QStringLiteral("Schluessel,Textgruppe"))
        .index(QStringLiteral("Textgruppe"), QStringLiteral("Textgruppe"))
        .build();
}

DbTableDef Stammdaten()
{
    // A key/value table: Schluessel is unique, and Wert holds up to 255 characters of text
    // whatever the value means.
    return TableBuilder(QStringLiteral("Stammdaten"), QStringLiteral("Stammdaten und Zähler"))
        .text(QStringLiteral("Schluessel"), 40)
        .text(QStringLiteral("Wert,Beschreibung"), 255)
        .text(QStringLiteral("Gruppe"), 40)
        .index(QStringLiteral("Schluessel"), QStringLiteral("Schluessel"), true)
        .build();
}

DbTableDef Postleitzahlen()
{
    // Neither index is unique, so one postal code may carry several places and street ranges.
    return TableBuilder(QStringLiteral("Postleitzahlen"), QStringLiteral("Postleitzahlen und Orte"))
        .text(QStringLiteral("Postleitzahl"), 10)
        .text(QStringLiteral("Ort"), 60)
        .text(QStringLiteral("Strasse"), 80)
        .text(QStringLiteral("HausNrVon,HausNrBis"), 10)
        .index(QStringLiteral("Postleitzahl"), QStringLiteral("Postleitzahl"))
        .index(QStringLiteral("Ort"), QStringLiteral("Ort"))
        .build();
}

DbTableDef Pauschsaetze()
{
    // Both amounts use money's default of two shown places.
    return TableBuilder(QStringLiteral("Pauschsaetze"), QStringLiteral("Versandpauschalen"))
        .text(QStringLiteral("Schluessel"), 80)
        .money(QStringLiteral("Pauschale,Versand"))
        .boolean(QStringLiteral("UebernahmePausch,UebernahmeVersand"))
        .index(QStringLiteral("Schluessel"), QStringLiteral("Schluessel"))
        .build();
}

DbTableDef Lager()
{
    // Sets how many numbered copies each supplier field gets. The numbered calls below name 21
    // fields, so 21 × 5 = 105 slot fields. Raising this adds new slot fields to the declaration,
    // and MissingDeclaredFields would then list them for a table created with fewer slots.
    const int supplierSlots = 5;
    // The unsuffixed supplier fields (Lieferant, EinstandspreisOhne, Zuschlag …) sit beside their
    // numbered copies Lieferant1…Lieferant5 and so on. The unsuffixed money fields ask for 4
    // places explicitly, while their numbered copies get 4 through addOne, so both show the same
    // precision.
    return TableBuilder(QStringLiteral("Lager"), QStringLiteral("Artikel"))
        .text(QStringLiteral("Artikelnummer"), 20)
        .text(QStringLiteral("AutoArtikelNr"), 12)
        .text(QStringLiteral("EANCode"), 13)
        .text(QStringLiteral("Bezeichnung_D"), 80)
        .text(QStringLiteral("Kurzbeschreibung"), 120)
        .text(QStringLiteral("Warengruppe"), 40)
        .text(QStringLiteral("Kategorie"), 80)
        .text(QStringLiteral("Status"), 2)
        .text(QStringLiteral("LagerStatus"), 3)
        .text(QStringLiteral("Lagerplatz"), 20)
        .text(QStringLiteral("Einheit"), 10)
        .floating(QStringLiteral("Gewicht,VersandGewicht"))
        .boolean(QStringLiteral("GewichtSperren,KeinVersand,Inaktiv,InventurArtikel,Bio,Auswahl1,Auswahl2,Auswahl3"))
        .text(QStringLiteral("Reserve1,Reserve2,Reserve3,Reserve4,Reserve5"), 120)
        .text(QStringLiteral("Verpackung,Einteilung"), 40)
        .text(QStringLiteral("Ziehzeit,Temperatur"), 20)
        .integer(QStringLiteral("Haltbarkeit"))
        .text(QStringLiteral("Verfalldatum"), 12)
        .text(QStringLiteral("ZubereitungMenge"), 40)
        .text(QStringLiteral("Zubereitung"), 160)
        .text(QStringLiteral("ErnteDatum"), 40)
        .text(QStringLiteral("DatumErnteVK,Herkunft"), 80)
        .text(QStringLiteral("HoeheUeber0"), 20)
        .text(QStringLiteral("Teepflanzenvarietaet,GruppeVarietaet"), 80)
        .text(QStringLiteral("GoogleLink"), 255)
        .boolean(QStringLiteral("Teemischung"))
        .text(QStringLiteral("Grundtees"), 255)
        .memo(QStringLiteral("MischteeInfo,TeeInfo_D,TeeInfo_E,TeeInfo_F,Geschmack_D,Geschmack_E,Geschmack_F,"
                             "KategorieInfo_D,KategorieInfo_E,KategorieInfo_F,Lagerung_D,Lagerung_E,Lagerung_F"))
        .boolean(QStringLiteral("ShopArtikel,neuerShopArtikel"))
        .text(QStringLiteral("VerpackungShop"), 60)
        .money(QStringLiteral("EndpreisShop"))
        .integer(QStringLiteral("DateiAnhaenge"))
        .boolean(QStringLiteral("SHOPUPDATE"))
        .money(QStringLiteral("ListenpreisMitMwst,ListenPreisOhneMwst"), 4)
        .floating(QStringLiteral("Mwst"))
        .money(QStringLiteral("EinkaufspreisOhne,EinkaufspreisMitMwst"), 4)
        .text(QStringLiteral("Preisstaffel"), 20)
        .boolean(QStringLiteral("Staffelpreis"))
        .dateTime(QStringLiteral("LetztePreisAenderung"))
        .boolean(QStringLiteral("Bestandsfuehrung"))
        .floating(QStringLiteral("Bestandmenge"))
        .text(QStringLiteral("Bestandeinheit"), 10)
        .floating(QStringLiteral("BestandMengeGesamt,MaxBestand"))
        .money(QStringLiteral("Warenwert"))
        .boolean(QStringLiteral("Lagerstatistik"))
        .dateTime(QStringLiteral("LetzteBewegung,LetzterZugang"))
        .date(QStringLiteral("InventurDatum"))
        .dateTime(QStringLiteral("AngelegtDatum"))
        .text(QStringLiteral("Lieferant"), 80)
        .text(QStringLiteral("LieferKundennummer"), 20)
        .text(QStringLiteral("LIArtikelNummer"), 30)
        .text(QStringLiteral("MengenEinheit"), 20)
        .text(QStringLiteral("LagerPack"), 40)
        .text(QStringLiteral("DatumErnte"), 20)
        .money(QStringLiteral("EinstandspreisOhne"), 4)
        .text(QStringLiteral("Waehrung"), 3)
        .money(QStringLiteral("Zuschlag"), 4)
        .floating(QStringLiteral("ZuschlagProzent,Zuschlag2Prozent"))
        .money(QStringLiteral("ZuschlagA"), 4)
        .text(QStringLiteral("Preiseinheit"), 10)
        .memo(QStringLiteral("LiefInfo"))
        .integer(QStringLiteral("Lieferzeit"))
        .dateTime(QStringLiteral("Ankunft"))
        .text(QStringLiteral("KontraktNr"), 30)
        .floating(QStringLiteral("KontraktRest"))
        .text(QStringLiteral("Kontrakteinheit"), 10)
        .integer(QStringLiteral("Bestellmenge"))
        .floating(QStringLiteral("Bestellgewicht"))
        .text(QStringLiteral("BestellEinheit"), 10)
        .boolean(QStringLiteral("Bestellvorschlag"))
        .date(QStringLiteral("Bestelldatum,Liefertermin"))
        .numbered(QStringLiteral("Lieferant"), DbFieldType::String, supplierSlots, 80)
        .numbered(QStringLiteral("LieferKundennummer"), DbFieldType::String, supplierSlots, 20)
        .numbered(QStringLiteral("MengenEinheit"), DbFieldType::String, supplierSlots, 20)
        .numbered(QStringLiteral("LagerPack"), DbFieldType::String, supplierSlots, 40)
        .numbered(QStringLiteral("DatumErnte"), DbFieldType::String, supplierSlots, 20)
        .numbered(QStringLiteral("LIArtikelNummer,KontraktNr"), DbFieldType::String, supplierSlots, 30)
        .numbered(QStringLiteral("Waehrung"), DbFieldType::String, supplierSlots, 3)
        .numbered(QStringLiteral("Preiseinheit"), DbFieldType::String, supplierSlots, 10)
        .numbered(QStringLiteral("EinstandspreisOhne,Zuschlag,ZuschlagA,EinkaufspreisOhne"), DbFieldType::Money,
                  supplierSlots)
        .numbered(QStringLiteral("ZuschlagProzent,Zuschlag2Prozent,BestandMenge"), DbFieldType::Float, supplierSlots)
        .numbered(QStringLiteral("Ankunft"), DbFieldType::DateTime, supplierSlots)
        .numbered(QStringLiteral("LiefInfo"), DbFieldType::Memo, supplierSlots)
        .numbered(QStringLiteral("Lieferzeit"), DbFieldType::Integer, supplierSlots)
        .numbered(QStringLiteral("Bio,Liefaktiv"), DbFieldType::Boolean, supplierSlots)
        .index(QStringLiteral("Artikelnummer"), QStringLiteral("Artikelnummer"), true)
        .index(QStringLiteral("Warengruppe"), QStringLiteral("Warengruppe"))
        .index(QStringLiteral("EANCode"), QStringLiteral("EANCode"))
        .build();
}

DbTableDef Lagerbewegung(const QString &name, const QString &description)
{
    // One field set serves two tables: the catalogue builds LagerBewegung and LagerBewegungIntern
    // from it. Only the name and description differ, so changing a field here changes both tables.
    return TableBuilder(name, description)
        .text(QStringLiteral("ArtikelNummer"), 20)
        .text(QStringLiteral("AuftragNummer"), 40)
        .floating(QStringLiteral("Menge"))
        .text(QStringLiteral("Einheit"), 10)
        .text(QStringLiteral("Bearbeiter"), 40)
        .text(QStringLiteral("Bemerkung"), 255)
        .boolean(QStringLiteral("BestandsFuehrung"))
        .text(QStringLiteral("Lieferant"), 80)
        .text(QStringLiteral("DatumErnte"), 20)
        .floating(QStringLiteral("BestandMengeGesamt"))
        .dateTime(QStringLiteral("DATUM"))
        .index(QStringLiteral("ArtikelAuftrag"), QStringLiteral("ArtikelNummer,AuftragNummer"))
        .build();
}

DbTableDef Preisgruppen()
{
    // Preisgruppe is indexed without uniqueness, and Maximalrabatt is a plain floating value
    // rather than money.
    return TableBuilder(QStringLiteral("Preisgruppen"), QStringLiteral("Preisgruppen"))
        .text(QStringLiteral("Preisgruppe"), 10)
        .text(QStringLiteral("Bezeichnung"), 60)
        .floating(QStringLiteral("Maximalrabatt"))
        .index(QStringLiteral("Preisgruppe"), QStringLiteral("Preisgruppe"))
        .build();
}

DbTableDef Preisstaffel()
{
    // A named builder is needed here because the tier loop extends it between the heading fields
    // and the final index and build() call.
    TableBuilder builder(QStringLiteral("Preisstaffel"), QStringLiteral("Rabattstaffeln"));
    builder.text(QStringLiteral("Preisstaffel"), 40)
        .text(QStringLiteral("Beschreibung"), 120)
        .dateTime(QStringLiteral("AngelegtAm,GeaendertAm"));
    // Seven tiers with six fields each, 42 fields after the four heading fields. For i = 3 this
    // gives Gewicht3Von, Gewicht3Bis, Einheit3, Rabatt3, MengenStaffel3 and Aktiv3. Each chained
    // call returns the same builder, so discarding the chain's result loses nothing.
    for (int i = 1; i <= 7; ++i) {
        const QString n = QString::number(i);
        // arg fills both %1 markers in one string, so this single call declares two fields, such
        // as Gewicht1Von and Gewicht1Bis.
        builder.floating(QStringLiteral("Gewicht%1Von,Gewicht%1Bis").arg(n))
            .text(QStringLiteral("Einheit") + n, 10)
            .money(QStringLiteral("Rabatt") + n, 4)
            .boolean(QStringLiteral("MengenStaffel%1,Aktiv%1").arg(n));
    }
    // The index and build() run on the builder the loop filled, so DatasetID follows the Aktiv7
    // field.
    return builder.index(QStringLiteral("Preisstaffel"), QStringLiteral("Preisstaffel")).build();
}

DbTableDef Verkauf()
{
    // Orders, offers and invoices share one row type. BelegArt and Offerte tell them apart, and
    // three address blocks (Rechnung, Liefer, Auftrag) are stored in the row itself. Only
    // AuftragNummer is unique; RechnungNr and RechnungNr2 have plain indexes.
    return TableBuilder(QStringLiteral("Verkauf"), QStringLiteral("Aufträge und Rechnungen"))
        .text(QStringLiteral("AuftragNummer"), 20)
        .text(QStringLiteral("BelegArt"), 4)
        .boolean(QStringLiteral("Offerte"))
        .text(QStringLiteral("KundenAuftragNr,AusgangsArt,Bearbeiter"), 40)
        .text(QStringLiteral("EingangsArt"), 80)
        .text(QStringLiteral("Zahlart,GARANTIE"), 10)
        .date(QStringLiteral("DatumEingang,AusgangDatum"))
        .text(QStringLiteral("Diktat,RepStatus"), 20)
        .dateTime(QStringLiteral("STATUSDATUM"))
        .integer(QStringLiteral("ETZEIT"))
        .date(QStringLiteral("FERTIGDATUM"))
        .integer(QStringLiteral("REPZEIT"))
        .boolean(QStringLiteral("Hauptlager,Liefersperre,InfoKunde"))
        .memo(QStringLiteral("InfoIntern,InfoVersand"))
        .boolean(QStringLiteral("anBuchhaltung"))
        .dateTime(QStringLiteral("anBuchhaltungAm"))
        .text(QStringLiteral("KundenNummer"), 20)
        .text(QStringLiteral("RechnungName"), 80)
        .memo(QStringLiteral("RechnungName2"))
        .text(QStringLiteral("RechnungStrasse"), 80)
        .text(QStringLiteral("RechnungPlz"), 10)
        .text(QStringLiteral("RechnungOrt"), 60)
        .text(QStringLiteral("RechnungTelefon,RechnungFax"), 30)
        .text(QStringLiteral("RechnungEmail"), 100)
        .text(QStringLiteral("RechnungSprache"), 1)
        .boolean(QStringLiteral("RechnungIstPostf"))
        .text(QStringLiteral("RechnungPostfach"), 30)
        .text(QStringLiteral("RechnungPostfPlz"), 10)
        .text(QStringLiteral("RechnungPostfOrt"), 60)
        .text(QStringLiteral("LieferKundenNr"), 20)
        .text(QStringLiteral("LieferName"), 80)
        .memo(QStringLiteral("LieferName2"))
        .text(QStringLiteral("LieferStrasse"), 80)
        .text(QStringLiteral("LieferPlz"), 10)
        .text(QStringLiteral("LieferOrt"), 60)
        .text(QStringLiteral("LieferTelefon,LieferFax"), 30)
        .text(QStringLiteral("LieferEMail"), 100)
        .text(QStringLiteral("LieferPostfach"), 30)
        .text(QStringLiteral("LieferPostfPlz"), 10)
        .text(QStringLiteral("LieferPostfOrt"), 60)
        .text(QStringLiteral("AuftragKundenNr"), 20)
        .text(QStringLiteral("AuftragName"), 80)
        .memo(QStringLiteral("AuftragName2"))
        .text(QStringLiteral("AuftragStrasse"), 80)
        .text(QStringLiteral("AuftragPlz"), 10)
        .text(QStringLiteral("AuftragOrt"), 60)
        .text(QStringLiteral("AuftragTelefon"), 30)
        .text(QStringLiteral("AuftragEMail"), 100)
        .money(QStringLiteral("Material,Material2,Versand,SonstigeKosten,Brutto,Netto"))
        .floating(QStringLiteral("MwstSatz,MwstSatz2"))
        .money(QStringLiteral("MwstBetrag,MwstBetrag2"))
        .boolean(QStringLiteral("RechnungKeineMwst"))
        .money(QStringLiteral("Rohertrag"))
        .text(QStringLiteral("Preisgruppe"), 10)
        .integer(QStringLiteral("Zahlziel"))
        .boolean(QStringLiteral("Skonto"))
        .floating(QStringLiteral("SkontoProzent"))
        .integer(QStringLiteral("SkontoZahlziel"))
        .money(QStringLiteral("SkontoBetrag"))
        .text(QStringLiteral("ZahlStatus"), 10)
        .date(QStringLiteral("BezahltAm"))
        .text(QStringLiteral("BezahlArt"), 10)
        .date(QStringLiteral("ZahlDatum"))
        .text(QStringLiteral("RechnungNr,RechnungNr2"), 20)
        .text(QStringLiteral("ZAHLSTATUS2"), 10)
        .date(QStringLiteral("RechDatum,VersandDatum"))
        .text(QStringLiteral("VersandMit,Versandbeleg"), 40)
        .text(QStringLiteral("LieferscheinNr"), 20)
        .date(QStringLiteral("Lieferscheindatum,PackzettelDatum"))
        .boolean(QStringLiteral("ShopAuftrag"))
        .text(QStringLiteral("ShopOrderId"), 40)
        .memo(QStringLiteral("ShopData"))
        .dateTime(QStringLiteral("ShopImportDatum"))
        .text(QStringLiteral("ShopTrackingNumber"), 60)
        .boolean(QStringLiteral("ShopUpdate,ShopNeuAuftrag,ShopFreigabe"))
        .index(QStringLiteral("AuftragNummer"), QStringLiteral("AuftragNummer"), true)
        .index(QStringLiteral("RechnungNr"), QStringLiteral("RechnungNr"))
        .index(QStringLiteral("RechnungNr2"), QStringLiteral("RechnungNr2"))
        .index(QStringLiteral("KundenAuftragNr"), QStringLiteral("KundenAuftragNr"))
        .index(QStringLiteral("KundenNummer"), QStringLiteral("KundenNummer"))
        .build();
}

DbTableDef VerkaufArtikel()
{
    // The table name contains a hyphen, and the catalogue files it under the object name
    // VerkaufMaterial. Menge and Rueckstand are integers and Gewicht is floating. Unit prices keep
    // four places, while Gesamtpreis uses the default two. AuftragNummer plus Posnummer is indexed
    // without uniqueness.
    return TableBuilder(QStringLiteral("Verkauf-Artikel"), QStringLiteral("Auftragspositionen"))
        .text(QStringLiteral("AuftragNummer"), 20)
        .text(QStringLiteral("Posnummer"), 6)
        .text(QStringLiteral("Artikelnummer"), 20)
        .text(QStringLiteral("ArtikelNummer2"), 30)
        .text(QStringLiteral("Bezeichnung"), 80)
        .memo(QStringLiteral("Beschreibung,Info"))
        .text(QStringLiteral("Warengruppe"), 40)
        .text(QStringLiteral("Einheit"), 20)
        .floating(QStringLiteral("Gewicht"))
        .boolean(QStringLiteral("GewichtSperren"))
        .integer(QStringLiteral("Menge,Rueckstand"))
        .money(QStringLiteral("EinzelPreis,Stammpreis"), 4)
        .floating(QStringLiteral("Rabatt"))
        .text(QStringLiteral("Rabattgruppe"), 20)
        .text(QStringLiteral("Preisgruppe"), 10)
        .boolean(QStringLiteral("Staffelpreis,Sonderpreis,OriginalWare"))
        .floating(QStringLiteral("Steuersatz"))
        .money(QStringLiteral("Gesamtpreis"))
        .money(QStringLiteral("MatEK,MatEK_Erloes"), 4)
        .text(QStringLiteral("Berechnen,Buchung"), 1)
        .dateTime(QStringLiteral("Buchdatum"))
        .boolean(QStringLiteral("Druck"))
        .dateTime(QStringLiteral("DruckDatum"))
        .boolean(QStringLiteral("Offerte"))
        .text(QStringLiteral("KundenNummer"), 20)
        .text(QStringLiteral("Kundenname"), 80)
        .text(QStringLiteral("Bearbeiter"), 20)
        .dateTime(QStringLiteral("AngelegtAm,GeaendertAm"))
        .text(QStringLiteral("Reserve1"), 80)
        .boolean(QStringLiteral("auswahl1"))
        .index(QStringLiteral("AuftragPosition"), QStringLiteral("AuftragNummer,Posnummer"))
        .index(QStringLiteral("KundenNummer"), QStringLiteral("KundenNummer"))
        .index(QStringLiteral("Artikelnummer"), QStringLiteral("Artikelnummer"))
        .build();
}

DbTableDef History(const QString &name, const QString &description)
{
    // One field set serves Verkauf-Status and Verkauf-DruckStatus. Each row records a status or
    // print step against an AuftragNummer, which is indexed without uniqueness so an order can
    // have many steps.
    return TableBuilder(name, description)
        .text(QStringLiteral("AuftragNummer,Status"), 20)
        .text(QStringLiteral("Bearbeiter"), 40)
        .text(QStringLiteral("Bemerkung"), 255)
        .dateTime(QStringLiteral("Datum"))
        .index(QStringLiteral("AuftragNummer"), QStringLiteral("AuftragNummer"))
        .build();
}

// The order and delivery fields that supplier orders and call-offs share.
TableBuilder &SupplierOrderFields(TableBuilder &builder)
{
    // Returns the same builder reference, so callers continue the chain and call build()
    // themselves. These shared fields therefore come first in both tables, ahead of each table's
    // own fields and indexes, and neither DatasetID nor any index is added here.
    return builder.text(QStringLiteral("ArtikelNummer"), 20)
        .text(QStringLiteral("ArtikelNummer2"), 30)
        .text(QStringLiteral("Bezeichnung"), 80)
        .text(QStringLiteral("AuftragRef"), 255)
        .text(QStringLiteral("Status"), 2)
        .text(QStringLiteral("Bearbeiter,Bestellref"), 40)
        .date(QStringLiteral("Bestelldatum"))
        .text(QStringLiteral("KundenNummer"), 20)
        .text(QStringLiteral("Li_Name"), 80)
        .text(QStringLiteral("Li_BestellNr"), 30)
        .integer(QStringLiteral("Li_Index,Bestellmenge"))
        .floating(QStringLiteral("Bestellgewicht"))
        .text(QStringLiteral("Bestelleinheit"), 10)
        .text(QStringLiteral("DatumErnte"), 20)
        .money(QStringLiteral("EKPreisOhne"), 4)
        .money(QStringLiteral("Bestellwert"))
        .floating(QStringLiteral("Gesamtgewicht"))
        .text(QStringLiteral("LieferscheinNr"), 30)
        .date(QStringLiteral("Lieferscheindatum"))
        .integer(QStringLiteral("Liefermenge"))
        .floating(QStringLiteral("Liefergewicht"))
        .text(QStringLiteral("LieferRechNr"), 30)
        .boolean(QStringLiteral("Direktlieferung,Kontrakt"))
        .text(QStringLiteral("Bemerkung"), 255);
}

DbTableDef LagerLieferschein()
{
    // The builder must be a named variable because SupplierOrderFields takes a non-const
    // reference, which a temporary cannot bind to.
    TableBuilder builder(QStringLiteral("LagerLieferschein"), QStringLiteral("Kontrakte, Bestellungen, Lieferscheine"));
    // Adds the contract, remainder and call-off quantities on top of the shared order fields, each
    // as an integer count with a floating weight beside it. Abrufliste is a memo field.
    return SupplierOrderFields(builder)
        .text(QStringLiteral("KontraktNr"), 30)
        .date(QStringLiteral("Kontraktdatum"))
        .integer(QStringLiteral("KontraktMenge"))
        .floating(QStringLiteral("KontraktGewicht,KontraktGesamtGewicht"))
        .integer(QStringLiteral("Restmenge"))
        .floating(QStringLiteral("Restgewicht"))
        .integer(QStringLiteral("AbrufMenge"))
        .floating(QStringLiteral("AbrufGewicht"))
        .memo(QStringLiteral("Abrufliste"))
        .index(QStringLiteral("ArtikelStatus"), QStringLiteral("ArtikelNummer,Status"))
        .index(QStringLiteral("KontraktNr"), QStringLiteral("KontraktNr"))
        .index(QStringLiteral("Bestellref"), QStringLiteral("Bestellref"))
        .build();
}

DbTableDef LagerAbruf()
{
    TableBuilder builder(QStringLiteral("LagerAbruf"), QStringLiteral("Lagerabrufe"));
    // Call-offs get only LagerPack beyond the shared fields, plus the same ArtikelStatus and
    // Bestellref indexes as LagerLieferschein but no KontraktNr index.
    return SupplierOrderFields(builder)
        .text(QStringLiteral("LagerPack"), 40)
        .index(QStringLiteral("ArtikelStatus"), QStringLiteral("ArtikelNummer,Status"))
        .index(QStringLiteral("Bestellref"), QStringLiteral("Bestellref"))
        .build();
}

DbTableDef OPListe()
{
    // RechnungNr is unique, so there can be at most one open item per invoice number. Zahlziel and
    // SkontoZahlziel are dates here, while Adressen and Verkauf declare fields of the same name as
    // integers.
    return TableBuilder(QStringLiteral("OPListe"), QStringLiteral("Offene Posten"))
        .text(QStringLiteral("RechnungNr"), 20)
        .date(QStringLiteral("RechnungDatum"))
        .text(QStringLiteral("AuftragNummer"), 20)
        .text(QStringLiteral("BelegArt"), 4)
        .text(QStringLiteral("RechnungKundenNr"), 20)
        .text(QStringLiteral("RechnungName"), 80)
        .memo(QStringLiteral("RechnungName2"))
        .text(QStringLiteral("RechnungStrasse"), 80)
        .text(QStringLiteral("RechnungOrt"), 60)
        .text(QStringLiteral("Sprache"), 1)
        .text(QStringLiteral("Preisgruppe"), 10)
        .money(QStringLiteral("Netto"))
        .floating(QStringLiteral("MwstSatz"))
        .money(QStringLiteral("Mwstbetrag,Brutto"))
        .floating(QStringLiteral("SkontoProzent"))
        .money(QStringLiteral("SkontoBetrag"))
        .date(QStringLiteral("Zahlziel,SkontoZahlziel"))
        .memo(QStringLiteral("Zahlbetrag"))
        .money(QStringLiteral("Restbetrag"))
        .text(QStringLiteral("ZahlStatus"), 10)
        .date(QStringLiteral("BezahltDatum"))
        .text(QStringLiteral("Zahlart"), 10)
        .memo(QStringLiteral("Bemerkung"))
        .text(QStringLiteral("Konto,GegenKonto"), 20)
        .integer(QStringLiteral("Mahnstufe"))
        .date(QStringLiteral("Mahndatum1,Mahndatum2,Mahndatum3"))
        .boolean(QStringLiteral("Mahnsperre"))
        .dateTime(QStringLiteral("ImportDatum"))
        .boolean(QStringLiteral("Importverbucht"))
        .text(QStringLiteral("ImportDatei"), 255)
        .memo(QStringLiteral("InfoIntern"))
        .boolean(QStringLiteral("Auswahl1,Auswahl2,Auswahl3,Auswahl4,Auswahl5"))
        .index(QStringLiteral("RechnungNr"), QStringLiteral("RechnungNr"), true)
        .index(QStringLiteral("AuftragNummer"), QStringLiteral("AuftragNummer"))
        .build();
}

DbTableDef EMailHistory()
{
    // Filed in the catalogue under the object name EMAIL, not under its table name.
    return TableBuilder(QStringLiteral("EMailHistory"), QStringLiteral("Gesendete E-Mails"))
        .text(QStringLiteral("AuftragNummer"), 20)
        .boolean(QStringLiteral("Gesendet"))
        .text(QStringLiteral("Empfaenger,Betreff,CC,BCC"), 255)
        .text(QStringLiteral("Absender"), 100)
        .text(QStringLiteral("KundenNummer"), 20)
        .text(QStringLiteral("Bearbeiter"), 40)
        .memo(QStringLiteral("BemerkungIntern,Text"))
        .dateTime(QStringLiteral("GesendetAm"))
        .index(QStringLiteral("AuftragNummer"), QStringLiteral("AuftragNummer"))
        .build();
}

QList<KalvoTableEntry> BuildCatalogue()
{
    // The master object names and link field names are held once in locals, so each master and its
    // details are spelled alike.
    const QString adressen = QStringLiteral("Adressen");
    const QString lager = QStringLiteral("Lager");
    const QString verkauf = QStringLiteral("Verkauf");
    const QString kunde = QStringLiteral("KundenNummer");
    const QString artikel = QStringLiteral("Artikelnummer");
    const QString auftrag = QStringLiteral("AuftragNummer");
    // The list order is the order both lookups scan. Nine entries are details spread over three
    // masters (Adressen, Lager, Verkauf), and seven entries pass openAtStart as true.
    return {
        entry(adressen, Adressen()),
        detail(QStringLiteral("Ansprechpartner"), Ansprechpartner(), adressen, kunde, QStringLiteral("Kundennummer")),
        detail(QStringLiteral("Sonderpreisliste"), Sonderpreisliste(), adressen, kunde, QStringLiteral("Kundennummer")),
        entry(QStringLiteral("Festtexte"), Festtexte()),
        entry(QStringLiteral("Stammdaten"), Stammdaten()),
        entry(QStringLiteral("Postleitzahl"), Postleitzahlen(), true),
        entry(QStringLiteral("Pauschsaetze"), Pauschsaetze()),
        entry(lager, Lager()),
        detail(QStringLiteral("LagerLieferschein"), LagerLieferschein(), lager, artikel, artikel),
        detail(QStringLiteral("Lagerbewegung"),
               Lagerbewegung(QStringLiteral("LagerBewegung"), QStringLiteral("Lagerbewegungen")), lager, artikel,
               artikel),
        detail(QStringLiteral("LagerbewegungIntern"),
               Lagerbewegung(QStringLiteral("LagerBewegungIntern"), QStringLiteral("Interne Lagerbewegungen")), lager,
               artikel, artikel),
        detail(QStringLiteral("LagerAbruf"), LagerAbruf(), lager, artikel, artikel),
        entry(QStringLiteral("Preisgruppen"), Preisgruppen()),
        entry(QStringLiteral("Preisstaffel"), Preisstaffel(), true),
        entry(verkauf, Verkauf(), true),
        detail(QStringLiteral("VerkaufMaterial"), VerkaufArtikel(), verkauf, auftrag, auftrag, true),
        detail(QStringLiteral("VerkaufStatus"),
               History(QStringLiteral("Verkauf-Status"), QStringLiteral("Statusverlauf der Aufträge")), verkauf,
               auftrag, auftrag, true),
        detail(QStringLiteral("VerkaufDruckStatus"),
               History(QStringLiteral("Verkauf-DruckStatus"), QStringLiteral("Druckverlauf der Aufträge")), verkauf,
               auftrag, auftrag, true),
        entry(QStringLiteral("OPListe"), OPListe()),
        // The database module looks the e-mail history up, open, as soon as
        // it is connected.
        entry(QStringLiteral("EMAIL"), EMailHistory(), true),
    };
}

} // namespace

const QList<KalvoTableEntry> &KalvoCatalogue()
{
    // A function-local static is built once, on the first call, and since C++11 that first
    // initialisation is thread-safe. Every later call returns the same list, so the entry pointers
    // handed out by the lookups stay valid for the whole run.
    static const QList<KalvoTableEntry> catalogue = BuildCatalogue();
    return catalogue;
}

const KalvoTableEntry *CatalogueEntryOfTable(const QString &tableName)
{
    // A linear scan that ignores case and returns the first match. It returns nullptr when no
    // table matches, so callers must check. For example, "postleitzahlen" finds the entry whose
    // object name is Postleitzahl.
    for (const KalvoTableEntry &e : KalvoCatalogue())
        if (e.tableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

const KalvoTableEntry *CatalogueEntryOfObject(const QString &objectName)
{
    // The same scan, but on object names, which can differ from table names. "email" finds the
    // entry built as EMailHistory, while "Postleitzahlen" matches no object name and yields
    // nullptr.
    for (const KalvoTableEntry &e : KalvoCatalogue())
        if (e.objectName.compare(objectName, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QList<DbFieldDef> MissingDeclaredFields(const DbTableDef &declared, const DbTableDef &present)
{
    QList<DbFieldDef> missing;
    // Only names are compared; type, size and decimals are not. Fields that exist only in
    // `present` are ignored, and the result keeps the declared order. For example, a Lager table
    // lacking Liefaktiv5 yields just that field. The list is empty when nothing is missing, and
    // DatasetID is checked too, since build() declares it.
    for (const DbFieldDef &field : declared.fields())
        if (!present.field(field.name))
            missing << field;
    return missing;
}
