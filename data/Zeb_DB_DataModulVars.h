#pragma once

class tASCII;
class tBoolean;
class tInteger;

// The program-wide ini variables of the database settings, on the global ini
// variable file (main configuration, not per station). The database module
// reads its time-outs here; import, maintenance and backup read the rest.
// Do not keep the pointers: they are made again when the global ini variable
// file is replaced. Null before CreateDBMIniVars.
struct TDBMIniVars {
    tBoolean *OverwriteTable = nullptr;  // [DATABASE] OverwriteTable, 1
    tBoolean *KeepIndexes = nullptr;     // [DATABASE] KeepIndexes, 0
    tBoolean *AutoBackupTimer = nullptr; // [DATABASE] AutoBackupTimer, 0
    tInteger *BackupInterval = nullptr;  // [DATABASE] BackupInterval, 60 (minutes)
    // [DATABASEENGINE] SessionTimeout, 30 (seconds); a stored 10, an old
    // default too short for big tables, is raised to 30.
    tInteger *SessionTimeout = nullptr;
    tInteger *ServerSeekTimeout = nullptr; // [DATABASEENGINE] ServerSeekTimeout, 1000 (ms)
    // [DATABASEENGINE] CompressType, "0": kept for stored configurations; the
    // PostgreSQL connection has no transport compression, so it has no effect.
    tASCII *CompressType = nullptr;
};

const TDBMIniVars &DBMVars();

// Creates the variables on the global ini variable file (without one they
// hold their defaults). Once per file: a second call on the same file keeps
// the variables and their values.
void CreateDBMIniVars();
