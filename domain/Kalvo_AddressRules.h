#pragma once

#include <QString>

class DbDataSet;
class DbDatabase;

// The rules that keep addresses complete for documents and the web shop. The
// record-changing rules work on a data set of "Adressen" (or
// "Ansprechpartner") that is being edited; a field the table lacks is left
// alone.

// Anrede (and a line feed), then Titel, Vorname and Name, each trimmed and
// separated by one blank; empty parts are left out.
QString AddressNameBlock(const QString &anrede, const QString &titel, const QString &vorname, const QString &name);
// The name in capitals without the characters ", -/:.".
QString AddressMatchCode(const QString &name);
// The postal code that leads a place text ("3011 Bern" -> "3011"); empty when
// the first word holds no digit or nothing follows it.
QString PostalCodeOfPlace(const QString &ort);
// "SA" for a payment type beginning (trimmed, any case) with "MO"; "SA" and
// "RE" stay; anything else is "RE".
QString ImportedPaymentType(const QString &zahlungsart);
// A contact's customer number left-padded with "0" to 5 characters (an
// empty one stays empty).
QString PaddedContactNumber(const QString &kundenNummer);

// When Name is not empty: an empty Name2 becomes the name block (followed by
// a line feed and Namezusatz when that is set), an empty Matchcode the
// match code of Name.
void ApplyAddressNameBlock(DbDataSet *address);
// A changed field: one of [Adressen] Setname2 (default
// "Titel,Anrede,Vorname,Name") clears Name2, to be built again at store;
// LandesCode sets Land to the fixed text "Land-" + code.
void ApplyAddressFieldChange(DbDataSet *address, const QString &fieldName, DbDatabase &database);
// A new record: an empty Plz takes the postal code in front of Ort.
void ApplyAddressNewRecord(DbDataSet *address);
// Before store: the name block; an empty BuchhaltKonto takes KundenNummer.
void ApplyAddressBeforeStore(DbDataSet *address);
// An update: the name block; the postal code; an empty KundenNummer takes
// the next number of the counter "KundenNr" (created when missing), then an
// empty RechAn takes KundenNummer. With importMode (updates of the modes
// IMPORT, EDIT and INSERT) also: an empty Sprache is "D", Sprache in
// capitals, Zahlungsart as ImportedPaymentType.
void ApplyAddressUpdate(DbDataSet *address, DbDatabase &database, bool importMode);
// A contact's update: with importMode its KundenNummer is padded.
void ApplyContactUpdate(DbDataSet *contact, bool importMode);

// The rows that hang on an address and go with it when it is deleted.
struct AddressDependents {
    qint64 contacts = 0;
    qint64 specialPrices = 0;
    bool any() const { return contacts > 0 || specialPrices > 0; }
};
AddressDependents CountAddressDependents(DbDatabase &database, const QString &kundenNummer);
// True when the address may be deleted: nothing hangs on it, or question
// 20001 (naming both tables) is answered Yes. `counts` (may be null) gets
// what was counted.
bool ConfirmAddressDelete(DbDatabase &database, const QString &kundenNummer, AddressDependents *counts = nullptr);
