#pragma once

#include "data/engine/Zeb_DbDataSet.h"

#include <QObject>
#include <QPointer>

// The link between a data set and what shows it: a named component of a data
// module with an Enabled flag (a table is opened only while a data source of
// it is enabled) and three notifications, each with any number of subscribers: OnStateChange when the data set's
// state changes, OnDataChange when its current record changes, OnUpdateData
// for whoever writes the shown values back before a post.
class TZebDataSource : public QObject {
    Q_OBJECT
public:
    explicit TZebDataSource(QObject *parent = nullptr, DbDataSet *dataSet = nullptr);

    DbDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(DbDataSet *dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    using Hooks = DbHookList<void, TZebDataSource>;
    Hooks OnStateChange;
    Hooks OnDataChange;
    Hooks OnUpdateData;

private:
    QPointer<DbDataSet> dataSet_;
    QList<QMetaObject::Connection> connections_;
    DbSubscription updateHook_;
    bool enabled_ = true;
};
