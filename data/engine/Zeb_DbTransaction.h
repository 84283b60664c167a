#pragma once

#include "data/engine/Zeb_DbError.h"

class DbDatabase;

// Begins a transaction (or a savepoint inside one) and rolls it back when it
// goes out of scope without commit(): an early return or an exception leaves
// the database as it was.
class DbTransaction {
public:
    explicit DbTransaction(DbDatabase &database);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    bool isActive() const { return active_; }
    const EDatabaseError &error() const { return error_; }
    bool commit();
    void rollback();

private:
    DbDatabase &database_;
    bool active_ = false;
    EDatabaseError error_;
};
