#pragma once

#include <QString>

class DbDataSet;
class QObject;

// How a plain Qt control is bound to a field: the dynamic property "dataField"
// holds the field name and "dataSource" the data set (a DbDataSet as QObject*).
QString ControlFieldName(const QObject *control);
DbDataSet *ControlDataSet(const QObject *control);
void BindControl(QObject *control, DbDataSet *dataSet, const QString &fieldName);
