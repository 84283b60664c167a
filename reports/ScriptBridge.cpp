/*
 * Carries out the calls script code makes into the program, each delegating to the owning
 * ReportScript: its registered functions, report variables, expression evaluator and program
 * classes. Failures are reported to the script through owner.engine->throwError and a null or zero
 * result, so no C++ exception leaves these methods.
 */
#include "reports/ScriptBridge.h"

#include "reports/ReportFunctions.h"
#include "reports/ReportScript.h"
#include "reports/ReportVariables.h"

#include <exception>

ScriptBridge::ScriptBridge(ReportScript &owner) : owner(owner)
{
}

QVariant ScriptBridge::call(const QString &name, const QVariantList &args)
{
    if (!owner.functions) {
        owner.engine->throwError(QStringLiteral("unknown function %1").arg(name));
        return QVariant();
    }
    try {
        bool found = false;
        // found tells an unknown name apart from a function that legitimately returns an empty
        // value.
        const QVariant result = owner.functions->call(name, args, &found);
        if (!found)
            owner.engine->throwError(QStringLiteral("unknown function %1").arg(name));
        return result;
    } catch (const std::exception &error) {
        // A std::exception becomes a script error "name: what()", e.g. a failure in Round reads
        // "Round: " followed by its message.
        owner.engine->throwError(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        owner.engine->throwError(QStringLiteral("%1 failed").arg(name));
    }
    return QVariant();
}

QVariant ScriptBridge::get(const QString &name)
{
    if (owner.variables && owner.variables->contains(name))
        return owner.variables->value(name);
    // Names not held as report variables are evaluated as an expression, e.g. "Total" is passed as
    // "<Total>".
    return owner.evaluator ? owner.evaluator(QLatin1Char('<') + name + QLatin1Char('>')) : QVariant();
}

void ScriptBridge::set(const QString &name, const QVariant &value)
{
    if (owner.variables)
        owner.variables->set(name, value);
}

QVariant ScriptBridge::value(const QString &expression)
{
    return owner.evaluator ? owner.evaluator(expression) : QVariant();
}

int ScriptBridge::construct(const QString &className, const QVariantList &args)
{
    for (const ScriptClass &scriptClass : owner.classes) {
        if (scriptClass.name != className)
            continue;
        // Numbers count per class name from 1 and are never reused; the counter advances even when
        // the CREATE handler fails, and that number is still returned.
        const int instance = ++owner.nextInstance[className];
        if (scriptClass.handler) {
            try {
                scriptClass.handler(instance, QStringLiteral("CREATE"), args);
            } catch (...) {
                owner.engine->throwError(QStringLiteral("%1.Create failed").arg(className));
            }
        }
        return instance;
    }
    owner.engine->throwError(QStringLiteral("unknown class %1").arg(className));
    return 0;
}

QVariant ScriptBridge::invoke(const QString &className, int instance, const QString &member, const QVariantList &args)
{
    for (const ScriptClass &scriptClass : owner.classes) {
        // Classes without a handler are passed over, so calling into one ends as "unknown class".
        if (scriptClass.name != className || !scriptClass.handler)
            continue;
        try {
            // The member name is upper-cased, e.g. "readString" reaches the handler as
            // "READSTRING".
            return scriptClass.handler(instance, member.toUpper(), args);
        } catch (...) {
            owner.engine->throwError(QStringLiteral("%1.%2 failed").arg(className, member));
            return QVariant();
        }
    }
    owner.engine->throwError(QStringLiteral("unknown class %1").arg(className));
    return QVariant();
}
