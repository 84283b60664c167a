#pragma once

#include <QList>
#include <QString>

// Rules of the main window that do not need a window: which actions an
// ENABLEACTIONS command switches and how the window caption is made.

struct EnableActionsRequest {
    QList<int> tags;    // the listed tags (0 to 255)
    bool enable = true; // the boolean after ";"
};

// "5,7;FALSE": a comma list of tags, ";" and a boolean word (default true).
EnableActionsRequest ParseEnableActions(const QString &params);

enum class ActionSwitch { Unchanged, Enable, Disable };

// An action without an execute handler or with a negative tag is disabled;
// one tagged 1 to 199 is enabled exactly when (its tag is listed) equals the
// boolean; others are left as they are.
ActionSwitch EnableActionsEffect(bool hasExecuteHandler, int tag, const EnableActionsRequest &request);

// "<prefix or product> (V<version>)     Station: <station>    User: <user>",
// with "     Server: <server>" appended when a server name is given.
QString MainCaptionText(const QString &prefix, const QString &productName, const QString &version,
                        const QString &stationText, const QString &userName, const QString &serverName = QString());

// "***** <Version>: <caption>   DiskFree: 12.345 MByte" (millions of bytes,
// decimal point).
QString VersionLogLine(const QString &caption, qint64 freeBytes);
