/*
 * Wraps a database transaction so that it ends exactly once: the constructor begins it, commit()
 * and rollback() clear the active flag before calling the database, and the destructor rolls back
 * whatever is still active.
 */
#include "data/engine/Zeb_DbTransaction.h"

#include "data/engine/Zeb_DbDatabase.h"

DbTransaction::DbTransaction(DbDatabase &database) : database_(database)
{
    active_ = database_.beginTransaction();
    if (!active_)
        error_ = database_.lastError();
}

DbTransaction::~DbTransaction()
{
    rollback();
}

bool DbTransaction::commit()
{
    if (!active_)
        return false;
    active_ = false;
    if (!database_.commit()) {
        error_ = database_.lastError();
        return false;
    }
    return true;
}

void DbTransaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    database_.rollback();
}
