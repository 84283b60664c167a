#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TDBM;

// Holds the automatic backup off while the pack window is open ("AUTOBACKUP
// OFF" to the database and backup modules). False while a backup runs: then
// nothing changed and the window must not open. Without a backup module
// nothing can run, and the answer is true.
bool HoldAutoBackupForPack();
// Gives the automatic backup back ("AUTOBACKUP ON").
void ReleaseAutoBackupAfterPack();

struct TPackCallbacks {
    std::function<void(int row, const QString &table)> started; // before a table is packed
    std::function<void(int row)> packed;                        // after it (uncheck it)
    std::function<bool()> stopRequested;                        // polled after each table
    std::function<void(const QString &message)> failed;         // a table's pack went wrong
};

// Packs the tables one after the other in list order through the engine's
// pack task (the database's own tables closed meanwhile, the other modules
// suspended), then reopens every enabled table. Ends after the current table
// when stop is requested, and at the first table that fails. Returns how
// many tables were packed.
int RunPack(TDBM *database, const QStringList &tables, const TPackCallbacks &callbacks);
