/*
 * Base of data modules on the command bus: construction and destruction are logged at their own
 * log levels, the destructor unregisters the object, and bus calls to Execute go to the virtual
 * ExecCommand, whose default handles nothing.
 */
#include "data/Zeb_BaseDatamodul.h"

#include "core/Zeb_Log.h"

namespace {

void logLifetime(const QString &text, int level)
{
    LogOptions options;
    options.level = level;
    LogObject(0, QStringLiteral("TZeb_BaseDatamodul"), text, options);
}

} // namespace

TZeb_BaseDatamodul::TZeb_BaseDatamodul(QObject *parent) : QObject(parent)
{
    logLifetime(QStringLiteral("--> create()"), LOG_CREATE);
}

TZeb_BaseDatamodul::~TZeb_BaseDatamodul()
{
    logLifetime(QStringLiteral("<-- destroy()"), LOG_DESTROY);
    ::UnregisterHandler(this);
}

QString TZeb_BaseDatamodul::GetHelpText() const
{
    return QStringLiteral("no help available");
}

bool TZeb_BaseDatamodul::ExecCommand(const QString &, const QString &, QString &)
{
    return false;
}

void TZeb_BaseDatamodul::RegisterHandler(const QString &name)
{
    handlerName_ = name;
    // The name is kept here as well because HandlerName reads this copy.
    TAbstractHandler::RegisterHandler(name);
}

bool TZeb_BaseDatamodul::Execute(const QString &command, const QString &parameters, QString &result)
{
    return ExecCommand(command, parameters, result);
}

QString TZeb_BaseDatamodul::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

QString TZeb_BaseDatamodul::Help(int index) const
{
    // Only index 0 yields the module's help; every other index gives an empty string.
    return index == 0 ? GetHelpText() : QString();
}
