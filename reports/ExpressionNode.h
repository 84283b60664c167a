#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// A node of a parsed report expression.
struct ExpressionNode {
    enum class Type { Literal, Field, Variable, Call, Unary, Binary, Aggregate };
    enum class Op { None, Add, Sub, Mul, Div, IntDiv, Mod, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor, Not, Neg };

    Type type = Type::Literal;
    Op op = Op::None;
    QVariant value;  // literal; for a call the name as written
    QString dataSet; // field: the data set's user name
    QString name;    // field, variable, function (upper case) or aggregate (upper case)
    std::vector<std::unique_ptr<ExpressionNode>> args;

    // Aggregates: the data band whose records are counted (empty: the nearest),
    // the flags (2: running total, never reset) and an id given by the preparer.
    QString aggregateBand;
    int aggregateFlags = 0;
    int aggregateId = -1;

    // Whether this node or one below it satisfies the predicate.
    template <typename Predicate> bool any(Predicate predicate) const
    {
        if (predicate(*this))
            return true;
        for (const auto &arg : args) {
            if (arg && arg->any(predicate))
                return true;
        }
        return false;
    }
    template <typename Visitor> void visit(Visitor visitor)
    {
        visitor(*this);
        for (auto &arg : args) {
            if (arg)
                arg->visit(visitor);
        }
    }
};
