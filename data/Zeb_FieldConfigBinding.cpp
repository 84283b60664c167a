/*
 * Binds a plain Qt control to a field through two dynamic properties: the field name and the data
 * set as QObject. The readers give an empty name or null for a null control, and ControlDataSet
 * gives null for a property that does not hold a DbDataSet. BindControl needs a non-null control.
 */
#include "data/Zeb_FieldConfigBinding.h"

#include "data/Zeb_DbDataSet.h"

#include <QVariant>

namespace {

const char *const kFieldProperty = "dataField";
const char *const kSourceProperty = "dataSource";

} // namespace

QString ControlFieldName(const QObject *control)
{
    return control ? control->property(kFieldProperty).toString() : QString();
}

DbDataSet *ControlDataSet(const QObject *control)
{
    return control ? qobject_cast<DbDataSet *>(control->property(kSourceProperty).value<QObject *>()) : nullptr;
}

void BindControl(QObject *control, DbDataSet *dataSet, const QString &fieldName)
{
    control->setProperty(kFieldProperty, fieldName);
    control->setProperty(kSourceProperty, QVariant::fromValue(static_cast<QObject *>(dataSet)));
}
