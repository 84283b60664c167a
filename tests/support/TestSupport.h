#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh temporary work directory made current for the lifetime of the
// object; the previous current directory comes back afterwards. The process
// identity is set to program "Kalvorix" on the given station with this
// directory as work directory.
class ScopedWorkDir {
public:
    explicit ScopedWorkDir(int station = 1, const QString &userName = QStringLiteral("tester"));
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir &) = delete;
    ScopedWorkDir &operator=(const ScopedWorkDir &) = delete;

    QString path() const;                        // without trailing "/"
    QString filePath(const QString &name) const; // path + "/" + name

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Whole file as bytes / as UTF-8 text; empty when missing.
QByteArray ReadBytes(const QString &path);
QString ReadUtf8(const QString &path);
void WriteBytes(const QString &path, const QByteArray &bytes);
void WriteUtf8(const QString &path, const QString &text);

// Points the station network of a program run in `workDir` at loopback
// addresses only (written into its Kalvorix.INI, keeping what is there), so
// that tests that start the program never send beyond 127.0.0.0/8.
void UseLoopbackStationNetwork(const QString &workDir);

// The program of this build tree.
QString KalvorixProgram();

// Starts the program (or another program of the build tree that runs its start
// and end) offscreen with WORKPATH=workDir, `tempDir` as its temporary folder,
// no STATION from the environment and the station network on loopback; the
// arguments follow.
std::unique_ptr<QProcess> StartKalvorix(const QString &workDir, const QString &tempDir, const QStringList &arguments,
                                        const QString &program = KalvorixProgram());

// The folder of the source tree, the build tree (from the test environment).
QString SourceDir();
QString BuildDir();
