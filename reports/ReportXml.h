#pragma once

#include <QByteArray>
#include <QString>

class ReportTemplate;

// The template file format (documented in docs/report-templates.md).
// Reading fills *report only on success; on failure it returns false with a
// reason in *error and leaves *report as it was.
bool readReportXml(const QByteArray &bytes, ReportTemplate *report, QString *error = nullptr);
QByteArray writeReportXml(const ReportTemplate &report);

bool loadReportFile(const QString &path, ReportTemplate *report, QString *error = nullptr);
bool saveReportFile(const QString &path, const ReportTemplate &report, QString *error = nullptr);
