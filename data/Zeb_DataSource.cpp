/*
 * Ties a data source to one data set at a time. It passes the set's state and scroll signals on to
 * OnStateChange and OnDataChange. A before-post subscription calls OnUpdateData.
 */
#include "data/Zeb_DataSource.h"

#include "data/engine/Zeb_DbDataSet.h"

TZebDataSource::TZebDataSource(QObject *parent, DbDataSet *dataSet) : QObject(parent)
{
    SetDataSet(dataSet);
}

void TZebDataSource::SetDataSet(DbDataSet *dataSet)
{
    // The old signal connections and the post subscription are dropped first, so only the new data
    // set drives the hooks.
    for (const QMetaObject::Connection &connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    updateHook_.reset();
    dataSet_ = dataSet;
    if (!dataSet)
        return;
    connections_ << connect(dataSet, &DbDataSet::stateChanged, this, [this] { OnStateChange(*this); });
    connections_ << connect(dataSet, &DbDataSet::scrolled, this, [this] { OnDataChange(*this); });
    // Whatever shows the record writes it back before every post.
    updateHook_ = dataSet->events.beforePost.subscribe([this](DbDataSet &) {
        OnUpdateData(*this);
        return true;
    });
}
