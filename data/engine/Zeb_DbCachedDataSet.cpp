/*
 * Holds all rows of a source data set in memory. open copies the field definitions and every row,
 * then navigation, locate and editing work only on that list, with position_ as the current row
 * index (-1 when empty). post writes edits into rows_ and never into the source; refresh closes
 * and reloads, which discards them.
 */
#include "data/engine/Zeb_DbCachedDataSet.h"

#include "data/engine/Zeb_DbValueCodec.h"

DbCachedDataSet::DbCachedDataSet(DbDatabase *database, QObject *parent) : DbDataSet(database, parent)
{
}

bool DbCachedDataSet::open()
{
    if (isOpen())
        return true;
    clearError();
    if (!source_)
        return fail(DBERR_NOT_OPEN, QStringLiteral("Cached data set without source"));
    // A source that is not open is opened here and stays open afterwards.
    if (!source_->isOpen() && !source_->open())
        return fail(source_->lastError());
    setFieldDefs(source_->fieldDefs());
    rows_.clear();
    // Every row is read at once, so memory grows with the source's row count.
    for (bool more = source_->first(); more; more = source_->next())
        rows_ << source_->values();
    // A read error during the loop fails the open before the set enters Browse.
    if (source_->lastError().isError())
        return fail(source_->lastError());
    setState(DbDataSetState::Browse);
    // first() loads the first row into the buffer, or with no rows an empty buffer with all
    // position flags set.
    first();
    return true;
}

void DbCachedDataSet::close()
{
    rows_.clear();
    position_ = -1;
    setPositionFlags(true, true, true);
    setState(DbDataSetState::Inactive);
}

bool DbCachedDataSet::refresh()
{
    close();
    return open();
}

// moveTo does no bounds check, so callers pass a valid index. It clears all position flags, and
// first and last then set the one that applies.
bool DbCachedDataSet::moveTo(int row)
{
    position_ = row;
    setCurrent(rows_[row]);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

bool DbCachedDataSet::first()
{
    // Moving while editing posts first; a failed post keeps the set on the edited row.
    if (!isOpen() || (isEditing() && !post()))
        return false;
    if (rows_.isEmpty()) {
        position_ = -1;
        setCurrent(QVariantList(fieldCount()));
        setPositionFlags(true, true, true);
        return false;
    }
    moveTo(0);
    setPositionFlags(true, false, false);
    return true;
}

bool DbCachedDataSet::last()
{
    if (!isOpen() || (isEditing() && !post()))
        return false;
    if (rows_.isEmpty())
        return first();
    moveTo(int(rows_.size()) - 1);
    setPositionFlags(false, true, false);
    return true;
}

bool DbCachedDataSet::next()
{
    // With position_ at -1 (no rows), next and prior return false without touching the flags.
    if (!isOpen() || (isEditing() && !post()) || position_ < 0)
        return false;
    // On the last row next stays where it is and sets only the end flag.
    if (position_ + 1 >= rows_.size()) {
        setPositionFlags(false, true, false);
        return false;
    }
    return moveTo(position_ + 1);
}

bool DbCachedDataSet::prior()
{
    if (!isOpen() || (isEditing() && !post()) || position_ < 0)
        return false;
    if (position_ == 0) {
        setPositionFlags(true, false, false);
        return false;
    }
    return moveTo(position_ - 1);
}

bool DbCachedDataSet::locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive, bool partial)
{
    // locateFields maps the names to column indexes; the scan then takes the first matching row
    // from the top, not from the current position.
    const std::optional<QList<int>> indexes = locateFields(fields, values);
    if (!indexes)
        return false;
    for (int row = 0; row < rows_.size(); ++row) {
        if (rowMatches(rows_[row], *indexes, values, caseInsensitive, partial))
            return moveTo(row);
    }
    return false;
}

bool DbCachedDataSet::edit()
{
    if (!isOpen() || position_ < 0)
        return fail(DBERR_WRONG_STATE, QStringLiteral("Cached data set has no current record"));
    if (isEditing())
        return true;
    if (!runBefore(events.beforeEdit, "Edit"))
        return false;
    oldBuffer_ = buffer_;
    setState(DbDataSetState::Edit);
    runAfter(events.afterEdit);
    return true;
}

bool DbCachedDataSet::insert()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Cached data set is not open"));
    if (isEditing() && !post())
        return false;
    if (!runBefore(events.beforeInsert, "Insert"))
        return false;
    // oldBuffer_ keeps the row that was shown before the insert, then the buffer is cleared to one
    // null per field.
    oldBuffer_ = buffer_;
    setCurrent(QVariantList(fieldCount()));
    setState(DbDataSetState::Insert);
    runAfter(events.afterInsert);
    return true;
}

bool DbCachedDataSet::post()
{
    if (!isEditing())
        return true;
    if (!runBefore(events.beforePost, "Post"))
        return false;
    if (state() == DbDataSetState::Insert) {
        // A new row goes right after the current one: at position 2 of 5 rows it becomes index 3,
        // and in an empty set (position -1) index 0. The new row becomes current.
        const int at = position_ < 0 ? 0 : position_ + 1;
        rows_.insert(at, buffer_);
        position_ = at;
    } else {
        rows_[position_] = buffer_;
    }
    setState(DbDataSetState::Browse);
    setPositionFlags(false, false, false);
    runAfter(events.afterPost);
    return true;
}

bool DbCachedDataSet::cancel()
{
    if (!isEditing())
        return true;
    // The buffer is restored from the stored row, or from an empty row when there is none, so an
    // insert on an empty set leaves nothing behind.
    setCurrent(position_ >= 0 ? rows_[position_] : QVariantList(fieldCount()));
    setState(DbDataSetState::Browse);
    runAfter(events.afterCancel);
    return true;
}

bool DbCachedDataSet::remove()
{
    // Deleting an unposted insert only cancels it; no row of rows_ is touched.
    if (state() == DbDataSetState::Insert)
        return cancel();
    if (!isOpen() || position_ < 0)
        return fail(DBERR_WRONG_STATE, QStringLiteral("Cached data set has no current record"));
    // Any pending edit is dropped before the delete, so the removed row is the stored one.
    cancel();
    if (!runBefore(events.beforeDelete, "Delete"))
        return false;
    rows_.removeAt(position_);
    // The row that moves up into the same index becomes current, or else the new last row:
    // deleting index 2 of 3 rows leaves 2 rows and moves to index 1. Deleting the only row goes
    // through first() to the empty state.
    if (rows_.isEmpty())
        first();
    else
        moveTo(std::min(position_, int(rows_.size()) - 1));
    runAfter(events.afterDelete);
    return true;
}
