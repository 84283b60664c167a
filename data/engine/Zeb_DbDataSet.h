#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbHooks.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbDatabase;
class DbDataSet;

enum class DbDataSetState { Inactive, Browse, Edit, Insert };

// Hooks around the record operations, each with any number of subscribers.
// A "before" subscriber that answers false stops the operation (lastError
// DBERR_CANCELLED). Copyable, so that clones of a table can take over the
// hooks of another.
using DbBeforeHooks = DbHookList<bool, DbDataSet>;
using DbAfterHooks = DbHookList<void, DbDataSet>;
struct DbDataSetEvents {
    DbBeforeHooks beforeInsert, beforeEdit, beforePost, beforeCancel, beforeDelete;
    DbAfterHooks afterInsert, afterEdit, afterPost, afterCancel, afterDelete, afterScroll;
};

// What tables, queries and cached copies have in common: fields of the
// current record, moving, states and errors. Every operation answers false
// (or an empty value) on failure and leaves the reason in lastError().
class DbDataSet : public QObject {
    Q_OBJECT
public:
    explicit DbDataSet(DbDatabase *database, QObject *parent = nullptr);
    ~DbDataSet() override;

    DbDatabase *database() const { return database_; }

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool refresh() = 0;
    bool isOpen() const { return state_ != DbDataSetState::Inactive; }
    DbDataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DbDataSetState::Edit || state_ == DbDataSetState::Insert; }

    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;
    virtual bool prior() = 0;
    // Moves by up to |count| rows; false when it stopped at an end.
    bool moveBy(int count);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return empty_; }
    virtual qint64 recordCount() = 0;

    // Case-insensitive (or exact) search for the first record, in the current
    // order, whose fields equal the values; `partial` compares text fields by
    // their beginning. The record becomes current when found.
    virtual bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = true,
                        bool partial = false) = 0;

    // Random access for list views, in the current order, without moving the
    // cursor: up to `limit` rows from row number `offset` (0 is the first).
    virtual std::optional<QList<QVariantList>> readRows(qint64 offset, int limit);
    // Row number of the current record in the current order, and making the
    // row with a number current.
    virtual std::optional<qint64> currentRowNumber();
    virtual bool moveToRowNumber(qint64 number);

    virtual bool edit();
    virtual bool insert();
    virtual bool post();
    virtual bool cancel();
    virtual bool remove();

    int fieldCount() const { return int(fields_.size()); }
    QList<DbFieldDef> fieldDefs() const { return defs_; }
    DbField *field(int index) const;
    // nullptr (and DBERR_FIELD_NOT_FOUND) when missing; names ignore letter case.
    DbField *fieldByName(const QString &name);
    DbField *findField(const QString &name) const;
    // The current record as canonical values.
    const QVariantList &values() const { return buffer_; }

    const EDatabaseError &lastError() const { return lastError_; }
    DbDataSetEvents events;

signals:
    void scrolled();
    void stateChanged();

protected:
    friend class DbField;
    bool fail(const EDatabaseError &error);
    bool fail(int code, const QString &message) { return fail(EDatabaseError(code, message)); }
    void clearError() { lastError_ = EDatabaseError(); }
    void setFieldDefs(const QList<DbFieldDef> &defs);
    void setState(DbDataSetState state);
    void setCurrent(const QVariantList &values);
    void setPositionFlags(bool bof, bool eof, bool empty);
    void notifyScrolled();
    bool runBefore(DbBeforeHooks &hooks, const char *what);
    void runAfter(DbAfterHooks &hooks);
    virtual bool setFieldValue(int index, const QVariant &value);
    // The field indexes a locate compares, or nothing (with the error set)
    // when the data set is closed, a value is missing or a field is unknown.
    std::optional<QList<int>> locateFields(const QStringList &fields, const QVariantList &values);
    // True when the row holds the values in those fields; text compares by
    // the case rule, and with `partial` by its beginning.
    bool rowMatches(const QVariantList &row, const QList<int> &fields, const QVariantList &values, bool caseInsensitive,
                    bool partial) const;

    QVariantList buffer_;
    QVariantList oldBuffer_;

private:
    DbDatabase *database_;
    QList<DbFieldDef> defs_;
    std::vector<std::unique_ptr<DbField>> fields_;
    mutable QHash<QString, int> fieldIndex_; // folded names and the spellings asked for -> index
    DbDataSetState state_ = DbDataSetState::Inactive;
    bool bof_ = true;
    bool eof_ = true;
    bool empty_ = true;
    EDatabaseError lastError_;
};
