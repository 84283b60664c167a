#pragma once

#include "data/engine/Zeb_DbDataSet.h"

class tZeb_MemIniFile;

// Editing, posting and deleting with the record-lock and rights checks.
// Engine errors are shown in the fixed form of ShowDbError.

// Remembers the state and starts editing unless already editing or the record
// is locked by another session (RecordLocked). Answers whether it is editing.
bool DatasetEdit(DbDataSet *dataSet, DbDataSetState *previousState = nullptr);
// Posts when editing; true when nothing was to post.
bool DatasetPost(DbDataSet *dataSet);
// Posts first, then deletes the current record when there is one and it is
// not locked.
bool DatasetDelete(DbDataSet *dataSet);

// Starts editing unless locked (RecordIsLocked, shown) or already editing;
// answers the state before. EndEdit posts only when that state was not editing.
DbDataSetState BeginEdit(DbDataSet *dataSet);
bool EndEdit(DbDataSet *dataSet, DbDataSetState previousState);

// For a table with records: the current record is locked by another session.
bool RecordLocked(DbDataSet *dataSet, bool showErrors = true);

// The record behind a table or a query row (the registered table of the
// query's FROM table, positioned on the query's key) is locked by another
// session; message 2000 with table and first field value, shown with
// showMessage, else logged.
bool RecordIsLocked(DbDataSet *dataSet, bool showMessage);

enum AccessAction : int { ACCESS_ADD = 1, ACCESS_EDIT = 2, ACCESS_DELETE = 4 };

// May this station add, edit or delete (action 1, 2, 4)? Asks the table's
// frame (CHECKACCESS), the station lists AddStations/EditStations/
// DeleteStations of section SECURITY of the table's settings and, where those
// deny, the table's action password ActionPW.
bool CheckAccess(DbDataSet *dataSet, tZeb_MemIniFile *iniFile, int action);
