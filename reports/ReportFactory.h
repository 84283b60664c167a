#pragma once

#include "reports/ReportBand.h"
#include "reports/ReportObject.h"

#include <QRectF>
#include <QString>
#include <memory>

class ReportPage;
class ReportPicture;
class ReportText;

// Building designs in code: bands and objects get a name unique in the
// report when none is given ("Memo1", "MasterData2", ...).
ReportBand *createBand(ReportPage *page, ReportBand::Kind kind, double top, double height, bool stretch = false,
                       const QString &name = QString());
ReportText *createText(ReportBand *band, const QRectF &bounds, const QString &text = QString(),
                       const QString &name = QString());
ReportPicture *createPicture(ReportBand *band, const QRectF &bounds, const QString &name = QString());
// A copy of `sample` with all its properties on `band` (which may be the
// sample's own band), under a new name.
ReportObject *cloneObject(const ReportObject &sample, ReportBand *band, const QString &name = QString());
// The name prefix of new objects of a kind ("Memo", "Picture", ...).
QString objectNamePrefix(ReportObject::Kind kind);
// An object of the kind with its default properties, on no band yet.
std::unique_ptr<ReportObject> newReportObject(ReportObject::Kind kind);
