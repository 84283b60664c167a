#pragma once

#include <QString>

class DbDataSet;

// Copies values from the current record of `source` into the current record
// of `target` (which must be editing) by two parallel comma lists: the i-th
// source item goes to the i-th target item, the shorter list bounds the copy.
// A source item is a field, several fields joined by "|" or "+" (their texts
// joined by blanks) or "NULL" (clears the target). A target item names one or
// more fields joined by "|" or "+"; "Feld=Wert" writes the literal value.
// Placeholders $Feld$ of the source record are expanded in both items.
// onlyEmpty skips targets that hold text, append adds the source text on a new
// line. Missing target fields are skipped (error 11011 with showMissing);
// failing writes show message 2005. True when at least one pair was copied.
bool CopyFields(DbDataSet *source, DbDataSet *target, const QString &sourceFields, bool showMissing, bool append,
                bool onlyEmpty, const QString &targetFields);
