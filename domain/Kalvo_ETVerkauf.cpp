#include "domain/Kalvo_ETVerkauf.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_FieldConfigDataLink.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Stammdaten.h"
#include "reports/ReportLink.h"

namespace {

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
const std::pair<const char *, bool TETVerkaufSettings::*> kFlagKeys[] = {
    {"VersandOVR", &TETVerkaufSettings::VersandOVR},
    {"KVA_Anzahlung", &TETVerkaufSettings::KVA_Anzahlung},
    {"RechEmpfausAdressen", &TETVerkaufSettings::RechEmpfausAdressen},
};

// Lists of codes and names may be written with blanks after the commas.
bool InList(const QString &word, const QString &list)
{
    return !word.isEmpty() && IsIncluded(word, list, QStringLiteral(", "), true);
}

QStringList Fields(const QString &list)
{
    QStringList names;
    for (const QString &name : list.split(QLatin1Char(',')))
        names << name.trimmed();
    return names;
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
    for (const auto &[key, member] : kTextKeys)
        s.*member = ini->ReadString(section_, QLatin1String(key), s.*member);
    for (const auto &[key, member] : kFlagKeys)
        s.*member = ini->ReadBool(section_, QLatin1String(key), s.*member);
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
    ini->UpdateFile();
}

void TETVerkauf::Bind(DbDataSet *document)
{
    document_ = document;
    decimals_ = 2;
    if (tIniVarFile *settings = document ? GetTableSettings(document) : nullptr)
        decimals_ =
            settings->MainFile()->ReadInteger(QStringLiteral("SETTINGS"), QStringLiteral("NachKommaStellen"), 2);
}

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
    const QString text = RemoveChars(input, QStringLiteral("[]")).trimmed();
    const qsizetype separator = text.indexOf(QStringLiteral(" -"));
    const QString code = ExtractWord(1, separator >= 0 ? text.left(separator) : text, QStringLiteral(" "));
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    QString remark = dash >= 0 ? text.mid(dash + 1).trimmed() : QString();
    if (code.isEmpty())
        return false;
    if (remark.isEmpty())
        remark = GetFesttext(*dataSet->database(), QStringLiteral("STATUS-") + code);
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
    if (HasField(dataSet, QStringLiteral("ETZEIT")) &&
        !InList(QStringLiteral("none"), settings_.ETStatus) && !InList(code, settings_.ETStatus) &&
        InList(current, settings_.ETStatus)) {
        const QDateTime first = firstHistoryDate(dataSet);
        if (first.isValid()) {
            const qint64 days = DaysBetween(first.date(), now.date()) + 1;
            ok = dataSet->findField(QStringLiteral("ETZEIT"))
                     ->setValue(GetFieldInteger(dataSet, QStringLiteral("ETZEIT")) + days);
        }
    }
    if (ok && HasField(dataSet, QStringLiteral("FERTIGDATUM")) &&
        (InList(code, settings_.RepEndStatus) || InList(code, settings_.RepFertigStatus)) &&
        dataSet->findField(QStringLiteral("FERTIGDATUM"))->isNull()) {
        ok = dataSet->findField(QStringLiteral("FERTIGDATUM"))->setValue(now.date());
        DbField *received = dataSet->findField(QStringLiteral("DatumEingang"));
        if (ok && HasField(dataSet, QStringLiteral("REPZEIT")) && received && !received->isNull()) {
            const qint64 days = DaysBetween(received->asDate(), now.date()) + 1;
            if (days > 0)
                ok = dataSet->findField(QStringLiteral("REPZEIT"))->setValue(days);
        }
    }
    DbField *status = dataSet->findField(settings_.RepStatus);
    DbField *statusDate = dataSet->findField(settings_.Statusdatum);
    ok = ok && status && status->setValue(code) && (!statusDate || statusDate->setValue(now));
    if (previous != DbDataSetState::Edit && previous != DbDataSetState::Insert)
        ok = ok && DatasetPost(dataSet);
    if (!ok) {
        ShowError(0, QStringLiteral("AUFTRAGSTATUS;") + dataSet->lastError().message());
        if (previous != DbDataSetState::Edit && previous != DbDataSetState::Insert)
            dataSet->cancel();
        return false;
    }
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
    const QString code = ExtractWord(1, text, QStringLiteral(" ~-"));
    if (code.isEmpty())
        return false;
    QString remark = ExtractWord(2, text, QStringLiteral("~-")).trimmed();
    if (remark.isEmpty())
        remark = GetFesttext(*dataSet->database(), QStringLiteral("DRUCKSTATUS-") + code);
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
    for (const QString &key :
         {prefix + dispatch + QLatin1Char('-') + payment, prefix + dispatch, prefix + QStringLiteral("ALLE")}) {
        if (!rates.locate({QStringLiteral("Schluessel")}, {key}, false))
            continue;
        DbField *shipping = dataSet->findField(QStringLiteral("VERSAND"));
        if (!shipping || (!settings_.VersandOVR && shipping->asMoney() != Money()))
            return false;
        if (GetFieldBool(&rates, QStringLiteral("UebernahmePausch")))
            shipping->setValue(rates.fieldByName(QStringLiteral("Pauschale"))->value());
        if (GetFieldBool(&rates, QStringLiteral("UebernahmeVersand")))
            shipping->setValue(rates.fieldByName(QStringLiteral("Versand"))->value());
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
    if (!dataSet || !dataSet->isEditing() || !(force || IsHotField(changedField)))
        return false;
    const QString customer = GetFieldText(dataSet, QStringLiteral("KundenNummer"));
    std::unique_ptr<DbTable> address;
    std::unique_ptr<DbTable> delivery;
    if (!InList(customer, settings_.DiverseKundenNummer) && locateAddress(dataSet, customer, address) &&
        locateAddress(dataSet, GetFieldText(address.get(), settings_.LieferAdresse), delivery)) {
        const QString trigger = Fields(settings_.ETLieferNameFelder).value(0);
        if (DbField *field = dataSet->findField(trigger))
            field->setValue(GetFieldText(delivery.get(), QStringLiteral("KundenNummer")));
        return RunDataLink(delivery.get(), dataSet, settings_.LieferAdressDataLink + QLatin1Char(',') + trigger, false);
    }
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
    if (!link || !document_ || !IsIncluded(GetTableName(document_, 0), tables, kComma, true))
        return false;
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
        // The payment marking comes with the open items.
        Log(0, command + QStringLiteral(": noch nicht verfügbar"), LOG_WARNING);
        return false;
    }
    return false;
}

QString TETVerkauf::Help(int) const
{
    return QStringLiteral("AUFTRAGSTATUS Code - Bemerkung|AUFTRAGDRUCKSTATUS Code ~ Bemerkung|SETREPORTVAR Tabellen|"
                          "CLOSEEXTERNALINFO");
}
