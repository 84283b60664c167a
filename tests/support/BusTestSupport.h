#pragma once

// Helpers shared by the tests of the command bus and of the start-up code.

#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// A handler that records every command it is given.
class RecordingHandler : public TAbstractHandler {
public:
    struct Call {
        QString name; // the name the bus called it under
        QString command;
        QString parameters;
    };

    explicit RecordingHandler(const QString &names, bool takes = true, const QString &answer = QString())
        : takes(takes), answer(answer)
    {
        if (!names.isEmpty())
            RegisterHandler(names);
    }

    bool Execute(const QString &command, const QString &parameters, QString &result) override
    {
        calls.push_back({MessageController() ? MessageController()->CurrentName() : QString(), command, parameters});
        if (onExecute)
            onExecute(command, parameters);
        if (!answer.isEmpty())
            result = answer;
        return takes;
    }

    QStringList commands() const
    {
        QStringList list;
        for (const Call &call : calls)
            list << call.command;
        return list;
    }

    bool takes;
    QString answer;
    std::vector<Call> calls;
    std::function<void(const QString &command, const QString &parameters)> onExecute;
};

// Stands in for the trace window: registers as TRACE, opens a trace viewer for
// its lifetime and keeps the lines it is sent.
class TraceRecorder : public TAbstractHandler {
public:
    TraceRecorder()
    {
        RegisterHandler(QStringLiteral("TRACE"));
        AddTraceViewers(1);
    }
    ~TraceRecorder() override { AddTraceViewers(-1); }

    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        if (command != QLatin1String("TRACETIME"))
            return false;
        lines << parameters;
        return true;
    }

    // The text of each line after its "<source> " column.
    QStringList texts() const
    {
        QStringList list;
        for (const QString &line : lines) {
            const qsizetype end = line.indexOf(QLatin1String("> "));
            list << (end < 0 ? line : line.mid(end + 2));
        }
        return list;
    }

    bool has(const QString &fragment) const
    {
        for (const QString &line : lines) {
            if (line.contains(fragment))
                return true;
        }
        return false;
    }

    QStringList lines;
};

// Logging starts afresh (in the current work directory) and is forgotten again at the end.
struct FreshLogging {
    FreshLogging() { ResetLogging(); }
    ~FreshLogging() { ResetLogging(); }
};

// Processes events until `done` is true or the time is up; returns `done()`.
inline bool WaitUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
