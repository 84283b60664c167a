/*
 * Implements the test helpers. ScopedWorkDir makes a temporary folder current and sets the process
 * identity for it. The file helpers read and write whole files. StartKalvorix launches the built
 * program with its station network on loopback addresses. The source and build folders come from
 * environment variables, with compiled-in defaults.
 */
#include "TestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"

#include <QFile>
#include <gtest/gtest.h>

// previous_ is taken in the initialiser, before setCurrent, so the destructor can return there.
ScopedWorkDir::ScopedWorkDir(int station, const QString &userName) : previous_(QDir::currentPath())
{
    EXPECT_TRUE(dir_.isValid());
    QDir::setCurrent(dir_.path());
    // Starts from the current identity, so fields not set here keep their values.
    ProcessIdentity identity = Identity();
    identity.programName = QStringLiteral("Kalvorix");
    identity.stationNumber = station;
    identity.stationText = QString::number(station);
    identity.userName = userName;
    identity.userKey = UserKeyOf(userName);
    // For station 1 this gives "Kalvorix1".
    identity.appTitle = identity.programName + identity.stationText;
    // Unlike path(), workDir ends in "/".
    identity.workDir = dir_.path() + QLatin1Char('/');
    identity.startDir = previous_;
    SetProcessIdentity(identity);
}

ScopedWorkDir::~ScopedWorkDir()
{
    // dir_ is destroyed after this body, so the temporary folder is removed only once it is no
    // longer current.
    QDir::setCurrent(previous_);
}

QString ScopedWorkDir::path() const
{
    return dir_.path();
}

QString ScopedWorkDir::filePath(const QString &name) const
{
    return dir_.path() + QLatin1Char('/') + name;
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so ReadUtf8 then returns an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString ReadUtf8(const QString &path)
{
    return QString::fromUtf8(ReadBytes(path));
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT returns only from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void WriteUtf8(const QString &path, const QString &text)
{
    WriteBytes(path, text.toUtf8());
}

QString SourceDir()
{
    return qEnvironmentVariable("KALVO_SOURCE_DIR", QStringLiteral(KALVO_SOURCE_DIR));
}

QString BuildDir()
{
    return qEnvironmentVariable("KALVO_BUILD_DIR", QStringLiteral(KALVO_BUILD_DIR));
}

void UseLoopbackStationNetwork(const QString &workDir)
{
    tZeb_IniFile main(workDir + QStringLiteral("/Kalvorix.INI"), true, false, false);
    main.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BroadcastAddress"),
                     QStringLiteral("127.255.255.255"));
    main.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    // The file is written at once. A failure is reported but does not stop the caller.
    EXPECT_TRUE(main.UpdateFile()) << workDir.toStdString();
}

QString KalvorixProgram()
{
    return BuildDir() + QStringLiteral("/bin/Kalvorix");
}

std::unique_ptr<QProcess> StartKalvorix(const QString &workDir, const QString &tempDir, const QStringList &arguments,
                                        const QString &program)
{
    UseLoopbackStationNetwork(workDir);
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), tempDir);
    // Removed so that a STATION in the caller's environment cannot choose the station.
    environment.remove(QStringLiteral("STATION"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(tempDir);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // WORKPATH comes first, ahead of the caller's arguments.
    process->start(program, QStringList{QStringLiteral("WORKPATH=") + workDir} + arguments);
    return process;
}
