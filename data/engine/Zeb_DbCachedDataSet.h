#pragma once

#include "data/engine/Zeb_DbDataSet.h"

#include <QPointer>

// A local copy of another data set's rows, held in memory: moving, locating
// and editing work on the copy only (whoever needs the edits in the database
// carries them over, as the grid's copy mode does).
class DbCachedDataSet : public DbDataSet {
    Q_OBJECT
public:
    explicit DbCachedDataSet(DbDatabase *database, QObject *parent = nullptr);

    void setSource(DbDataSet *source) { source_ = source; }
    DbDataSet *source() const { return source_; }

    // Copies every row of the source (opened when closed), from its first record.
    bool open() override;
    void close() override;
    // Copies the rows again.
    bool refresh() override;

    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    qint64 recordCount() override { return rows_.size(); }
    bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = true,
                bool partial = false) override;

    bool edit() override;
    bool insert() override;
    bool post() override;
    bool cancel() override;
    bool remove() override;

private:
    bool moveTo(int row);

    QPointer<DbDataSet> source_;
    QList<QVariantList> rows_;
    int position_ = -1;
};
