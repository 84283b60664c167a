/*
 * Fills derived fields of address and contact records from the fields entered, and counts the rows
 * that depend on an address before it is deleted. The Apply functions read and write through Text
 * and SetText, so a field missing from the data set is never written. ApplyAddressUpdate and
 * ApplyAddressBeforeStore both start with ApplyAddressNameBlock. ApplyAddressFieldChange clears
 * Name2 so that the next of those calls rebuilds it.
 */
#include "domain/Kalvo_AddressRules.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "domain/Kalvo_Stammdaten.h"

#include <algorithm>

namespace {

// Table names used both in the count queries and as the argument of question 20001.
const QString kAnsprechpartner = QStringLiteral("Ansprechpartner");
const QString kSonderpreisliste = QStringLiteral("Sonderpreisliste");

QString Text(DbDataSet *dataSet, const QString &field)
{
    return GetFieldText(dataSet, field);
}

// Writes the value when the data set has the field.
void SetText(DbDataSet *dataSet, const QString &field, const QString &value)
{
    if (DbField *f = dataSet->findField(field))
        f->setValue(value);
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A failed query is logged and counts as 0, so that table then holds nothing back.
qint64 CountRows(DbDatabase &database, const QString &table, const QString &field, const QString &value)
{
    DbQuery query(&database);
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                     .arg(QuoteSqlIdentifier(table), QuoteSqlIdentifier(field)));
    query.setParams({value});
    if (!query.open()) {
        Log(0, table + QStringLiteral(": ") + query.lastError().text(), LOG_ERROR);
        return 0;
    }
    return query.values().value(0).toLongLong();
}

QString Setname2Fields()
{
    // Without a main ini file the default list applies.
    tZeb_IniFile *ini = MainIniFile();
    const QString def = QStringLiteral("Titel,Anrede,Vorname,Name");
    return ini ? ini->ReadString(QStringLiteral("Adressen"), QStringLiteral("Setname2"), def) : def;
}

} // namespace

QString AddressNameBlock(const QString &anrede, const QString &titel, const QString &vorname, const QString &name)
{
    // ("A", "T", "", "N") gives "A\nT N"; an empty Anrede adds no line feed.
    QString block = anrede.trimmed();
    if (!block.isEmpty())
        block += QLatin1Char('\n');
    for (const QString &part : {titel.trimmed(), vorname.trimmed()})
        if (!part.isEmpty())
            block += part + QLatin1Char(' ');
    return block + name.trimmed();
}

QString AddressMatchCode(const QString &name)
{
    // "ab-c, d." gives "ABCD".
    return RemoveChars(name.toUpper(), QStringLiteral(", -/:."));
}

QString PostalCodeOfPlace(const QString &ort)
{
    const QStringList words = WordList(ort, QStringLiteral(" "));
    // The first word counts as a postal code when it holds at least one digit, even mixed with
    // letters, and at least one more word follows.
    if (words.size() < 2 || !std::any_of(words.first().begin(), words.first().end(), IsDigit))
        return QString();
    return words.first();
}

QString ImportedPaymentType(const QString &zahlungsart)
{
    const QString code = zahlungsart.trimmed().toUpper();
    // Any code starting with MO, and SA itself, maps to SA; everything else, RE included, maps to
    // RE.
    if (code.startsWith(QLatin1String("MO")) || code == QLatin1String("SA"))
        return QStringLiteral("SA");
    return QStringLiteral("RE");
}

QString PaddedContactNumber(const QString &kundenNummer)
{
    const QString number = kundenNummer.trimmed();
    // "42" gives "00042"; numbers longer than five characters are kept whole, so "123456" stays.
    return number.isEmpty() ? number : number.rightJustified(5, QLatin1Char('0'));
}

void ApplyAddressNameBlock(DbDataSet *address)
{
    const QString name = Text(address, QStringLiteral("Name"));
    if (name.isEmpty())
        return;
    // An existing Name2 or Matchcode is never overwritten, so manual entries survive.
    if (Text(address, QStringLiteral("Name2")).isEmpty()) {
        QString block =
            AddressNameBlock(Text(address, QStringLiteral("Anrede")), Text(address, QStringLiteral("Titel")),
                             Text(address, QStringLiteral("Vorname")), name);
        const QString zusatz = Text(address, QStringLiteral("Namezusatz"));
        if (!zusatz.isEmpty())
            block += QLatin1Char('\n') + zusatz;
        SetText(address, QStringLiteral("Name2"), block);
    }
    if (Text(address, QStringLiteral("Matchcode")).isEmpty())
        SetText(address, QStringLiteral("Matchcode"), AddressMatchCode(name));
}

void ApplyAddressFieldChange(DbDataSet *address, const QString &fieldName, DbDatabase &database)
{
    // Clearing Name2 lets ApplyAddressNameBlock build it again from the changed parts.
    if (IsIncluded(fieldName, Setname2Fields(), QStringLiteral(", "), true))
        SetText(address, QStringLiteral("Name2"), QString());
    if (fieldName.compare(QLatin1String("LandesCode"), Qt::CaseInsensitive) == 0)
        SetText(address, QStringLiteral("Land"),
                GetFesttext(database, QStringLiteral("Land-") + Text(address, QStringLiteral("LandesCode"))));
}

void ApplyAddressNewRecord(DbDataSet *address)
{
    if (Text(address, QStringLiteral("Plz")).isEmpty())
        SetText(address, QStringLiteral("Plz"), PostalCodeOfPlace(Text(address, QStringLiteral("Ort"))));
}

void ApplyAddressBeforeStore(DbDataSet *address)
{
    ApplyAddressNameBlock(address);
    if (Text(address, QStringLiteral("BuchhaltKonto")).isEmpty())
        SetText(address, QStringLiteral("BuchhaltKonto"), Text(address, QStringLiteral("KundenNummer")));
}

void ApplyAddressUpdate(DbDataSet *address, DbDatabase &database, bool importMode)
{
    ApplyAddressNameBlock(address);
    ApplyAddressNewRecord(address);
    // The number first, so that the invoice recipient defaults to it in the
    // same update.
    if (Text(address, QStringLiteral("KundenNummer")).isEmpty())
        SetText(address, QStringLiteral("KundenNummer"),
                GetStammWert(database, QStringLiteral("KundenNr"), true, true));
    // The number drawn just above is therefore already in place when RechAn is filled.
    if (Text(address, QStringLiteral("RechAn")).isEmpty())
        SetText(address, QStringLiteral("RechAn"), Text(address, QStringLiteral("KundenNummer")));
    if (!importMode)
        return;
    const QString sprache = Text(address, QStringLiteral("Sprache"));
    // In import mode Zahlungsart is rewritten on every update, and an empty one becomes "RE".
    SetText(address, QStringLiteral("Sprache"), sprache.isEmpty() ? QStringLiteral("D") : sprache.toUpper());
    SetText(address, QStringLiteral("Zahlungsart"), ImportedPaymentType(Text(address, QStringLiteral("Zahlungsart"))));
}

void ApplyContactUpdate(DbDataSet *contact, bool importMode)
{
    if (importMode)
        SetText(contact, QStringLiteral("Kundennummer"),
                PaddedContactNumber(Text(contact, QStringLiteral("Kundennummer"))));
}

AddressDependents CountAddressDependents(DbDatabase &database, const QString &kundenNummer)
{
    AddressDependents counts;
    // A blank customer number counts as having no dependents and runs no query.
    if (kundenNummer.trimmed().isEmpty())
        return counts;
    counts.contacts = CountRows(database, kAnsprechpartner, QStringLiteral("Kundennummer"), kundenNummer);
    counts.specialPrices = CountRows(database, kSonderpreisliste, QStringLiteral("Kundennummer"), kundenNummer);
    return counts;
}

bool ConfirmAddressDelete(DbDatabase &database, const QString &kundenNummer, AddressDependents *counts)
{
    const AddressDependents found = CountAddressDependents(database, kundenNummer);
    if (counts)
        *counts = found;
    if (!found.any())
        return true;
    // The question is asked only when at least one dependent row was found.
    return AskYesNo(20001, kAnsprechpartner + QLatin1Char(';') + kSonderpreisliste) == MsgButton::Yes;
}
