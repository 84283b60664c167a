#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct ExpressionNode;

// What an expression needs from the running report.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // A data field; *found false when there is no such data set or field.
    virtual QVariant fieldValue(const QString &dataSet, const QString &field, bool *found) = 0;
    // A variable, a system value (Page#, Date, ...) or the answer of the
    // unknown-name handler.
    virtual QVariant variableValue(const QString &name) = 0;
    // A function that is not built in (name as written); *found false when
    // nobody knows it.
    virtual QVariant callFunction(const QString &name, const QVariantList &args, bool *found) = 0;
    virtual QVariant aggregateValue(const ExpressionNode &node) = 0;
    virtual void reportError(const QString &message) = 0;
};
