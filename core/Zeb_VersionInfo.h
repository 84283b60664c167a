#pragma once

#include <QDateTime>
#include <QString>

// What the program says about itself: the values a Windows program keeps in
// its version resource.
struct VersionInfo {
    QString companyName;
    QString fileDescription;
    QString fileVersion;
    QString legalCopyright;
    QString productName;
};

VersionInfo ProgramVersionInfo();
QString ProductName();

// The modification time of the running executable (its "compilation date");
// invalid when the file cannot be found.
QDateTime ExecutableFileTime();
