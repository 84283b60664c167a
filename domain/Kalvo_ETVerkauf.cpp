/*
 * Carries the order-processing commands of the sale orders: order status and print status with
 * their history tables, flat shipping rates, invoice and delivery addresses, report variables, and
 * the marking of orders and open items as paid. Settings come from a section whose name is
 * configurable; readSettings fills TETVerkaufSettings through the key tables, and ApplySettings
 * writes the same keys back. The object registers itself as command handler under that section
 * name and as the global instance returned by ETVerkauf(). Bind sets the document that the status
 * commands and SETREPORTVAR work on, so it has to come before them.
 */
#include "domain/Kalvo_ETVerkauf.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_FieldConfigDataLink.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/Kalvo_Stammdaten.h"
#include "reports/ReportLink.h"

namespace {

// Points to the most recently constructed helper; a destructor clears it only when it points to
// the object being destroyed.
TETVerkauf *globalHelper = nullptr;

const QString kComma = QStringLiteral(",");
const QString kDocumentKey = QStringLiteral("AuftragNummer");
const QString kMaterial = QStringLiteral("Material");

// The keys of the section and the settings they hold.
const std::pair<const char *, QString TETVerkaufSettings::*> kTextKeys[] = {
    {"RepStatus", &TETVerkaufSettings::RepStatus},
    {"Statusdatum", &TETVerkaufSettings::Statusdatum},
    {"ET-Status", &TETVerkaufSettings::ETStatusTable},
    {"ET-DruckStatus", &TETVerkaufSettings::ETDruckStatusTable},
    {"RepEndStatus", &TETVerkaufSettings::RepEndStatus},
    {"RepFertigStatus", &TETVerkaufSettings::RepFertigStatus},
    {"SAMMELZAHLER", &TETVerkaufSettings::Sammelzahler},
    {"RE-Prefix", &TETVerkaufSettings::RePrefix},
    {"DiverseKundenNummer", &TETVerkaufSettings::DiverseKundenNummer},
    {"RechAdressDataLink", &TETVerkaufSettings::RechAdressDataLink},
    {"EndKundeAdressDataLink", &TETVerkaufSettings::EndKundeAdressDataLink},
    {"AuftragAdressDataLink", &TETVerkaufSettings::AuftragAdressDataLink},
    {"LieferAdressDataLink", &TETVerkaufSettings::LieferAdressDataLink},
    {"UpdateAdressDataLink", &TETVerkaufSettings::UpdateAdressDataLink},
    {"RechnungNameFelder", &TETVerkaufSettings::RechnungNameFelder},
    {"ETLieferNameFelder", &TETVerkaufSettings::ETLieferNameFelder},
    {"AuftragNameFelder", &TETVerkaufSettings::AuftragNameFelder},
    {"SetLieferAdresse", &TETVerkaufSettings::SetLieferAdresse},
    {"StandardPreisgruppe", &TETVerkaufSettings::StandardPreisgruppe},
    {"ZahlStatus", &TETVerkaufSettings::ZahlStatus},
    {"ZahlStatusFeld", &TETVerkaufSettings::ZahlStatusFeld},
    {"BezahlDatumFeld", &TETVerkaufSettings::BezahlDatumFeld},
    {"BezahlArtFeld", &TETVerkaufSettings::BezahlArtFeld},
    {"Pauschsaetze", &TETVerkaufSettings::Pauschsaetze},
    {"LieferAdresse", &TETVerkaufSettings::LieferAdresse},
    {"ETStatus", &TETVerkaufSettings::ETStatus},
    {"ETStatusWI", &TETVerkaufSettings::ETStatusWI},
};
// Both key tables are walked by readSettings and by ApplySettings, so an entry added here is both
// read and written.
const std::pair<const char *, bool TETVerkaufSettings::*> kFlagKeys[] = {
    {"VersandOVR", &TETVerkaufSettings::VersandOVR},
    {"KVA_Anzahlung", &TETVerkaufSettings::KVA_Anzahlung},
    {"RechEmpfausAdressen", &TETVerkaufSettings::RechEmpfausAdressen},
};

// Lists of codes and names may be written with blanks after the commas.
bool InList(const QString &word, const QString &list)
{
    // An empty word never counts as included; the list may be separated by commas or blanks.
    return !word.isEmpty() && IsIncluded(word, list, QStringLiteral(", "), true);
}

// Empty entries are kept, so positions line up: "Name,,Ort" gives three names with an empty middle
// one, which CopyBlock pairs by position.
QStringList Fields(const QString &list)
{
    QStringList names;
    for (const QString &name : list.split(QLatin1Char(',')))
        names << name.trimmed();
    return names;
}

QDate ParseDate(const QString &text)
{
    // A negative date serial means the text held no date and gives an invalid QDate.
    const TDateTime serial = DateFromText(text.trimmed());
    return serial < 0 ? QDate() : FromDateSerial(serial).date();
}

bool CommandIs(const QString &command, const char *word)
{
    return command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool HasField(DbDataSet *dataSet, const QString &name)
{
    return dataSet && dataSet->findField(name);
}

// Whole days from one date to another (negative when `to` lies before).
qint64 DaysBetween(const QDate &from, const QDate &to)
{
    return from.daysTo(to);
}

} // namespace

TETVerkauf *ETVerkauf()
{
    return globalHelper;
}

// Settings are read first because the handler is registered under the section name they set.
TETVerkauf::TETVerkauf(QObject *parent) : QObject(parent)
{
    globalHelper = this;
    readSettings();
    RegisterHandler(section_);
}

TETVerkauf::~TETVerkauf()
{
    ::UnregisterHandler(this);
    if (globalHelper == this)
        globalHelper = nullptr;
}

// The section name comes from [SectionNames] ET-Verkauf; a blank entry falls back to "ET-VERKAUF".
void TETVerkauf::readSettings()
{
    tZeb_IniFile *ini = MainIniFile();
    section_ = ini ? ini->ReadString(QStringLiteral("SectionNames"), QStringLiteral("ET-Verkauf"),
                                     QStringLiteral("ET-VERKAUF"))
                   : QStringLiteral("ET-VERKAUF");
    if (section_.trimmed().isEmpty())
        section_ = QStringLiteral("ET-VERKAUF");
    if (!ini)
        return;
    TETVerkaufSettings &s = settings_;
    // Each key is read with the current value as its default, so a key that is absent keeps the
    // built-in setting.
    for (const auto &[key, member] : kTextKeys)
        s.*member = ini->ReadString(section_, QLatin1String(key), s.*member);
    for (const auto &[key, member] : kFlagKeys)
        s.*member = ini->ReadBool(section_, QLatin1String(key), s.*member);
    // These two settings live in section [Material], not in the configurable section.
    s.VersandWG = ini->ReadString(kMaterial, QStringLiteral("VersandWG"), s.VersandWG);
    s.AutoUpdateLager = ini->ReadBool(kMaterial, QStringLiteral("AutoUpdateLager"), s.AutoUpdateLager);
}

void TETVerkauf::ApplySettings()
{
    tZeb_IniFile *ini = MainIniFile();
    if (!ini)
        return;
    const TETVerkaufSettings &s = settings_;
    for (const auto &[key, member] : kTextKeys)
        ini->WriteString(section_, QLatin1String(key), s.*member);
    for (const auto &[key, member] : kFlagKeys)
        ini->WriteBool(section_, QLatin1String(key), s.*member);
    ini->WriteString(kMaterial, QStringLiteral("VersandWG"), s.VersandWG);
    ini->WriteBool(kMaterial, QStringLiteral("AutoUpdateLager"), s.AutoUpdateLager);
    // Writes the INI back to disk after all keys are set.
    ini->UpdateFile();
}

// A null document resets the decimals to 2; otherwise they come from NachKommaStellen in
// [SETTINGS] of the table's settings.
void TETVerkauf::Bind(DbDataSet *document)
{
    document_ = document;
    decimals_ = 2;
    if (tIniVarFile *settings = document ? GetTableSettings(document) : nullptr)
        decimals_ =
            settings->MainFile()->ReadInteger(QStringLiteral("SETTINGS"), QStringLiteral("NachKommaStellen"), 2);
}

// The code is the text before the first '-' or '/', trimmed: "30 - In Arbeit" and "30/A" both give
// "30".
QString TETVerkauf::StatusCode(const QString &value)
{
    qsizetype end = value.size();
    for (const QChar stop : {QLatin1Char('-'), QLatin1Char('/')}) {
        const qsizetype at = value.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return value.left(end).trimmed();
}

bool TETVerkauf::IsEndStatus(DbDataSet *dataSet, const QString &field) const
{
    // An empty or null data set counts as closed, which also makes RecordRights give its
    // restricted value.
    if (!dataSet || dataSet->isEmpty())
        return true;
    return InList(StatusCode(GetFieldText(dataSet, field.isEmpty() ? settings_.RepStatus : field)),
                  settings_.RepEndStatus);
}

bool TETVerkauf::IsFinishedStatus(DbDataSet *dataSet, const QString &field) const
{
    if (!dataSet || dataSet->isEmpty())
        return true;
    return InList(StatusCode(GetFieldText(dataSet, field.isEmpty() ? settings_.RepStatus : field)),
                  settings_.RepFertigStatus);
}

// The only refused change is from an end status to a code that is not an end status; one end
// status may replace another.
bool TETVerkauf::CanChangeStatus(DbDataSet *dataSet, const QString &newCode, const QString &oldCode) const
{
    const QString old = oldCode.isEmpty() ? StatusCode(GetFieldText(dataSet, settings_.RepStatus)) : oldCode;
    if (InList(old, settings_.RepEndStatus) && !InList(newCode, settings_.RepEndStatus)) {
        ShowWarning(11016, old + QStringLiteral(" -> ") + newCode);
        return false;
    }
    return true;
}

QString TETVerkauf::RecordRights(DbDataSet *dataSet) const
{
    return IsEndStatus(dataSet) ? QStringLiteral("-,0,0") : QString();
}

// Earliest history date of the bound document's AuftragNummer; without any entries MIN gives a
// null value, whose empty text parses to an invalid date time.
QDateTime TETVerkauf::firstHistoryDate(DbDataSet *document)
{
    DbQuery query(document->database());
    query.setSql(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ?")
                     .arg(QuoteSqlIdentifier(QStringLiteral("Datum")), QuoteSqlIdentifier(settings_.ETStatusTable),
                          QuoteSqlIdentifier(kDocumentKey)));
    query.setParams({GetFieldText(document, kDocumentKey)});
    if (!query.open() || query.isEmpty())
        return QDateTime();
    const QVariant first = query.values().value(0);
    // The server answers a date and time, the embedded engine its text.
    return first.typeId() == QMetaType::QDateTime
               ? first.toDateTime()
               : QDateTime::fromString(first.toString().left(19).replace(QLatin1Char(' '), QLatin1Char('T')),
                                       Qt::ISODate);
}

bool TETVerkauf::addHistory(DbDataSet *document, const QString &table, const QString &status, const QString &remark)
{
    DbTable history(document->database());
    history.setTableName(table);
    if (!history.open()) {
        ShowError(11010, table);
        return false;
    }
    const QDateTime now = Clock();
    // The chain stops at the first failed step, which then cancels the insert; the status is cut
    // to 20 characters, and Bearbeiter is "<user name>_<station number>".
    const bool ok =
        history.insert() && history.fieldByName(kDocumentKey)->setValue(GetFieldText(document, kDocumentKey)) &&
        history.fieldByName(QStringLiteral("Status"))->setValue(status.left(20)) &&
        history.fieldByName(QStringLiteral("Bearbeiter"))
            ->setValue(Identity().userName + QLatin1Char('_') + QString::number(Identity().stationNumber)) &&
        history.fieldByName(QStringLiteral("Bemerkung"))->setValue(remark) &&
        history.fieldByName(QStringLiteral("Datum"))->setValue(now) && history.post();
    if (!ok) {
        ShowError(0, table + QLatin1Char(';') + history.lastError().message());
        history.cancel();
        return false;
    }
    // Whatever shows the history shows the new entry.
    RefreshTables(document->database(), &history);
    return true;
}

bool TETVerkauf::ApplyStatus(DbDataSet *dataSet, const QString &input)
{
    if (!dataSet || dataSet->isEmpty())
        return false;
    // "[30 - In Arbeit]" gives code "30" and remark "In Arbeit"; the remark is whatever follows
    // the first '-'.
    const QString text = RemoveChars(input, QStringLiteral("[]")).trimmed();
    const qsizetype separator = text.indexOf(QStringLiteral(" -"));
    const QString code = ExtractWord(1, separator >= 0 ? text.left(separator) : text, QStringLiteral(" "));
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    QString remark = dash >= 0 ? text.mid(dash + 1).trimmed() : QString();
    if (code.isEmpty())
        return false;
    // The fallback text is looked up under "STATUS-<code>" before the '+' check, so a '+' code
    // looks it up with its '+'.
    if (remark.isEmpty())
        remark = GetFesttext(*dataSet->database(), QStringLiteral("STATUS-") + code);
    // A code with a leading '+' only adds a history entry with the code without its '+', and
    // leaves the document and its status alone.
    if (code.startsWith(QLatin1Char('+')))
        return addHistory(dataSet, settings_.ETStatusTable, code.mid(1, 20), remark);
    if (!CanChangeStatus(dataSet, code))
        return false;

    const QDateTime now = Clock();
    const QString current = StatusCode(GetFieldText(dataSet, settings_.RepStatus));
    DbDataSetState previous = DbDataSetState::Browse;
    // Another session editing the document keeps it unchanged (message 2000),
    // and no entry is written.
    if (RecordIsLocked(dataSet, true) || !DatasetEdit(dataSet, &previous))
        return false;
    bool ok = true;
    // ETZEIT grows only when the document leaves a status listed in ETStatus for one that is not,
    // and ETStatus does not list "none".
    if (HasField(dataSet, QStringLiteral("ETZEIT")) && !InList(QStringLiteral("none"), settings_.ETStatus) &&
        !InList(code, settings_.ETStatus) && InList(current, settings_.ETStatus)) {
        const QDateTime first = firstHistoryDate(dataSet);
        if (first.isValid()) {
            // Counted inclusively: a first entry three days ago adds 4.
            const qint64 days = DaysBetween(first.date(), now.date()) + 1;
            ok = dataSet->findField(QStringLiteral("ETZEIT"))
                     ->setValue(GetFieldInteger(dataSet, QStringLiteral("ETZEIT")) + days);
        }
    }
    // FERTIGDATUM is set only once, at the first end or finished status while it is still empty.
    if (ok && HasField(dataSet, QStringLiteral("FERTIGDATUM")) &&
        (InList(code, settings_.RepEndStatus) || InList(code, settings_.RepFertigStatus)) &&
        dataSet->findField(QStringLiteral("FERTIGDATUM"))->isNull()) {
        ok = dataSet->findField(QStringLiteral("FERTIGDATUM"))->setValue(now.date());
        DbField *received = dataSet->findField(QStringLiteral("DatumEingang"));
        if (ok && HasField(dataSet, QStringLiteral("REPZEIT")) && received && !received->isNull()) {
            // REPZEIT counts from receipt to today inclusively, so a document received today gets
            // 1.
            const qint64 days = DaysBetween(received->asDate(), now.date()) + 1;
            if (days > 0)
                ok = dataSet->findField(QStringLiteral("REPZEIT"))->setValue(days);
        }
    }
    DbField *status = dataSet->findField(settings_.RepStatus);
    DbField *statusDate = dataSet->findField(settings_.Statusdatum);
    ok = ok && status && status->setValue(code) && (!statusDate || statusDate->setValue(now));
    // A data set that was already in edit or insert is left for its caller to post; only an edit
    // started here is posted here and, on failure, cancelled here.
    if (previous != DbDataSetState::Edit && previous != DbDataSetState::Insert)
        ok = ok && DatasetPost(dataSet);
    if (!ok) {
        ShowError(0, QStringLiteral("AUFTRAGSTATUS;") + dataSet->lastError().message());
        if (previous != DbDataSetState::Edit && previous != DbDataSetState::Insert)
            dataSet->cancel();
        return false;
    }
    // The history entry is written only after the document change succeeded.
    return addHistory(dataSet, settings_.ETStatusTable, code, remark);
}

bool TETVerkauf::ReapplyStatus(DbDataSet *dataSet)
{
    const QString value = GetFieldText(dataSet, settings_.RepStatus);
    if (value.isEmpty() || value.compare(QLatin1String("<none>"), Qt::CaseInsensitive) == 0)
        return false;
    return ApplyStatus(dataSet, value);
}

bool TETVerkauf::ApplyPrintStatus(DbDataSet *dataSet, const QString &text)
{
    if (!dataSet || dataSet->isEmpty())
        return false;
    // The code ends at a blank, '~' or '-'; the remark is the second part split at '~' or '-'.
    const QString code = ExtractWord(1, text, QStringLiteral(" ~-"));
    if (code.isEmpty())
        return false;
    QString remark = ExtractWord(2, text, QStringLiteral("~-")).trimmed();
    if (remark.isEmpty())
        remark = GetFesttext(*dataSet->database(), QStringLiteral("DRUCKSTATUS-") + code);
    // A print status only adds an entry to the print history; the document is not changed.
    return addHistory(dataSet, settings_.ETDruckStatusTable, code, remark);
}

bool TETVerkauf::ApplyFlatRate(DbDataSet *dataSet, const QString &changedField)
{
    if (!dataSet || !dataSet->isEditing() ||
        !IsIncluded(changedField, QStringLiteral("AUSGANGSART,ZAHLART,GARANTIE"), kComma, true) ||
        IsIncluded(QStringLiteral("<none"), settings_.Pauschsaetze, kComma, false))
        return false;
    DbTable rates(dataSet->database());
    rates.setTableName(settings_.Pauschsaetze.trimmed());
    if (!rates.open()) {
        ShowError(11010, settings_.Pauschsaetze);
        return false;
    }
    // The guarantee kind is always "K".
    const QString prefix = QStringLiteral("AUSGANGSART-K-");
    const QString dispatch = GetFieldText(dataSet, QStringLiteral("AUSGANGSART"));
    const QString payment = GetFieldText(dataSet, QStringLiteral("Zahlart"));
    // Keys from most to least specific: dispatch "POST" and payment "NN" try
    // "AUSGANGSART-K-POST-NN", then "AUSGANGSART-K-POST", then "AUSGANGSART-K-ALLE"; the first one
    // found decides.
    for (const QString &key :
         {prefix + dispatch + QLatin1Char('-') + payment, prefix + dispatch, prefix + QStringLiteral("ALLE")}) {
        if (!rates.locate({QStringLiteral("Schluessel")}, {key}, false))
            continue;
        DbField *shipping = dataSet->findField(QStringLiteral("VERSAND"));
        // A shipping amount already entered stays unless VersandOVR is set.
        if (!shipping || (!settings_.VersandOVR && shipping->asMoney() != Money()))
            return false;
        if (GetFieldBool(&rates, QStringLiteral("UebernahmePausch")))
            shipping->setValue(rates.fieldByName(QStringLiteral("Pauschale"))->value());
        // With both flags set, Versand replaces the flat rate written just before.
        if (GetFieldBool(&rates, QStringLiteral("UebernahmeVersand")))
            shipping->setValue(rates.fieldByName(QStringLiteral("Versand"))->value());
        // A rate row that was found counts as applied even when neither flag takes a value.
        return true;
    }
    return false;
}

bool TETVerkauf::IsCollectivePayer(DbDataSet *dataSet, const QString &fieldName) const
{
    return InList(GetFieldText(dataSet, fieldName), settings_.Sammelzahler);
}

bool TETVerkauf::IsHotField(const QString &fieldName) const
{
    return InList(fieldName, settings_.SetLieferAdresse);
}

void TETVerkauf::CopySecondNames(DbDataSet *dataSet, const QString &fieldNames) const
{
    // Fills "<name>2" from "<name>" only where "<name>2" is still empty, so Name fills Name2.
    for (const QString &name : WordList(fieldNames, QStringLiteral(", "))) {
        DbField *second = dataSet->findField(name + QLatin1Char('2'));
        if (second && GetFieldText(dataSet, second->name()).isEmpty() && dataSet->findField(name))
            second->setValue(dataSet->findField(name)->value());
    }
}

void TETVerkauf::ClearBlock(DbDataSet *dataSet, const QString &fieldNames) const
{
    for (const QString &name : Fields(fieldNames))
        if (DbField *field = name.isEmpty() ? nullptr : dataSet->findField(name))
            field->clear();
}

// An empty customer number returns false without touching `addresses`; otherwise the caller's
// pointer receives a new table each time, found or not.
bool TETVerkauf::locateAddress(DbDataSet *document, const QString &kundenNummer,
                               std::unique_ptr<DbTable> &addresses) const
{
    if (kundenNummer.isEmpty())
        return false;
    addresses = std::make_unique<DbTable>(document->database());
    addresses->setTableName(QStringLiteral("Adressen"));
    return addresses->open() && addresses->locate({QStringLiteral("KundenNummer")}, {kundenNummer}, false);
}

namespace {

// Copies the fields of one block into the other, pair by pair.
void CopyBlock(DbDataSet *dataSet, const QString &from, const QString &to)
{
    const QStringList source = Fields(from);
    const QStringList target = Fields(to);
    for (int i = 0; i < std::min(source.size(), target.size()); ++i) {
        DbField *s = source[i].isEmpty() ? nullptr : dataSet->findField(source[i]);
        DbField *t = target[i].isEmpty() ? nullptr : dataSet->findField(target[i]);
        if (s && t)
            t->setValue(s->value());
    }
}

} // namespace

bool TETVerkauf::SetDeliveryAddress(DbDataSet *dataSet, const QString &changedField, bool force)
{
    // Runs only while editing, and only when forced or when the changed field is listed in
    // SetLieferAdresse.
    if (!dataSet || !dataSet->isEditing() || !(force || IsHotField(changedField)))
        return false;
    const QString customer = GetFieldText(dataSet, QStringLiteral("KundenNummer"));
    std::unique_ptr<DbTable> address;
    std::unique_ptr<DbTable> delivery;
    // The data link is used only when the customer is not a "diverse" number and the customer's
    // address names, in its LieferAdresse field, another address that exists.
    if (!InList(customer, settings_.DiverseKundenNummer) && locateAddress(dataSet, customer, address) &&
        locateAddress(dataSet, GetFieldText(address.get(), settings_.LieferAdresse), delivery)) {
        // The first field of the delivery name block receives the delivery address's customer
        // number and is passed to the data link together with its field list.
        const QString trigger = Fields(settings_.ETLieferNameFelder).value(0);
        if (DbField *field = dataSet->findField(trigger))
            field->setValue(GetFieldText(delivery.get(), QStringLiteral("KundenNummer")));
        return RunDataLink(delivery.get(), dataSet, settings_.LieferAdressDataLink + QLatin1Char(',') + trigger, false);
    }
    // Otherwise the invoice name block is copied into the delivery name block, and the call counts
    // as done.
    CopyBlock(dataSet, settings_.RechnungNameFelder, settings_.ETLieferNameFelder);
    return true;
}

bool TETVerkauf::SetInvoiceRecipient(DbDataSet *dataSet)
{
    if (!dataSet || !dataSet->isEditing())
        return false;
    std::unique_ptr<DbTable> address;
    const bool found = locateAddress(dataSet, GetFieldText(dataSet, QStringLiteral("KundenNummer")), address);
    if (found)
        RunDataLink(address.get(), dataSet, settings_.RechAdressDataLink + QStringLiteral(",KundenNummer"), false);
    else
        CopyBlock(dataSet, settings_.ETLieferNameFelder, settings_.RechnungNameFelder);
    // A delivery block clears all three name blocks after the warning.
    if (GetFieldBool(dataSet, QStringLiteral("Liefersperre"))) {
        ShowWarning(20025, GetFieldText(dataSet, QStringLiteral("Liefername")));
        for (const QString &block :
             {settings_.RechnungNameFelder, settings_.ETLieferNameFelder, settings_.AuftragNameFelder})
            ClearBlock(dataSet, block);
    } else if (found && GetFieldBool(dataSet, QStringLiteral("InfoKunde"))) {
        ShowInfo(0, GetFieldText(address.get(), QStringLiteral("Bemerkung")));
    }
    return found;
}

bool TETVerkauf::setReportVariables(const QString &tables)
{
    IReportLink *link = ReportLink();
    // Only a bound document whose table is named in the comma list gets the variables.
    if (!link || !document_ || !IsIncluded(GetTableName(document_, 0), tables, kComma, true))
        return false;
    // The variable " Einstellung <table>" is set to empty text.
    link->SetReportVariable(QStringLiteral(" Einstellung ") + GetTableName(document_, 0), QString());
    link->SetReportVariable(QStringLiteral("RepEndStatus"), settings_.RepEndStatus);
    link->SetReportVariable(QStringLiteral("RepFertigStatus"), settings_.RepFertigStatus);
    link->SetReportVariable(QStringLiteral("Sammelzahler"), settings_.Sammelzahler);
    link->SetReportVariable(QStringLiteral("KVAAnzahlung"),
                            settings_.KVA_Anzahlung ? QStringLiteral("255") : QStringLiteral("0"));
    return true;
}

bool TETVerkauf::Execute(const QString &command, const QString &parameters, QString &)
{
    Log(0, QStringLiteral("ExecCommand ") + command + QLatin1Char(' ') + parameters, LOG_INFO);
    const bool status = CommandIs(command, "AUFTRAGSTATUS");
    const bool print = CommandIs(command, "AUFTRAGDRUCKSTATUS");
    if (status || print) {
        // Status commands need a bound document, LivePrint() and edit rights on it.
        if (!document_ || !LivePrint())
            return false;
        tIniVarFile *settings = GetTableSettings(document_);
        if (!CheckAccess(document_, settings ? settings->MainFile() : nullptr, ACCESS_EDIT)) {
            Log(0, command + QStringLiteral(": keine Berechtigung, den Auftrag zu ändern"), LOG_WARNING);
            return false;
        }
        return status ? ApplyStatus(document_, parameters) : ApplyPrintStatus(document_, parameters);
    }
    if (CommandIs(command, "SETREPORTVAR"))
        return setReportVariables(parameters);
    if (CommandIs(command, "CLOSEEXTERNALINFO"))
        return SendCommand(QStringLiteral("ATTATCHMENTS"), QStringLiteral("CLOSEEXTERNALINFO"), QString());
    if (CommandIs(command, "ZAHLSTATUS") || CommandIs(command, "ZAHLSTATUS_BE")) {
        if (!LivePrint())
            return false;
        // ZAHLSTATUS reads "Status;Betrag;Datum;Datenmenge" with the data set fourth;
        // ZAHLSTATUS_BE reads "Datenmenge;Datum;Zahlart".
        const QStringList f = parameters.split(QLatin1Char(';'));
        const bool items = CommandIs(command, "ZAHLSTATUS_BE");
        DbDataSet *dataSet = dataSetNamed(f.value(items ? 0 : 3).trimmed());
        if (!dataSet) {
            ShowError(11010, f.value(items ? 0 : 3).trimmed());
            return false;
        }
        tIniVarFile *settings = GetTableSettings(dataSet);
        if (!CheckAccess(dataSet, settings ? settings->MainFile() : nullptr, ACCESS_EDIT)) {
            Log(0,
                command + QStringLiteral(": keine Berechtigung, ") + GetTableName(dataSet, 0) +
                    QStringLiteral(" zu ändern"),
                LOG_WARNING);
            return false;
        }
        if (items) {
            const QDate date = ParseDate(f.value(1));
            // An unreadable date refuses the open-item booking before anything is booked.
            return date.isValid() && MarkItemsPaid(dataSet, date, f.value(2).trimmed());
        }
        // No row list or payment type is passed, so the defaults of the declaration apply.
        return MarkPaid(dataSet, f.value(0).trimmed(), f.value(1).trimmed(), f.value(2).trimmed());
    }
    return false;
}

// Lookup order: the bound document by table or object name, a data source of the module, then a
// data set of the module's database by name.
DbDataSet *TETVerkauf::dataSetNamed(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    if (document_ && (GetTableName(document_, 0).compare(name, Qt::CaseInsensitive) == 0 ||
                      document_->objectName().compare(name, Qt::CaseInsensitive) == 0))
        return document_;
    TDBM *module = DBM();
    if (!module || !module->DataBase)
        return nullptr;
    if (TZebDataSource *source = module->FindDataSource(name))
        if (DbDataSet *set = source->DataSet())
            return set;
    DbTable *table = nullptr;
    return FindDataSet(module->DataBase.get(), name, &table, true, true, false, 0) ? table : nullptr;
}

namespace {

bool IsOpenItems(DbDataSet *dataSet)
{
    // Dashes are ignored, so "OP-Liste" and "OPListe" both count as the open-item list.
    const QString name = RemoveChars(GetTableName(dataSet, 0), QStringLiteral("-")).toUpper();
    return name == QLatin1String("OPLISTE");
}

tZeb_IniFile *OpenItemSettings(DbDataSet *dataSet)
{
    // An order data set uses the settings of the "OPListe" table, so both paths read the same
    // payment types and codes.
    tIniVarFile *settings =
        IsOpenItems(dataSet) ? GetTableSettings(dataSet) : GetTableSettingsByFileName(QStringLiteral("OPListe"));
    return settings ? settings->MainFile() : nullptr;
}

// A field the data set lacks counts as written, so a field name that is not configured is simply
// passed over.
bool PutField(DbDataSet *set, const QString &name, const QVariant &value)
{
    DbField *field = set->findField(name);
    return !field || field->setValue(value);
}

} // namespace

QString TETVerkauf::DefaultPaymentType(DbDataSet *items) const
{
    tZeb_IniFile *settings = OpenItemSettings(items);
    const QString defaults = InputDefaultsOf(QStringLiteral("Zahlart"), settings);
    // A bracketed entry of the input defaults is the preselection: "BA Bar,[UE Überweisung]" gives
    // "UE"; without brackets the first item is used, cut to its first word.
    const qsizetype open = defaults.indexOf(QLatin1Char('['));
    const qsizetype close = defaults.indexOf(QLatin1Char(']'), open);
    const QString chosen = open >= 0 && close > open ? defaults.mid(open + 1, close - open - 1)
                                                     : InputDefaultItems(QStringLiteral("Zahlart"), settings).value(0);
    return ExtractWord(1, chosen, QStringLiteral(" "));
}

bool TETVerkauf::bookItem(DbDataSet *items, const QString &amount, const QDate &date, const QString &type)
{
    // An empty amount books what is due on the date.
    const double value = amount.isEmpty() ? OpenItemDue(*items, date) : TextToDecimal(amount, 0.0);
    if (!BookOpenItem(*items, value, date, type, QStringLiteral(" Buchung über OPListe"), Clock().date()))
        return false;
    const OpenItemCodes codes = OpenItemCodes::Read(OpenItemSettings(items));
    // The order is marked only once the booking leaves the item in the paid code, so a part
    // payment leaves the order alone; the result of MarkOrderPaid is not checked.
    if (GetFieldText(items, QStringLiteral("ZahlStatus")).compare(codes.paid, Qt::CaseInsensitive) == 0)
        MarkOrderPaid(GetFieldText(items, kDocumentKey), date, type);
    return true;
}

bool TETVerkauf::MarkOrderPaid(const QString &auftragNummer, const QDate &date, const QString &paymentType)
{
    // No order number counts as success.
    if (auftragNummer.isEmpty())
        return true;
    // An item whose order is gone has nothing to mark.
    if (TDBM *module = DBM(); module && module->DataBase && module->DataBase->isOpen()) {
        DbQuery order(module->DataBase.get());
        order.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?")
                         .arg(QuoteSqlIdentifier(kDocumentKey), QuoteSqlIdentifier(QStringLiteral("Verkauf"))));
        order.setParams({auftragNummer});
        // Only a query that ran and found nothing stops here; a failed query goes on to the
        // command.
        if (order.open() && order.isEmpty()) {
            Log(0, QStringLiteral("[Zahlstatus setzen] Auftrag <") + auftragNummer + QStringLiteral("> nicht gefunden"),
                LOG_WARNING);
            return true;
        }
    }
    // While the flag is set, bookOrder sends no OPBEZAHLT; the earlier value is restored
    // afterwards, so nested calls keep the outer setting.
    const bool before = bookingItem_;
    bookingItem_ = true;
    QString result;
    // The parameters are "number|dd.MM.yyyy|type"; only the answer "TRUE" in any case counts as
    // success.
    SendCommandFull(QStringLiteral("Verkauf"), QStringLiteral("BEZAHLT"),
                    auftragNummer + QLatin1Char('|') + date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('|') +
                        paymentType,
                    result);
    bookingItem_ = before;
    return result.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

bool TETVerkauf::bookOrder(DbDataSet *order, const QString &statusText, const QDate &date, const QString &type)
{
    DbTransaction transaction(*order->database());
    const QString invoice = GetFieldText(order, QStringLiteral("RechnungNr"));
    // A booking coming from an open item does not book the open item again; an order without an
    // invoice only warns and is still marked.
    if (!bookingItem_) {
        if (invoice.isEmpty())
            ShowWarning(11017, GetFieldText(order, kDocumentKey));
        else
            SendCommand(QStringLiteral("*"), QStringLiteral("OPBEZAHLT"),
                        invoice + QLatin1Char('|') + date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('|') +
                            type.leftJustified(2) + QLatin1Char('|') +
                            BookingLine(Clock().date(), GetFieldFloat(order, QStringLiteral("Brutto"), 0.0),
                                        QStringLiteral(" Buchung über Auftrag")));
    }
    DbDataSetState previous = DbDataSetState::Browse;
    if (RecordIsLocked(order, true) || !DatasetEdit(order, &previous))
        return false;
    // The status field gets the first word of the status text; an empty type leaves the payment
    // type field alone.
    bool ok = PutField(order, settings_.ZahlStatusFeld, ExtractWord(1, statusText, QStringLiteral(" "))) &&
              PutField(order, settings_.BezahlDatumFeld, date) &&
              (type.isEmpty() || PutField(order, settings_.BezahlArtFeld, type));
    // The transaction is committed only after the order was posted.
    if (!ok || !DatasetPost(order) || !transaction.commit()) {
        ShowError(0, QStringLiteral("ZAHLSTATUS;") + order->lastError().message());
        order->cancel();
        return false;
    }
    return true;
}

bool TETVerkauf::MarkPaid(DbDataSet *dataSet, const QString &statusText, const QString &amount, const QString &date,
                          const std::optional<QList<qint64>> &rows, const QString &paymentType)
{
    // "-" (as the payment import sends it) stands for the default code.
    const QString status = statusText.isEmpty() || statusText == QLatin1String("-") ? settings_.ZahlStatus : statusText;
    // A status of "<NONE>" (in any case) turns the command off.
    if (!dataSet || !dataSet->isOpen() || dataSet->isEmpty() ||
        status.compare(QLatin1String("<NONE>"), Qt::CaseInsensitive) == 0)
        return false;
    QDate paidOn = ParseDate(date);
    if (!paidOn.isValid()) {
        // Without a row list an unreadable date refuses the call; with one the user is asked for a
        // date starting at today.
        if (!rows)
            return false;
        paidOn = Clock().date();
        // Where nobody can answer, today stands.
        if (!PickDate(nullptr, paidOn, MessageText(2301, QString()), paidOn) && !DialogsNeverBlock())
            return false;
    }
    const bool items = IsOpenItems(dataSet);
    QString type = paymentType;
    if (type.isEmpty()) {
        tZeb_IniFile *settings = OpenItemSettings(dataSet);
        QStringList types = InputDefaultItems(QStringLiteral("Zahlart"), settings);
        type = DefaultPaymentType(dataSet);
        // The type is asked for only with a row list and more than one choice, and for open items
        // only when they have a Zahlart field.
        if (rows && types.size() > 1 && (!items || dataSet->findField(QStringLiteral("Zahlart")))) {
            QString chosen;
            // When no choice is made, the first item stands where dialogs never block; otherwise
            // the call is refused.
            if (ChooseFromList(nullptr, types, 0, false, MessageText(2308, QString()), TColor(), chosen) >= 0)
                type = ExtractWord(1, chosen, QStringLiteral(" "));
            else if (DialogsNeverBlock())
                type = ExtractWord(1, types.value(0), QStringLiteral(" "));
            else
                return false;
        }
    }
    QList<qint64> numbers = rows ? *rows : QList<qint64>();
    // Row -1 stands for the current record, so an empty or missing row list books just that
    // record.
    if (numbers.isEmpty())
        numbers << -1;
    bool booked = false;
    for (const qint64 number : std::as_const(numbers)) {
        // A row that cannot be reached is reported and skipped; the others are still booked.
        if (number >= 0 && !dataSet->moveToRowNumber(number)) {
            ShowError(0, QLatin1Char('<') + GetTableName(dataSet, 0) + QStringLiteral(">; ;Bookmark invalid"));
            continue;
        }
        if (items ? bookItem(dataSet, amount, paidOn, type) : bookOrder(dataSet, status, paidOn, type))
            booked = true;
    }
    // True when at least one record was booked.
    return booked;
}

int TETVerkauf::updateOrdersOfInvoice(DbDatabase &database, const QString &invoice, const QString &paidCode,
                                      const QDate &date)
{
    DbTable orders(&database);
    orders.setTableName(QStringLiteral("Verkauf"));
    if (!orders.open()) {
        ShowError(11010, QStringLiteral("Verkauf"));
        return 0;
    }
    // The optional columns RechnungNr2 and ZahlDatum are included in the queries only where the
    // table has them.
    const bool second = orders.findField(QStringLiteral("RechnungNr2")) != nullptr;
    const bool dated = orders.findField(QStringLiteral("ZahlDatum")) != nullptr;
    // The orders of the invoice, found before any is changed.
    DbQuery find(&database);
    find.setSql(QStringLiteral("SELECT %1, %2%3 FROM %4 WHERE %2 = ?%5 ORDER BY %1")
                    .arg(QuoteSqlIdentifier(kDocumentKey), QuoteSqlIdentifier(QStringLiteral("RechnungNr")),
                         second ? QStringLiteral(", ") + QuoteSqlIdentifier(QStringLiteral("RechnungNr2")) : QString(),
                         QuoteSqlIdentifier(QStringLiteral("Verkauf")),
                         second ? QStringLiteral(" OR ") + QuoteSqlIdentifier(QStringLiteral("RechnungNr2")) +
                                      QStringLiteral(" = ?")
                                : QString()));
    find.setParams(second ? QVariantList{invoice, invoice} : QVariantList{invoice});
    QList<QPair<QString, bool>> found; // order, invoice in RechnungNr2 only
    if (find.open() && !find.isEmpty()) {
        do {
            // The second flag is set when RechnungNr differs from the invoice, which means the
            // match came from RechnungNr2.
            found << qMakePair(find.values().value(0).toString(), find.values().value(1).toString() != invoice);
        } while (find.next());
    }
    // The query is closed before any update runs.
    find.close();
    if (found.isEmpty()) {
        ShowWarning(0, QStringLiteral("[Zahlstatus setzen] Auftrag zur Rechnung: <") + invoice +
                           QStringLiteral("> nicht gefunden"));
        return 0;
    }
    int done = 0;
    int position = 0;
    for (const auto &[number, onlySecond] : std::as_const(found)) {
        ++position;
        // An order that cannot be found again or is locked by another session is reported and left
        // unchanged.
        if (!orders.locate({kDocumentKey}, {number}, false) || RecordIsLocked(&orders, false)) {
            ShowWarning(0, QStringLiteral("[Zahlstatus setzen] Auftrag <") + number +
                               QStringLiteral("> wird bearbeitet und wurde nicht geändert"));
            continue;
        }
        QString sql =
            QStringLiteral("UPDATE %1 SET %2 = ?")
                .arg(QuoteSqlIdentifier(QStringLiteral("Verkauf")),
                     QuoteSqlIdentifier(onlySecond ? QStringLiteral("ZAHLSTATUS2") : QStringLiteral("ZAHLSTATUS")));
        QVariantList params{paidCode};
        if (dated) {
            sql += QStringLiteral(", %1 = ?").arg(QuoteSqlIdentifier(QStringLiteral("ZahlDatum")));
            params << date;
        }
        sql += QStringLiteral(" WHERE %1 = ?").arg(QuoteSqlIdentifier(kDocumentKey));
        params << number;
        DbQuery update(&database);
        update.setParams(params);
        if (RunQuery(&update, sql, QString(), QString(), true, QStringLiteral("BulkUpdate.SQL")) >= 0)
            ++done;
        // Progress "1,<position>,<count>" after each order; "1,0,0" ends the progress display.
        SendCommand(QStringLiteral("MAIN"), QStringLiteral("MAINPROGRESS"),
                    QStringLiteral("1,%1,%2").arg(position).arg(found.size()));
    }
    SendCommand(QStringLiteral("MAIN"), QStringLiteral("MAINPROGRESS"), QStringLiteral("1,0,0"));
    RefreshTables(&database, &orders);
    // Counts only the updates that succeeded.
    return done;
}

bool TETVerkauf::MarkItemsPaid(DbDataSet *items, const QDate &date, const QString &paymentType,
                               const QList<qint64> &rows)
{
    // A missing, closed or empty open-item list gets message 2047 and books nothing.
    if (!items || !items->isOpen() || items->isEmpty()) {
        ShowInfo(2047, items ? GetTableName(items, 0) : QString());
        return false;
    }
    const OpenItemCodes codes = OpenItemCodes::Read(OpenItemSettings(items));
    QList<qint64> numbers = rows;
    if (numbers.isEmpty())
        numbers << -1;
    int orders = 0;
    bool booked = false;
    for (const qint64 number : std::as_const(numbers)) {
        if (number >= 0 && !items->moveToRowNumber(number)) {
            ShowError(0, QLatin1Char('<') + GetTableName(items, 0) + QStringLiteral(">; ;Bookmark invalid"));
            continue;
        }
        // Items already in the paid code are skipped, so a repeated run books nothing twice.
        if (GetFieldText(items, QStringLiteral("ZahlStatus")).compare(codes.paid, Qt::CaseInsensitive) == 0)
            continue;
        // Each item gets its own transaction; a failed booking leaves it without commit and goes
        // on to the next item.
        DbTransaction transaction(*items->database());
        if (!BookOpenItem(*items, OpenItemDue(*items, date), date, paymentType, QStringLiteral(" manuelle Buchung"),
                          Clock().date()))
            continue;
        orders += updateOrdersOfInvoice(*items->database(), GetFieldText(items, QStringLiteral("RechnungNr")),
                                        codes.paid, date);
        // The commit does not depend on how many orders were updated.
        transaction.commit();
        booked = true;
    }
    // Message 2048 reports the number of orders changed, and only when there were any.
    if (orders > 0)
        ShowInfo(2048, QStringLiteral("Verkauf;") + QString::number(orders));
    return booked;
}

QString TETVerkauf::Help(int) const
{
    // One syntax line per command, separated by '|'.
    return QStringLiteral("AUFTRAGSTATUS Code - Bemerkung|AUFTRAGDRUCKSTATUS Code ~ Bemerkung|SETREPORTVAR Tabellen|"
                          "CLOSEEXTERNALINFO|ZAHLSTATUS Status;Betrag;Datum;Datenmenge|"
                          "ZAHLSTATUS_BE Datenmenge;Datum;Zahlart");
}
