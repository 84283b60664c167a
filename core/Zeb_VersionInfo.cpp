/*
 * Builds the program's fixed self-description, taking only the version text from the process
 * identity. It finds the executable's modification time from the identity's path, or from the
 * running binary when that path is empty and an application object exists.
 */
#include "core/Zeb_VersionInfo.h"

#include "core/Zeb_ProcessIdentity.h"

#include <QCoreApplication>
#include <QFileInfo>

VersionInfo ProgramVersionInfo()
{
    return VersionInfo{
        QStringLiteral("Kalvorix Teehandel"),
        QStringLiteral("Warenwirtschaft für den Teehandel"),
        Identity().versionText,
        QStringLiteral("© Kalvorix. Alle Rechte vorbehalten."),
        ProductName(),
    };
}

QString ProductName()
{
    return QStringLiteral("Kalvorix");
}

QDateTime ExecutableFileTime()
{
    QString path = Identity().exePath;
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    const QFileInfo file(path);
    return file.exists() ? file.lastModified() : QDateTime();
}
