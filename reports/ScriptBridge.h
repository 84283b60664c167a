#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <functional>

class ReportScript;

// The one object through which script code reaches the program: registered
// functions, report variables, expressions and program classes.
class ScriptBridge : public QObject {
    Q_OBJECT

public:
    explicit ScriptBridge(ReportScript &owner);

    Q_INVOKABLE QVariant call(const QString &name, const QVariantList &args);
    Q_INVOKABLE QVariant get(const QString &name);
    Q_INVOKABLE void set(const QString &name, const QVariant &value);
    Q_INVOKABLE QVariant value(const QString &expression);
    Q_INVOKABLE int construct(const QString &className, const QVariantList &args);
    Q_INVOKABLE QVariant invoke(const QString &className, int instance, const QString &member,
                                const QVariantList &args);

private:
    ReportScript &owner;
};
