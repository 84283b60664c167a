#pragma once

#include <QVariant>

struct ExpressionNode;
class ExpressionContext;

// Evaluates a parsed expression. Errors (division by zero, unknown function)
// go to the context and give an invalid value.
QVariant evaluateExpression(const ExpressionNode &node, ExpressionContext &context);

// Value helpers shared by the engine.
bool isNumericValue(const QVariant &value);
// Numbers, booleans, and texts that read as numbers ("12,5" or "12.5").
bool valueToNumber(const QVariant &value, double *number);
bool valueIsTrue(const QVariant &value);
// -1, 0, 1; numbers and dates compare by value, everything else as text.
int compareValues(const QVariant &a, const QVariant &b);
