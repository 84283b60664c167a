#pragma once

#include <QString>

class tZeb_MemIniFile;

// The unit words of articles. Every list test compares whole entries and
// ignores letter case.

// "GR,G,GRAMM": a pack or article unit in grams.
bool IsGramUnit(const QString &unit);
// "G,GR,GRAMM,ML": the purchase unit that makes the value of goods per gram.
bool IsGramValueUnit(const QString &unit);
// "G,GR,GR.,GRAMM": a booked unit recorded as kilograms.
bool IsGramBookingUnit(const QString &unit);
// "KG,LTR,LITER".
bool IsKilogramUnit(const QString &unit);

// [Lager] Stueckgut of the INI (the program INI when null): the piece units.
QString PieceUnitList(tZeb_MemIniFile *ini = nullptr);
bool IsPieceUnit(const QString &unit, const QString &pieceUnits);

// A text of a number and a unit: "250 g", "1 kg", "0,5kg", "Sack 25",
// "ca. 100 g". The number is the first run of digits with an optional
// decimal comma or point; the unit is the word after it ("," and "."
// removed), or when nothing follows the number the word before it.
struct UnitQuantity {
    bool hasNumber = false;
    double number = 0;
    QString unit;
};
UnitQuantity ParseUnitQuantity(const QString &text);
