#pragma once

#include "reports/ExpressionNode.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// A text split into literal pieces and expressions between delimiters
// ("[" and "]" unless the object says otherwise). Brackets inside quotes or
// nested brackets belong to the expression. A piece whose expression does not
// parse stays literal, and its error is kept.
struct CompiledText {
    struct Part {
        QString literal; // when expression is null
        std::shared_ptr<ExpressionNode> expression;
        QString source; // the expression text
    };
    QVector<Part> parts;
    QStringList errors;

    bool hasExpressions() const;
};

CompiledText compileText(const QString &text, const QString &delimiters = QStringLiteral("[,]"));
