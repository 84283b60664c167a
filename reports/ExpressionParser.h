#pragma once

#include "reports/ExpressionNode.h"

#include <QString>
#include <memory>

// Parses one expression: numbers, 'strings' ('' for a quote), <DataSet."Field">,
// <Variable>, bare names (Page#, DataSet.Field), function calls, the
// aggregates SUM/MIN/MAX/AVG(expr [, band [, flags]]) and COUNT([band [, flags]]),
// operators + - * / div mod, = <> < > <= >=, not, and, or, xor, parentheses.
// Returns null with *error set on a syntax error.
std::unique_ptr<ExpressionNode> parseExpression(const QString &text, QString *error);

bool isAggregateName(const QString &upperName);
