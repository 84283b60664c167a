/*
 * Runs report JavaScript in one QJSEngine and links it to the program. Generated JavaScript stubs
 * forward function calls, class construction and member calls to a bridge object, and bindDesign
 * exposes each band and object as a proxy. Every run goes through timed, which arms the watchdog
 * only for the outermost run, and then check, which turns errors and time-outs into messages for
 * the error sink instead of passing them on.
 */
#include "reports/ReportScript.h"

#include "reports/ReportFunctions.h"
#include "reports/ReportTemplate.h"
#include "reports/ScriptBridge.h"
#include "reports/ScriptObjectProxy.h"
#include "reports/ScriptWatchdog.h"

#include <QJSValueIterator>
#include <QRegularExpression>

namespace {
// Names are spliced into generated code both as identifiers and inside quoted strings, so only
// plain JavaScript identifiers get a stub or a global name.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

// The member name of a signature such as "function ReadString(...)".
QString memberName(const QString &signature)
{
    // Example: "  function ReadString(a)" yields "ReadString"; a signature with no second word
    // yields an empty string, which isIdentifier then rejects.
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\w+\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    return pattern.match(signature).captured(1);
}

QString memberKind(const QString &signature)
{
    return signature.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
}
} // namespace

ReportScript::ReportScript(const QString &templateName, ErrorSink errors)
    : templateName(templateName), errors(std::move(errors)), engine(std::make_unique<QJSEngine>()),
      bridge(std::make_unique<ScriptBridge>(*this)), watchdog(std::make_unique<ScriptWatchdog>(engine.get()))
{
    engine->installExtensions(QJSEngine::ConsoleExtension);
    QJSValue bridgeValue = engine->newQObject(bridge.get());
    // The unique_ptr owns the bridge; CppOwnership keeps the engine's garbage collector from
    // deleting it.
    QJSEngine::setObjectOwnership(bridge.get(), QJSEngine::CppOwnership);
    engine->globalObject().setProperty(QStringLiteral("__kalvo"), bridgeValue);
    check(engine->evaluate(QStringLiteral("function Get(name) { return __kalvo.get(name); }\n"
                                          "function Set(name, value) { __kalvo.set(name, value); }\n"
                                          "function Value(expression) { return __kalvo.value(expression); }\n")),
          QStringLiteral("setup"));
}

ReportScript::~ReportScript()
{
    // Order matters: the watchdog goes first, then the QJSValues in senders, which belong to the
    // engine, then the engine itself, so it is gone before the proxies and the bridge it wraps are
    // destroyed with the other members.
    watchdog.reset();
    senders.clear();
    engine.reset();
}

void ReportScript::setFunctions(const ReportFunctions *list)
{
    // Calling this again evaluates the stubs again and redefines the global functions; a null list
    // installs nothing.
    functions = list;
    installFunctions();
}

void ReportScript::setVariables(ReportVariables *list)
{
    variables = list;
}

void ReportScript::setClasses(const QList<ScriptClass> &list)
{
    classes = list;
    installClasses();
}

void ReportScript::setExpressionEvaluator(std::function<QVariant(const QString &)> function)
{
    evaluator = std::move(function);
}

void ReportScript::installFunctions()
{
    if (!functions)
        return;
    QString code;
    for (const ReportFunctions::Entry &entry : functions->entries()) {
        if (!isIdentifier(entry.name))
            continue;
        // Each stub passes its own name and its arguments as an array, e.g. Round(2.5, 0) becomes
        // a bridge call with 'Round' and [2.5, 0].
        code += QStringLiteral("function %1() { return __kalvo.call('%1', Array.prototype.slice.call(arguments)); }\n")
                    .arg(entry.name);
    }
    check(engine->evaluate(code), QStringLiteral("functions"));
}

void ReportScript::installClasses()
{
    QString code;
    for (const ScriptClass &scriptClass : classes) {
        const QString name = scriptClass.name;
        if (!isIdentifier(name))
            continue;
        code += QStringLiteral("function %1() { this.__id = __kalvo.construct('%1', "
                               "Array.prototype.slice.call(arguments)); }\n")
                    .arg(name);
        // The prototype chain is set up only when the parent is another registered class; a class
        // naming itself or an unknown parent keeps its own prototype.
        bool parentKnown = false;
        for (const ScriptClass &other : classes)
            parentKnown = parentKnown || (other.name == scriptClass.parentName && other.name != name);
        if (parentKnown && isIdentifier(scriptClass.parentName))
            code += QStringLiteral("%1.prototype = Object.create(%2.prototype); %1.prototype.constructor = %1;\n")
                        .arg(name, scriptClass.parentName);
        code += QStringLiteral("%1.parentName = '%2';\n")
                    .arg(name, isIdentifier(scriptClass.parentName) ? scriptClass.parentName : QString());
        code += QStringLiteral("%1.Create = function() { var o = Object.create(%1.prototype); o.__id = "
                               "__kalvo.construct('%1', Array.prototype.slice.call(arguments)); return o; };\n")
                    .arg(name);
        code += QStringLiteral("%1.prototype.Free = function() { __kalvo.invoke('%1', this.__id, 'FREE', []); };\n")
                    .arg(name);
        for (const QString &signature : scriptClass.methods) {
            const QString member = memberName(signature);
            const QString kind = memberKind(signature);
            // Constructors and destructors (kinds ending in "ructor") get no method, and any
            // "free" member is left to the Free defined above, which sends 'FREE'.
            if (!isIdentifier(member) || kind.endsWith(QLatin1String("ructor")) ||
                member.compare(QLatin1String("free"), Qt::CaseInsensitive) == 0)
                continue;
            code += QStringLiteral("%1.prototype.%2 = function() { return __kalvo.invoke('%1', this.__id, '%2', "
                                   "Array.prototype.slice.call(arguments)); };\n")
                        .arg(name, member);
        }
        for (const QString &property : scriptClass.properties) {
            // A property entry such as "Count: Integer" yields "Count"; the property is read-only
            // and each read is a bridge call with no arguments.
            const QString propertyName = property.section(QLatin1Char(':'), 0, 0).trimmed();
            if (!isIdentifier(propertyName))
                continue;
            code += QStringLiteral("Object.defineProperty(%1.prototype, '%2', { get: function() { return "
                                   "__kalvo.invoke('%1', this.__id, '%2', []); } });\n")
                        .arg(name, propertyName);
        }
    }
    check(engine->evaluate(code), QStringLiteral("classes"));
}

void ReportScript::bindDesign(ReportTemplate *design)
{
    // The engine does not own the proxies; the proxies vector keeps them alive as long as this
    // object.
    auto bind = [this](std::unique_ptr<ScriptObjectProxy> proxy) {
        const QString name = proxy->name();
        QJSEngine::setObjectOwnership(proxy.get(), QJSEngine::CppOwnership);
        QJSValue value = engine->newQObject(proxy.get());
        // Senders are keyed in lower case for runBeforePrint; with duplicate names the later band
        // or object replaces the earlier one, both in senders and as a global.
        senders.insert(name.toLower(), value);
        if (isIdentifier(name))
            engine->globalObject().setProperty(name, value);
        proxies.push_back(std::move(proxy));
    };
    for (const auto &page : design->pages()) {
        for (const auto &band : page->bands()) {
            bind(std::make_unique<ScriptObjectProxy>(band.get()));
            for (const auto &object : band->objects())
                bind(std::make_unique<ScriptObjectProxy>(object.get()));
        }
    }
}

bool ReportScript::check(const QJSValue &result, const QString &where, bool interrupted)
{
    if (!result.isError() && !interrupted)
        return true;
    if (!errors)
        return false;
    // The engine knows no line of the code it stopped.
    if (interrupted)
        errors(QStringLiteral("%1: %2: script stopped after the time limit of %3 ms")
                   .arg(templateName, where, QString::number(timeLimitMs)));
    else
        errors(QStringLiteral("%1: %2: line %3: %4")
                   .arg(templateName, where, QString::number(result.property(QStringLiteral("lineNumber")).toInt()),
                        result.toString()));
    return false;
}

QJSValue ReportScript::timed(const std::function<QJSValue()> &run, bool *interrupted)
{
    // depth counts nested runs, such as a script calling program code that runs script again; only
    // the outermost arms the watchdog, so inner runs share its time limit.
    const bool outer = depth++ == 0;
    if (outer)
        watchdog->arm(timeLimitMs);
    QJSValue result = run();
    --depth;
    *interrupted = outer && watchdog->disarm();
    return result;
}

bool ReportScript::runMain(const QString &code)
{
    // Blank code counts as success without touching the engine.
    if (code.trimmed().isEmpty())
        return true;
    bool interrupted = false;
    const QJSValue result = timed([&] { return engine->evaluate(code, templateName); }, &interrupted);
    return check(result, QStringLiteral("script"), interrupted);
}

bool ReportScript::runBeforePrint(const QString &code, const QString &senderName)
{
    // An unknown sender name sets Sender to undefined; the file name passed to evaluate carries
    // the sender for the engine's own error location.
    engine->globalObject().setProperty(QStringLiteral("Sender"), senders.value(senderName.toLower()));
    bool interrupted = false;
    const QJSValue result =
        timed([&] { return engine->evaluate(code, templateName + QLatin1Char(':') + senderName); }, &interrupted);
    return check(result, senderName, interrupted);
}

QVariant ReportScript::callFunction(const QString &name, const QVariantList &args, bool *found)
{
    QJSValue function = engine->globalObject().property(name);
    if (!function.isCallable()) {
        // Report expressions may spell a name in any case.
        QJSValueIterator it(engine->globalObject());
        while (it.hasNext()) {
            it.next();
            if (it.name().compare(name, Qt::CaseInsensitive) == 0 && it.value().isCallable()) {
                function = it.value();
                break;
            }
        }
    }
    *found = function.isCallable();
    if (!*found)
        return QVariant();
    QJSValueList jsArgs;
    for (const QVariant &arg : args)
        jsArgs << engine->toScriptValue(arg);
    bool interrupted = false;
    const QJSValue result = timed([&] { return function.call(jsArgs); }, &interrupted);
    // found stays true when the call throws or times out; the result is then an invalid QVariant.
    if (!check(result, name, interrupted))
        return QVariant();
    return result.toVariant();
}
