/*
 * Evaluates a parsed expression tree by walking it recursively. evaluateExpression dispatches on
 * the node type and hands fields, variables, unknown functions and aggregates to the context. It
 * computes operators and built-in calls itself. The shared helpers for numbers, truth values and
 * comparison decide how text, booleans, dates and null mix with numbers in every operator.
 */
#include "reports/ExpressionEvaluator.h"

#include "reports/BuiltinFunctions.h"
#include "reports/DisplayFormat.h"
#include "reports/ExpressionContext.h"
#include "reports/ExpressionNode.h"

#include <QDateTime>
#include <cmath>

namespace {
using Op = ExpressionNode::Op;

bool isDateValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

// Bool and char are not whole-number types here, so true + 1 gives the double 2.0 rather than 2.
bool isIntegral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar;
}

// Whole results become qlonglong only below 9e15 in magnitude, where a double still holds whole
// numbers exactly; larger ones stay doubles instead of being cast out of range.
QVariant numberResult(double value, bool integral)
{
    if (integral && std::fabs(value) < 9e15)
        return QVariant(static_cast<qlonglong>(value));
    return QVariant(value);
}

// A number added to a date counts days, fractions included: 1.5 moves the stamp by 129600000 ms,
// and a QDate operand gets a QDate back. Only a date on the left is moved. If either side is text,
// both are joined as plain text, so "A" + 2.5 gives "A2,5".
QVariant add(const QVariant &a, const QVariant &b)
{
    if (isDateValue(a) && isNumericValue(b)) {
        const QDateTime stamp = a.toDateTime();
        const QDateTime moved = stamp.addMSecs(static_cast<qint64>(std::llround(b.toDouble() * 86400000.0)));
        return a.typeId() == QMetaType::QDate ? QVariant(moved.date()) : QVariant(moved);
    }
    if (isText(a) || isText(b))
        return plainText(a) + plainText(b);
    double x = 0;
    double y = 0;
    valueToNumber(a, &x);
    valueToNumber(b, &y);
    // Null counts as whole here, so null + 5 gives qlonglong 5 rather than 5.0.
    return numberResult(x + y, (isIntegral(a) || a.isNull()) && (isIntegral(b) || b.isNull()));
}

QVariant arithmetic(Op op, const QVariant &a, const QVariant &b, ExpressionContext &context)
{
    if (op == Op::Add)
        return add(a, b);
    // Two dates subtract to days as a double: a.msecsTo(b) is b minus a, so dividing by -86400000
    // turns 3 Jan - 1 Jan into 2.0.
    if (op == Op::Sub && isDateValue(a) && isDateValue(b))
        return static_cast<double>(a.toDateTime().msecsTo(b.toDateTime())) / -86400000.0;
    double x = 0;
    double y = 0;
    // Null operands pass as 0. Any other value that does not read as a number is reported, such as
    // a date on either side of a subtraction with a number.
    if ((!valueToNumber(a, &x) && !a.isNull()) || (!valueToNumber(b, &y) && !b.isNull())) {
        context.reportError(QStringLiteral("operands are not numbers: \"%1\", \"%2\"").arg(plainText(a), plainText(b)));
        return QVariant();
    }
    // Unlike add, null is not whole here, so null * 3 gives 0.0.
    const bool integral = isIntegral(a) && isIntegral(b);
    switch (op) {
    case Op::Sub:
        return numberResult(x - y, integral);
    case Op::Mul:
        return numberResult(x * y, integral);
    case Op::Div:
        if (y == 0) {
            context.reportError(QStringLiteral("division by zero"));
            return QVariant();
        }
        // Division always gives a double: 7 / 2 is 3.5 even for two whole numbers.
        return x / y;
    case Op::IntDiv:
    case Op::Mod: {
        // div and mod truncate both operands toward zero first: 7.9 div 2 is 3, and -7 mod 2 is -1
        // because C++ % keeps the dividend's sign. A divisor of 0.5 truncates to 0 and is reported
        // as division by zero.
        const qlonglong left = static_cast<qlonglong>(std::trunc(x));
        const qlonglong right = static_cast<qlonglong>(std::trunc(y));
        if (right == 0) {
            context.reportError(QStringLiteral("division by zero"));
            return QVariant();
        }
        return op == Op::IntDiv ? left / right : left % right;
    }
    default:
        return QVariant();
    }
}

QVariant binaryValue(const ExpressionNode &node, ExpressionContext &context)
{
    const Op op = node.op;
    // and/or evaluate the right operand only when the left one does not decide, so its errors and
    // context calls are skipped then; the result is always a bool.
    if (op == Op::And || op == Op::Or) {
        const bool left = valueIsTrue(evaluateExpression(*node.args[0], context));
        if (op == Op::And && !left)
            return false;
        if (op == Op::Or && left)
            return true;
        return valueIsTrue(evaluateExpression(*node.args[1], context));
    }
    const QVariant a = evaluateExpression(*node.args[0], context);
    const QVariant b = evaluateExpression(*node.args[1], context);
    switch (op) {
    case Op::Xor:
        return valueIsTrue(a) != valueIsTrue(b);
    case Op::Eq:
        return compareValues(a, b) == 0;
    case Op::Ne:
        return compareValues(a, b) != 0;
    case Op::Lt:
        return compareValues(a, b) < 0;
    case Op::Le:
        return compareValues(a, b) <= 0;
    case Op::Gt:
        return compareValues(a, b) > 0;
    case Op::Ge:
        return compareValues(a, b) >= 0;
    default:
        return arithmetic(op, a, b, context);
    }
}

QVariant unaryValue(const ExpressionNode &node, ExpressionContext &context)
{
    const QVariant operand = evaluateExpression(*node.args[0], context);
    // not gives a bool from the truth value. Negation needs a number, so a null operand is
    // reported, and text such as "12,5" gives -12.5.
    if (node.op == Op::Not)
        return !valueIsTrue(operand);
    double x = 0;
    if (!valueToNumber(operand, &x)) {
        context.reportError(QStringLiteral("not a number: \"%1\"").arg(plainText(operand)));
        return QVariant();
    }
    return numberResult(-x, isIntegral(operand));
}

QVariant callValue(const ExpressionNode &node, ExpressionContext &context)
{
    // IIF is handled before any argument is evaluated, so only the chosen branch runs.
    if (node.name == QLatin1String("IIF")) {
        if (node.args.size() != 3) {
            context.reportError(QStringLiteral("IIF needs three arguments"));
            return QVariant();
        }
        const bool condition = valueIsTrue(evaluateExpression(*node.args[0], context));
        return evaluateExpression(*node.args[condition ? 1 : 2], context);
    }
    QVariantList args;
    args.reserve(static_cast<qsizetype>(node.args.size()));
    for (const auto &arg : node.args)
        args << evaluateExpression(*arg, context);
    bool found = false;
    QString error;
    // Built-ins are looked up by the upper-case name. A found built-in that sets an error has it
    // reported and still returns its result.
    QVariant result = callBuiltinFunction(node.name, args, &found, &error);
    if (found) {
        if (!error.isEmpty())
            context.reportError(error);
        return result;
    }
    // The context gets the name as written, kept in node.value.
    result = context.callFunction(node.value.toString(), args, &found);
    if (!found)
        context.reportError(QStringLiteral("unknown function %1").arg(node.name));
    return result;
}
} // namespace

bool isNumericValue(const QVariant &value)
{
    return isIntegral(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Texts accept a comma as the decimal point by swapping it for a dot, so "12,5" reads as 12.5, but
// "1.234,5" becomes "1.234.5" and fails. Empty text and dates return false with *number untouched;
// only null or invalid values also set it to 0.
bool valueToNumber(const QVariant &value, double *number)
{
    if (isNumericValue(value)) {
        *number = value.toDouble();
        return true;
    }
    if (value.typeId() == QMetaType::Bool) {
        *number = value.toBool() ? 1 : 0;
        return true;
    }
    if (isText(value)) {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        *number = text.toDouble(&ok);
        return ok;
    }
    if (!value.isValid() || value.isNull()) {
        *number = 0;
        return false;
    }
    return false;
}

// Text is false when blank, "0" or "false" in any case, and true otherwise, so "no" is true. Any
// other valid, non-null value, such as a date, is true.
bool valueIsTrue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumericValue(value))
        return value.toDouble() != 0;
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        return !text.isEmpty() && text != QLatin1String("0") &&
               text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return value.isValid() && !value.isNull();
}

int compareValues(const QVariant &a, const QVariant &b)
{
    if (isDateValue(a) && isDateValue(b)) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool aNumeric = isNumericValue(a) || a.typeId() == QMetaType::Bool;
    const bool bNumeric = isNumericValue(b) || b.typeId() == QMetaType::Bool;
    // If either side is a number or bool, both are tried as numbers, so "10" against 9 compares as
    // 10 > 9, and null against a number counts as 0.
    if (aNumeric || bNumeric) {
        double x = 0;
        double y = 0;
        if (valueToNumber(a, &x) && valueToNumber(b, &y))
            return x < y ? -1 : (x > y ? 1 : 0);
        if ((aNumeric && b.isNull()) || (bNumeric && a.isNull())) {
            valueToNumber(a, &x);
            valueToNumber(b, &y);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    // Everything else compares as case-sensitive text: a date against a text uses the dd.mm.yyyy
    // form, and "abc" against 5 compares "abc" with "5".
    const int result = QString::compare(plainText(a), plainText(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QVariant evaluateExpression(const ExpressionNode &node, ExpressionContext &context)
{
    switch (node.type) {
    case ExpressionNode::Type::Literal:
        return node.value;
    case ExpressionNode::Type::Field: {
        bool found = false;
        const QVariant value = context.fieldValue(node.dataSet, node.name, &found);
        if (found)
            return value;
        // A field the context does not know is retried as the variable "DataSet.Name", so a dotted
        // variable written like a field still resolves.
        return context.variableValue(node.dataSet + QLatin1Char('.') + node.name);
    }
    case ExpressionNode::Type::Variable:
        return context.variableValue(node.name);
    case ExpressionNode::Type::Call:
        return callValue(node, context);
    case ExpressionNode::Type::Unary:
        return unaryValue(node, context);
    case ExpressionNode::Type::Binary:
        return binaryValue(node, context);
    case ExpressionNode::Type::Aggregate:
        return context.aggregateValue(node);
    }
    return QVariant();
}
