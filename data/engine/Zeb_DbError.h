#pragma once

#include <QString>

// Error codes the program reacts to; the numbers are the ones its messages
// and recovery paths are keyed on.
enum DbErrorCode : int {
    DBERR_NONE = 0,
    DBERR_DAMAGED_OTHER = 9999,    // damaged table: pack, then reopen
    DBERR_RECORD_LOCKED = 8705,    // record locked by another session
    DBERR_TABLE_NOT_FOUND = 10024, // table does not exist
    DBERR_TABLE_DAMAGED = 12040,   // damaged table: pack, then reopen
    // Codes of this layer for everything else.
    DBERR_GENERAL = 10000,         // any other engine error
    DBERR_CONNECT = 10001,         // connection could not be opened
    DBERR_NOT_OPEN = 10002,        // database or data set not open
    DBERR_SQL_SYNTAX = 10003,      // statement rejected by the engine
    DBERR_BAD_VALUE = 10004,       // value cannot be quoted, converted or stored
    DBERR_BAD_FILTER = 10005,      // filter text cannot be parsed
    DBERR_FIELD_NOT_FOUND = 10006, // no field of that name
    DBERR_INDEX_NOT_FOUND = 10007, // no index of that name or fields
    DBERR_WRONG_STATE = 10008,     // operation not allowed in the data set's state
    DBERR_WRONG_THREAD = 10009,    // connection used from another thread
    DBERR_KEY_VIOLATION = 10010,   // unique index or primary key violated
    DBERR_READ_ONLY = 10011,       // data set or connection is read-only
    DBERR_TRANSACTION = 10012,     // begin/commit/rollback failed
    DBERR_CANCELLED = 10013,       // long operation cancelled by the caller
    DBERR_TABLE_EXISTS = 10014,    // table already exists
};

// The one error kind of the database layer: a numeric code and the engine's
// (or this layer's) message. A default-constructed value means "no error".
class EDatabaseError {
public:
    EDatabaseError() = default;
    EDatabaseError(int code, const QString &message) : code_(code), message_(message) {}

    int code() const { return code_; }
    const QString &message() const { return message_; }
    bool isError() const { return code_ != DBERR_NONE; }
    explicit operator bool() const { return isError(); }

    // "message [code]" for logs and message boxes.
    QString text() const;

private:
    int code_ = DBERR_NONE;
    QString message_;
};
