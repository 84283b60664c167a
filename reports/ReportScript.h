#pragma once

#include "reports/ScriptClass.h"

#include <QHash>
#include <QJSEngine>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ReportFunctions;
class ReportTemplate;
class ReportVariables;
class ScriptBridge;
class ScriptObjectProxy;
class ScriptWatchdog;

// The JavaScript side of a report run. The template's script runs first and
// may define functions and variables; before-print code of bands and objects
// runs with the object as `Sender` and every band and object reachable by
// name. Scripts call registered functions by name, read and write report
// variables with Get(name) and Set(name, value), evaluate report expressions
// with Value('<Data."Field">') and use registered program classes.
// An error never escapes: it is reported with the template, the object and
// the line, and the run goes on. Code that runs longer than the time limit
// is stopped and reported the same way.
class ReportScript {
public:
    using ErrorSink = std::function<void(const QString &message)>;

    ReportScript(const QString &templateName, ErrorSink errors);
    ~ReportScript();
    ReportScript(const ReportScript &) = delete;
    ReportScript &operator=(const ReportScript &) = delete;

    void setFunctions(const ReportFunctions *functions);
    void setVariables(ReportVariables *variables);
    void setClasses(const QList<ScriptClass> &classes);
    // Evaluates a report expression in the running report (for Value()).
    void setExpressionEvaluator(std::function<QVariant(const QString &)> evaluator);
    // The longest a piece of script may run at once; 0: no limit.
    void setTimeLimit(int milliseconds) { timeLimitMs = milliseconds; }
    // Makes the bands and objects of a design reachable by name.
    void bindDesign(ReportTemplate *design);

    // Runs the template's main script; false after an error.
    bool runMain(const QString &code);
    // Runs before-print code with `Sender` set to the named band or object.
    bool runBeforePrint(const QString &code, const QString &senderName);
    // A function the script defined; *found false when there is none.
    QVariant callFunction(const QString &name, const QVariantList &args, bool *found);

private:
    friend class ScriptBridge;
    bool check(const QJSValue &result, const QString &where, bool interrupted = false);
    // Runs script code under the time limit (nested runs share the outer one).
    QJSValue timed(const std::function<QJSValue()> &run, bool *interrupted);
    void installFunctions();
    void installClasses();

    QString templateName;
    ErrorSink errors;
    std::unique_ptr<QJSEngine> engine;
    std::unique_ptr<ScriptBridge> bridge;
    std::vector<std::unique_ptr<ScriptObjectProxy>> proxies;
    QHash<QString, QJSValue> senders; // lower-case name
    const ReportFunctions *functions = nullptr;
    ReportVariables *variables = nullptr;
    QList<ScriptClass> classes;
    QHash<QString, int> nextInstance;
    std::function<QVariant(const QString &)> evaluator;
    std::unique_ptr<ScriptWatchdog> watchdog;
    int timeLimitMs = 0;
    int depth = 0;
};
