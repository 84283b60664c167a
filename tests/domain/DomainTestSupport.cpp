/*
 * Locates the demo folder and the domain helper program for the domain tests, and starts that
 * helper as a child process for the counter tests.
 */
#include "DomainTestSupport.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

QString DemoFolder()
{
    return SourceDir() + QStringLiteral("/install/demo");
}

QString DomainHelperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kalvo_domain_helper"));
}

std::unique_ptr<QProcess> StartCounterHelper(DbEngine engine, const QString &target, const QString &key, int count)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(DomainHelperPath(),
                   {engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"), target,
                    QStringLiteral("stamm"), key, QString::number(count)});
    // The helper counts as ready only if it starts within ten seconds and its first line, within
    // twenty, begins with READY. Anything else fails the test with the helper's standard error and
    // yields null.
    if (!process->waitForStarted(10000) || !process->waitForReadyRead(20000) ||
        !process->readLine().startsWith("READY")) {
        ADD_FAILURE() << "helper not ready: " << process->readAllStandardError().toStdString();
        return nullptr;
    }
    return process;
}
