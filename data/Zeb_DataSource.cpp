#include "data/Zeb_DataSource.h"

#include "data/Zeb_DbDataSet.h"

TZebDataSource::TZebDataSource(QObject *parent, DbDataSet *dataSet) : QObject(parent), dataSet_(dataSet)
{
}
