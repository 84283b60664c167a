/*
 * Builds the caption and value pairs for the database information window, plus the machine's
 * address list. shownFolder makes SQLite, backup and temporary folders relative to the program
 * folder when they lie inside it, and withAlias appends an alias in brackets. ConnectionSecurity
 * asks PostgreSQL about TLS on its own backend, and every other engine reports "lokal". The
 * library line takes its middle version from the cached database, and only while that database is
 * open.
 */
#include "maintenance/Zeb_DatabaseInfo.h"

#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_DB_DataModul.h"

#include <QDir>
#include <QNetworkInterface>
#include <QSysInfo>
#include <zip.h>

namespace {

// A folder relative to the program folder when inside it, with a trailing "/".
QString shownFolder(const QString &folder)
{
    // An unset path stays empty instead of turning into the current folder with a slash.
    if (folder.isEmpty())
        return QString();
    const QString absolute = QDir(folder).absolutePath();
    const QString program = QDir(Identity().exeDir).absolutePath();
    // The prefix test includes the "/" so that a program folder "/opt/app" does not match
    // "/opt/apps/db". With program "/opt/app", the folder "/opt/app/db" shows as "db/", while
    // "/srv/db" stays "/srv/db/".
    QString shown =
        absolute.startsWith(program + QLatin1Char('/')) ? QDir(program).relativeFilePath(absolute) : absolute;
    if (!shown.endsWith(QLatin1Char('/')))
        shown += QLatin1Char('/');
    return shown;
}

QString withAlias(const QString &folder, const QString &alias)
{
    return alias.isEmpty() ? folder : folder + QStringLiteral(" (") + alias + QLatin1Char(')');
}

QString databaseFolder(const DbDatabase &database)
{
    // Only SQLite targets are local folders; the targets of other engines are shown exactly as
    // given.
    return database.engine() == DbEngine::Sqlite ? shownFolder(database.target()) : database.target();
}

} // namespace

QString ConnectionSecurity(TDBM *database)
{
    DbDatabase &live = *database->DataBase;
    if (live.engine() != DbEngine::Postgres)
        return QStringLiteral("lokal");
    // pg_stat_ssl has one row per backend, and pg_backend_pid() picks this connection's row, with
    // columns ssl flag, version and cipher.
    const auto rows = live.selectInternal(
        QStringLiteral("SELECT ssl, version, cipher FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
    // A failed query (null) and a missing row both give "unbekannt".
    if (!rows || rows->isEmpty())
        return QStringLiteral("unbekannt");
    const QVariantList &row = rows->first();
    if (!row.value(0).toBool())
        return QStringLiteral("ohne TLS");
    return QStringLiteral("TLS %1, %2").arg(row.value(1).toString(), row.value(2).toString());
}

QList<QPair<QString, QString>> DatabaseInfoLines(TDBM *database, const QString &serverVersion)
{
    DbDatabase &live = *database->DataBase;
    // Without an open cached database this is empty, and the library line then reads "Qt x, ,
    // libzip y".
    const QString localVersion = database->CachedDatabase && database->CachedDatabase->isOpen()
                                     ? database->CachedDatabase->serverVersion()
                                     : QString();
    const ProcessIdentity &who = Identity();
    // SQLite's version text already starts with the engine's name.
    const QString version = live.serverVersion();
    const QString engine = EngineName(live.engine());
    QList<QPair<QString, QString>> lines = {
        {QStringLiteral("Datenbank-Engine"),
         version.startsWith(engine) ? version : engine + QLatin1Char(' ') + version},
        {QStringLiteral("Datenbank"), withAlias(databaseFolder(live), live.aliasName())},
        {QStringLiteral("Sicherungsdatenbank"),
         withAlias(shownFolder(database->BackupPath),
                   database->DatabaseBK ? database->DatabaseBK->aliasName() : QString())},
        {QStringLiteral("Temporärer Ordner"), shownFolder(database->TempPath)},
        {QStringLiteral("Verbindung"), ConnectionSecurity(database)},
        {QStringLiteral("Server-Version"), serverVersion},
        {QStringLiteral("Station / Benutzer"),
         QString::number(who.stationNumber) + QStringLiteral(" / ") + who.userName},
        {QStringLiteral("Betriebssystem"),
         QSysInfo::prettyProductName() + QStringLiteral(", Kernel ") + QSysInfo::kernelVersion()},
        {QStringLiteral("Bibliotheken"),
         QStringLiteral("Qt %1, %2, libzip %3")
             .arg(QString::fromLatin1(qVersion()), localVersion, QString::fromLatin1(zip_libzip_version()))},
        {QStringLiteral("Compiler"), QStringLiteral(
#if defined(__clang__)
                                         "Clang "
#else
                                         "GCC "
#endif
                                         __VERSION__)},
    };
    return lines;
}

QString MachineAddresses()
{
    QStringList addresses;
    // allAddresses lists every address of every interface, loopback and IPv6 included.
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        addresses << address.toString();
    return addresses.join(QLatin1Char('\n'));
}
