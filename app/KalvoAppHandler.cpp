/*
 * Registers under MAIN and answers the two exit commands. CLOSEKALVO, or an EXIT that carries
 * text, starts the countdown; a bare EXIT sets the request flag and ends the event loop.
 */
#include "app/KalvoAppHandler.h"

#include "core/Zeb_Startup.h"

#include <QCoreApplication>

KalvoAppHandler::KalvoAppHandler(QObject *parent)
    : QObject(parent)
{
    RegisterHandler(QStringLiteral("MAIN"));
}

KalvoAppHandler::~KalvoAppHandler()
{
    ::UnregisterHandler(this);
}

bool KalvoAppHandler::Execute(const QString &command, const QString &parameters, QString &)
{
    if (command == QLatin1String("CLOSEKALVO")) {
        ExitWithCountdown(parameters);
        return true;
    }
    if (command == QLatin1String("EXIT")) {
        // Whitespace-only parameters count as none, so "EXIT   " quits at once instead of starting
        // a countdown.
        if (!parameters.trimmed().isEmpty()) {
            ExitWithCountdown(parameters);
            return true;
        }
        exitRequested_ = true;
        QCoreApplication::quit();
        return true;
    }
    return false;
}

QString KalvoAppHandler::ClassName() const
{
    return QStringLiteral("KalvoAppHandler");
}

QString KalvoAppHandler::Help(int) const
{
    return QStringLiteral("CLOSEKALVO  - Kalvo mit Nachfrage und Timeout beenden|EXIT   - Kalvo beenden");
}
