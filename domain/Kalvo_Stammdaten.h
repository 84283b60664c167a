#pragma once

#include "core/Zeb_MessageController.h"

#include <QString>

class DbDataSet;
class DbDatabase;

// Master data ("Stammdaten": key, value as text) and fixed texts
// ("Festtexte"). Every look-up binds its key; counters are drawn only through
// the engine's atomic record update, so stations drawing at the same time
// never get the same number.

// The value after a counter value: the last run of digits raised by one, its
// width kept ("X0099" -> "X0100") unless the number needs another digit
// ("A9999" -> "A10000"); letters and signs around it stay. A value without
// digits gets "1" appended ("" -> "1").
QString NextCounterText(const QString &value);

// `Wert` of the key; empty when the key or the table is missing. With
// `increment` the stored value becomes NextCounterText of it and the value
// read before is answered (the next number of a counter). With `create` a
// missing key is added as an empty record first (log line 2024 with the table
// name, ";" and the key).
QString GetStammWert(DbDatabase &database, const QString &key, bool increment = false, bool create = false);
// The value as a number with a decimal comma or point; 0 when missing or
// unreadable.
double GetStammZahl(DbDatabase &database, const QString &key);
// `Bezeichnung` of the fixed text, or with `second` its `Info`; empty when the
// table or the key is missing.
QString GetFesttext(DbDatabase &database, const QString &key, bool second = false);

// Before a fixed text is stored: an empty Info takes Bezeichnung.
void ApplyFesttextBeforeStore(DbDataSet *festtext);

// The same on the database of the database module (empty or 0 without one).
QString GetStammWert(const QString &key, bool increment = false, bool create = false);
double GetStammZahl(const QString &key);
QString GetFesttext(const QString &key, bool second = false);

// Answers GETSTAMMDATA (key, optionally "," and a flag word: true increments
// the counter, which is created when missing) with the value, on the database
// of the database module. Handler STAMMDATEN; needs no window.
class TKalvo_StammdatenHandler : public TAbstractHandler {
public:
    TKalvo_StammdatenHandler();
    ~TKalvo_StammdatenHandler() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;
};
