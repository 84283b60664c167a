/*
 * Describes every control of the sales settings page as data and moves their values between the
 * page, the configuration file and the sales-document helper's settings. BuildItems lists the
 * controls in page order through two lambdas that stamp each entry with the tab and group last
 * assigned, and VerkaufSetupItems keeps that list in a function-local static. ReadVerkaufSetup and
 * WriteVerkaufSetup walk the same list and choose the store by the same tests in the same order:
 * the AutoUpdateLager key, then an empty section for a helper string, then the file by kind.
 * Folder values pass through FolderSetting, and the two rounding keys are handled outside the
 * list.
 */
#include "domain/Kalvo_VerkaufSetup.h"

#include "core/Zeb_IniFiles.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_ETVerkauf.h"

#include <QDir>

namespace {

using Kind = VerkaufSetupKind;

const QString kVerkauf = QStringLiteral("ET-Verkauf");
const QString kLager = QStringLiteral("Lager");

// The helper's keys and where its settings keep them.
QString TETVerkaufSettings::*HelperText(const QString &key)
{
    // Maps each helper key to the QString member that holds it. An unknown key gives a null member
    // pointer, so every item with an empty section, apart from AutoUpdateLager, needs its key here
    // before Read or Write dereferences the result.
    static const QMap<QString, QString TETVerkaufSettings::*> members = {
        {QStringLiteral("SetLieferAdresse"), &TETVerkaufSettings::SetLieferAdresse},
        {QStringLiteral("RechAdressDataLink"), &TETVerkaufSettings::RechAdressDataLink},
        {QStringLiteral("LieferAdressDataLink"), &TETVerkaufSettings::LieferAdressDataLink},
        {QStringLiteral("UpdateAdressDataLink"), &TETVerkaufSettings::UpdateAdressDataLink},
        {QStringLiteral("ETLieferNameFelder"), &TETVerkaufSettings::ETLieferNameFelder},
        {QStringLiteral("RechnungNameFelder"), &TETVerkaufSettings::RechnungNameFelder},
        {QStringLiteral("RepFertigStatus"), &TETVerkaufSettings::RepFertigStatus},
        {QStringLiteral("RepEndStatus"), &TETVerkaufSettings::RepEndStatus},
        {QStringLiteral("VersandWG"), &TETVerkaufSettings::VersandWG},
    };
    return members.value(key, nullptr);
}

const QString kAutoUpdateLager = QStringLiteral("AutoUpdateLager");

// The list the article rules recompute prices for when nothing is stored.
QString DefaultBerechnePreise()
{
    // Reading through a settings object built without a file name, then joining with commas, turns
    // the default list of LagerSettings::Read into the text the control shows.
    tZeb_MemIniFile empty(QString(), false, true, false);
    return LagerSettings::Read(&empty).berechnePreise.join(QLatin1Char(','));
}

QList<VerkaufSetupItem> BuildItems()
{
    QList<VerkaufSetupItem> items;
    QString tab;
    QString group;
    // tab and group are captured by reference, so each add takes the values assigned last; moving
    // an add across an assignment moves its control to another tab or group. The brace order
    // follows the fields of VerkaufSetupItem. Caption, hint and key go through UTF-8 because they
    // can hold umlauts (the key "keineBestandsführung" does), while names are ASCII.
    auto add = [&](const char *name, const char *caption, const char *hint, Kind kind, const QString &section,
                   const char *key, const QString &def) {
        items << VerkaufSetupItem{
            QString::fromLatin1(name), tab, group, QString::fromUtf8(caption), QString::fromUtf8(hint), kind, section,
            QString::fromUtf8(key),    def};
    };
    // A helper key has an empty section, Text kind and no default, so reading and writing go to
    // the helper member that HelperText names.
    auto helper = [&](const char *name, const char *caption, const char *hint, const char *key) {
        add(name, caption, hint, Kind::Text, QString(), key, QString());
    };
    tab = QStringLiteral("Verkauf");
    group = QStringLiteral("Rechnungsemfänger");
    helper("SetLieferAdresse", "Lieferadresse setzen bei Änderungen in..",
           "Rechnungsempfänger bei Änderungen auf diesen Feldern setzen", "SetLieferAdresse");
    helper("RechAdressDataLink", "Rechnungempf. DATALINK", "", "RechAdressDataLink");
    helper("LieferAdressDataLink", "Lieferadresse. DATALINK", "", "LieferAdressDataLink");
    helper("UpdateAdressDataLink", "Fehlende Adressen neu aufnehmen bei ...", "", "UpdateAdressDataLink");
    add("Mooswald", "Mooswald-Tee Kundennummer", "", Kind::Text, kVerkauf, "Mooswald", QStringLiteral("1647"));
    group = QStringLiteral("Adressdatenfelder");
    helper("ETLieferNameFelder", "Lieferadresse (ET-Verkauf):", "", "ETLieferNameFelder");
    helper("RechnungNameFelder", "Rechnungsempfänger", "", "RechnungNameFelder");
    group = QStringLiteral("Status");
    helper("RepFertigStatus", "Fertigstatus", "", "RepFertigStatus");
    helper("RepEndStatus", "Endstatus", "", "RepEndStatus");
    group = QStringLiteral("Artikel");
    helper("VersandWG", "Versandwarengruppe", "", "VersandWG");
    // Like the helper keys this has an empty section, but it is a bool of the helper with no
    // HelperText entry; Read and Write test its key before the section.
    add("AutoUpdateLager", "Artikel automatisch ins Lager aufnehmen",
        "neue Artikel werden auf nachfrage ins lager aufgenommen", Kind::Check, QString(), "AutoUpdateLager",
        QString());
    add("ColorSonderpreis", "Farbe Sonderpreis", "", Kind::Colour, kVerkauf, "COLOR-Sonderpreis",
        QStringLiteral("clYellow"));
    // The order mask marks special prices unless this is switched off.
    add("HighLightSonderPreis", "Sonderpreis farbig markieren", "", Kind::Check, kVerkauf, "HighLight-SonderPreis",
        QStringLiteral("1"));
    group = QStringLiteral("Preise runden");
    add("EinzelpreisRunden", "Einzelpreis runden", "", Kind::Check, kVerkauf, "EinzelpreisRunden", QStringLiteral("1"));
    group = QStringLiteral("Eingangsart Internet");
    add("InternetKey", "Eingangsart", "", Kind::Text, kVerkauf, "InternetKey", QStringLiteral("Internet"));

    tab = QStringLiteral("Lager");
    group = QStringLiteral("Preisberechnung");
    add("BasisPreis", "Basispreis", "Basispreis zur Berechnung von VK1-VK5", Kind::Text, kLager, "BasisPreis",
        QStringLiteral("EK"));
    // Computed once, when the item list is first built.
    add("BerechnePreise", "Preisberechnung bei Änderung von:", "Feldnamen mit Komma trennen", Kind::Text, kLager,
        "BerechnePreise", DefaultBerechnePreise());
    group = QStringLiteral("Stückgut- Einheiten");
    // The default is empty: ReadVerkaufSetup shows the group only for a stored non-blank list, and
    // WriteVerkaufSetup adds no key while the control stays empty and none exists.
    add("StueckGut", "Folgende Einheiten als Stückgut behandeln", "", Kind::Text, kLager, "StueckGut", QString());
    group = QStringLiteral("VK-Preisanzeige");
    add("VKPreisGewichte", "Gewichts-Staffeln", "", Kind::Text, kLager, "VKPreisGewichte",
        QStringLiteral("25,50,100,125,1000"));
    add("VKPreisMengen", "Mengen-Staffeln", "", Kind::Text, kLager, "VKPreisMengen", QStringLiteral("1,10,25,50"));
    add("VKKundenGruppen", "Kundengruppen", "", Kind::Text, kLager, "VKKundenGruppen", QStringLiteral("A,B,C,D,A02"));
    group = QStringLiteral("Sonstiges");
    add("BerechneVerfallsDatum", "Verfallsdatum berechnen", "Verfallsdatum = Bestelldatum + Haltbarkeit", Kind::Check,
        kLager, "BerechneVerfallsDatum", QStringLiteral("1"));
    add("BerechneShopPreis", "Shop-Preis automatisch berechnen", "Austomatische berechnung des Shoppreises",
        Kind::Check, kLager, "BerechneShopPreis", QStringLiteral("1"));
    add("BeiLieferantBuchen", "Lieferantenabhänginge Bestandbuchung",
        "wenn abgewählt erfolgt die Buchung beim aktiven Lieferanten", Kind::Check, kLager, "BeiLieferantBuchen",
        QStringLiteral("1"));
    add("AutoArtikelNr", "zufällige Artikelnummer", "Zufällige Artikelnummer erzeugen", Kind::Check, kLager,
        "AutoArtikelNr", QStringLiteral("1"));
    add("ZugangStayonTop", "Lagerzugangsfenster immer im Vordergrund", "", Kind::Check, kLager, "ZugangStayonTop",
        QStringLiteral("0"));
    // The control name avoids the umlaut; the stored key keeps it.
    add("keineBestandsfuehrung", "Keine Lagerbestandsführung über Auftrag", "Im Lager wird nur der Zugang gebucht",
        Kind::Check, kLager, "keineBestandsführung", QStringLiteral("1"));
    group = QStringLiteral("Lagerstatistik");
    add("StatistikIntern", "separate Statistik für Lagerabruf", "", Kind::Check, kLager, "StatistikIntern",
        QStringLiteral("0"));
    add("AbrufInternBei", "wenn Name:", "", Kind::Text, kLager, "AbrufInternBei",
        QStringLiteral("LagerAbruf,Mooswald"));
    group = QStringLiteral("Exporteinstellungen");
    // The product export of the web shop reads the list here.
    add("KategorieExcludeList", "Kategorie Ausschlußliste (ArtikelNr)", "", Kind::Text,
        QStringLiteral("WEBProductExport"), "KategorieExcludeList", QStringLiteral("2KHW"));
    group = QStringLiteral("Bestellung / Kontrakt / Lagerabruf");
    add("PDFExportFolder", "PDF-Ordner", "Bestellung als PDF in diesem Ordnung speichern", Kind::Folder, kLager,
        "PDFExportFolder", QStringLiteral("BestellPDF/"));
    add("LiefAuswahlBeiBestellung", "Lieferantenauswahl bei Bestellung/Kontrakt",
        "wenn abgewählt erfolgt die Bestellung immer beim aktiven Lieferanten", Kind::Check, kLager,
        "LiefAuswahlBeiBestellung", QStringLiteral("1"));
    add("BestellPDF", "Bestell und Kontraktdruck als PDF speichern in ...", "", Kind::Check, kLager, "BestellPDF",
        QStringLiteral("1"));
    add("LagerAbrufLiefAuswahl", "Lieferantenauswahl bei Lagerabruf",
        "wenn abgewählt erfolgt der Abruf immer beim aktiven Lieferanten", Kind::Check, kLager, "LagerAbrufLiefAuswahl",
        QStringLiteral("0"));
    add("LagerAbrufMengeDialog", "Mengenabfrage bei Lagerabruf",
        "wenn abgewählt erfolgt keine zusätzliche Mengenabfrage", Kind::Check, kLager, "LagerAbrufMengeDialog",
        QStringLiteral("0"));
    add("BestellungMengeDialog", "Mengenabfrage bei Bestellung/Kontrakt",
        "wenn abgewählt erfolgt keine zusätzliche Mengenabfrage", Kind::Check, kLager, "BestellungMengeDialog",
        QStringLiteral("1"));

    tab = QStringLiteral("Adressen");
    group = QString();
    add("SetName2", "Name2 automatisch setzen bei Änderung in ...", "", Kind::Text, QStringLiteral("Adressen"),
        "SetName2", QStringLiteral("Titel,Anrede,Vorname,Name"));
    return items;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

const QList<VerkaufSetupItem> &VerkaufSetupItems()
{
    // Built on the first call and kept for the program's life; C++ runs this initialisation once
    // even under concurrent first calls, so the returned reference stays valid.
    static const QList<VerkaufSetupItem> items = BuildItems();
    return items;
}

QString FolderSetting(const QString &text)
{
    // Trims the text, turns backslashes into slashes and appends one slash when missing:
    // "BestellPDF\" gives "BestellPDF/", and a blank text gives "/".
    QString folder = text.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ChosenFolderSetting(const QString &chosen, const QString &programFolder)
{
    // Both paths are cleaned and given forward slashes before comparing. Testing for the program
    // folder plus "/" keeps "D:/ProgX/out" from counting as inside "D:/Prog", while
    // "D:/Prog/BestellPDF" is kept as "BestellPDF/". The comparison is case-sensitive, and the
    // program folder itself stays absolute.
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    const QString program = QDir::cleanPath(QDir::fromNativeSeparators(programFolder));
    if (!program.isEmpty() && folder.startsWith(program + QLatin1Char('/')))
        return FolderSetting(folder.mid(program.size() + 1));
    return FolderSetting(folder);
}

VerkaufSetupValues ReadVerkaufSetup(tZeb_MemIniFile *ini, const TETVerkaufSettings &helper)
{
    VerkaufSetupValues read;
    for (const VerkaufSetupItem &item : VerkaufSetupItems()) {
        QString value;
        // AutoUpdateLager is read from the helper's bool before the empty-section test would look
        // it up in HelperText. File values fall back to the item's default; without an INI the
        // default is shown directly, and a Check counts as set only when its default is "1".
        if (item.key == kAutoUpdateLager)
            value = boolText(helper.AutoUpdateLager);
        else if (item.section.isEmpty())
            value = helper.*HelperText(item.key);
        else if (item.kind == Kind::Check)
            value = boolText(ini ? ini->ReadBool(item.section, item.key, item.def == QLatin1String("1"))
                                 : item.def == QLatin1String("1"));
        else
            value = ini ? ini->ReadString(item.section, item.key, item.def) : item.def;
        // Folder values are shown in kept form, so a stored "BestellPDF" reads as "BestellPDF/".
        if (item.kind == Kind::Folder)
            value = FolderSetting(value);
        read.values.insert(item.name, value);
    }
    // Without an INI both keys count as set. To10 is tested first, so both set gives To10, only
    // Roundto05 gives To05, and both cleared leaves rounding empty. This matches what
    // WriteVerkaufSetup stores: To10 sets both keys, To05 only Roundto05, None neither.
    const bool to10 = !ini || ini->ReadBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto10"), true);
    const bool to05 = !ini || ini->ReadBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto05"), true);
    if (to10)
        read.rounding = VerkaufRounding::To10;
    else if (to05)
        read.rounding = VerkaufRounding::To05;
    read.stueckGutShown = !read.values.value(QStringLiteral("StueckGut")).trimmed().isEmpty();
    return read;
}

void WriteVerkaufSetup(const VerkaufSetupValues &values, tZeb_MemIniFile *ini, TETVerkaufSettings &helper)
{
    for (const VerkaufSetupItem &item : VerkaufSetupItems()) {
        // Names missing from the map are left untouched, so a caller may write back only some of
        // the controls.
        if (!values.values.contains(item.name))
            continue;
        const QString value = values.values.value(item.name);
        if (item.key == kAutoUpdateLager) {
            // Set even without an INI; any value other than "1" clears it.
            helper.AutoUpdateLager = value == QLatin1String("1");
        } else if (item.section.isEmpty()) {
            helper.*HelperText(item.key) = value;
        } else if (ini) {
            // An empty control adds no key (the readers keep their defaults).
            if (value.trimmed().isEmpty() && !ini->ValueExists(item.section, item.key))
                continue;
            // A blank value is still written when its key exists, so clearing a control overwrites
            // the stored value: a Check becomes false and a Folder becomes "/".
            if (item.kind == Kind::Check)
                ini->WriteBool(item.section, item.key, value == QLatin1String("1"));
            else
                ini->WriteString(item.section, item.key, item.kind == Kind::Folder ? FolderSetting(value) : value);
        }
    }
    // Without an INI the helper values are already set and the rounding keys are not written.
    if (!ini)
        return;
    // An empty rounding is written as None, which clears both keys.
    const VerkaufRounding rounding = values.rounding.value_or(VerkaufRounding::None);
    ini->WriteBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto05"), rounding != VerkaufRounding::None);
    ini->WriteBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto10"), rounding == VerkaufRounding::To10);
}
