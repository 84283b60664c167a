/*
 * Turns a filter text into a parameterized SQL condition for one table. ParseFilterText tokenizes
 * the text, drops whitespace, refuses comments, parameter markers and semicolons, and hands the
 * remaining tokens to FilterParser. FilterParser is a recursive-descent parser where OR binds
 * loosest, then AND, then NOT and parentheses, then a single comparison. Each level returns an
 * SqlCondition whose sql text grows by wrapping and whose params grow in the same left-to-right
 * order as its ? marks. Field names are resolved against the table definition and quoted, while
 * literals never enter the SQL text but are bound, converted by field type. The first error
 * message recorded is the one reported, as DBERR_BAD_FILTER.
 */
#include "data/engine/Zeb_DbFilter.h"

#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"
#include "data/engine/Zeb_DbValueCodec.h"

namespace {

// One side of a comparison: a field of the table or a literal value.
struct Operand {
    // Set from the definition's fieldIndex. parseOperand refuses names it cannot find, so any
    // value >= 0 is a valid index into def_.fields().
    int field = -1; // index into the definition, or -1 for a value
    QVariant value; // literal (QString for strings and numbers as written)
    // Only quoted strings set this; the trailing * prefix match and LIKE patterns both require it.
    bool isString = false;
    // Set by the NULL keyword; comparison accepts it only with = or <>.
    bool isNull = false;
};

// Consumes tokens_ from pos_ onward. Neither pos_ nor error_ is ever reset, so one instance parses
// one filter.
class FilterParser {
public:
    FilterParser(const QList<SqlToken> &tokens, const DbTableDef &def, DbEngine engine, bool caseInsensitive)
        : tokens_(tokens), def_(def), engine_(engine), caseInsensitive_(caseInsensitive)
    {
    }

    // A parse must consume every token. For A=1 B=2, the parser returns A=1, finds B left over and
    // fails with "unexpected B".
    std::optional<SqlCondition> parse()
    {
        std::optional<SqlCondition> result = parseOr();
        if (result && pos_ < tokens_.size())
            return failAt(QStringLiteral("unexpected %1").arg(tokens_[pos_].text));
        return result;
    }

    const QString &error() const { return error_; }

private:
    // Null past the last token, so every caller checks before dereferencing.
    const SqlToken *peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    // Advances only on a match and leaves pos_ unchanged otherwise, so alternatives can be tried
    // one after another.
    bool acceptWord(const char *word)
    {
        if (peek() && peek()->isWord(word)) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char *symbol)
    {
        if (peek() && peek()->isSymbol(symbol)) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Keeps only the first message, because the innermost failure is recorded first and is the
    // most precise. Returns nullopt, so callers can return it directly as any optional type.
    std::nullopt_t failAt(const QString &message)
    {
        if (error_.isEmpty())
            error_ = message;
        return std::nullopt;
    }

    // Folds to the left, so a OR b OR c becomes ((a OR b) OR c). The right params are appended
    // after the left ones, which keeps them aligned with the ? marks.
    std::optional<SqlCondition> parseOr()
    {
        std::optional<SqlCondition> left = parseAnd();
        while (left && acceptWord("OR")) {
            const std::optional<SqlCondition> right = parseAnd();
            if (!right)
                return std::nullopt;
            left->sql = QStringLiteral("(%1 OR %2)").arg(left->sql, right->sql);
            left->params += right->params;
        }
        return left;
    }

    // Called from parseOr for each operand, so AND binds tighter: a OR b AND c becomes (a OR (b
    // AND c)).
    std::optional<SqlCondition> parseAnd()
    {
        std::optional<SqlCondition> left = parseNot();
        while (left && acceptWord("AND")) {
            const std::optional<SqlCondition> right = parseNot();
            if (!right)
                return std::nullopt;
            left->sql = QStringLiteral("(%1 AND %2)").arg(left->sql, right->sql);
            left->params += right->params;
        }
        return left;
    }

    // NOT recurses into itself, so NOT NOT x nests. A parenthesis restarts at parseOr to give
    // grouping. Anything else must be a full comparison, so a bare field or value is not a
    // condition.
    std::optional<SqlCondition> parseNot()
    {
        if (acceptWord("NOT")) {
            std::optional<SqlCondition> inner = parseNot();
            if (inner)
                inner->sql = QStringLiteral("NOT (%1)").arg(inner->sql);
            return inner;
        }
        if (acceptSymbol("(")) {
            std::optional<SqlCondition> inner = parseOr();
            if (!inner)
                return std::nullopt;
            if (!acceptSymbol(")"))
                return failAt(QStringLiteral("missing )"));
            inner->sql = QStringLiteral("(%1)").arg(inner->sql);
            return inner;
        }
        return parseComparison();
    }

    // Consumes one token, or two for a negative number. TRUE, FALSE and NULL are matched before
    // the field lookup, so a field with one of these names must be written in double quotes.
    std::optional<Operand> parseOperand()
    {
        const SqlToken *t = peek();
        if (!t)
            return failAt(QStringLiteral("value or field name expected at the end"));
        ++pos_;
        Operand operand;
        if (t->kind == SqlTokenKind::String) {
            operand.value = t->unquoted();
            operand.isString = true;
        } else if (t->kind == SqlTokenKind::Number) {
            // Numbers stay as written text; boundValue converts them to the field's type later.
            operand.value = t->text;
        } else if (t->isSymbol("-") && peek() && peek()->kind == SqlTokenKind::Number) {
            // A "-" symbol followed by a number is folded into one negative literal. A "-"
            // followed by anything else falls through to the final error.
            operand.value = QLatin1Char('-') + peek()->text;
            ++pos_;
        } else if (t->isWord("TRUE") || t->isWord("FALSE")) {
            operand.value = t->isWord("TRUE");
        } else if (t->isWord("NULL")) {
            operand.isNull = true;
        } else if (t->kind == SqlTokenKind::Word || t->kind == SqlTokenKind::QuotedIdent) {
            const QString name = t->kind == SqlTokenKind::Word ? t->text : t->unquoted();
            operand.field = def_.fieldIndex(name);
            if (operand.field < 0)
                return failAt(QStringLiteral("unknown field %1").arg(name));
        } else {
            return failAt(QStringLiteral("value or field name expected at %1").arg(t->text));
        }
        return operand;
    }

    QString column(int field) const { return QuoteSqlIdentifier(def_.fields()[field].name); }

    // Case-insensitive comparisons wrap both the column and the uppercased literal. Postgres uses
    // pg_temp.kalvo_upper and every other engine uses upper.
    QString upperOf(const QString &sql) const
    {
        return QStringLiteral("%1(%2)").arg(
            engine_ == DbEngine::Postgres ? QStringLiteral("pg_temp.kalvo_upper") : QStringLiteral("upper"), sql);
    }

    // Normalizes the literal through the field definition, then turns it into the engine's storage
    // form. If NormalizeFieldValue reports an error, that becomes a filter error naming the value
    // and the field.
    std::optional<QVariant> boundValue(int field, const Operand &value)
    {
        const DbFieldDef &def = def_.fields()[field];
        EDatabaseError error;
        const QVariant normalized = NormalizeFieldValue(def, value.value, &error);
        if (error)
            return failAt(QStringLiteral("value %1 does not fit field %2").arg(value.value.toString(), def.name));
        return ToStorageValue(engine_, def.type, normalized);
    }

    // After the left operand, the next word selects the form: IS [NOT] NULL, [NOT] LIKE, [NOT] IN,
    // or a binary operator. A NOT at this point is valid only before LIKE or IN.
    std::optional<SqlCondition> parseComparison()
    {
        const std::optional<Operand> left = parseOperand();
        if (!left)
            return std::nullopt;
        if (acceptWord("IS")) {
            const bool negated = acceptWord("NOT");
            if (!acceptWord("NULL"))
                return failAt(QStringLiteral("NULL expected after IS"));
            if (left->field < 0)
                return failAt(QStringLiteral("IS NULL needs a field"));
            return SqlCondition{
                column(left->field) + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")), {}};
        }
        const bool negated = acceptWord("NOT");
        if (acceptWord("LIKE"))
            return likeCondition(*left, negated);
        if (acceptWord("IN"))
            return inCondition(*left, negated);
        if (negated)
            return failAt(QStringLiteral("LIKE or IN expected after NOT"));
        const SqlToken *op = peek();
        static const char *const operators[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        QString sqlOp;
        // The loop keeps the last candidate that matches the token. The token is consumed only
        // after a match is found.
        for (const char *candidate : operators) {
            if (op && op->isSymbol(candidate))
                sqlOp = QString::fromLatin1(candidate);
        }
        if (sqlOp.isEmpty())
            return failAt(op ? QStringLiteral("comparison expected at %1").arg(op->text)
                             : QStringLiteral("comparison expected at the end"));
        ++pos_;
        // Mapping != to <> lets comparison check a single spelling.
        if (sqlOp == QLatin1String("!="))
            sqlOp = QStringLiteral("<>");
        const std::optional<Operand> right = parseOperand();
        if (!right)
            return std::nullopt;
        return comparison(*left, sqlOp, *right);
    }

    // Takes its operands by value because it may swap them. A literal on the left is moved to the
    // right and the operator mirrored, so 5 < Qty becomes Qty > 5. = and <> stay as they are. Two
    // literals are refused.
    std::optional<SqlCondition> comparison(Operand left, QString op, Operand right)
    {
        if (left.field < 0 && right.field < 0)
            return failAt(QStringLiteral("a comparison needs a field"));
        if (left.field < 0) {
            std::swap(left, right);
            if (op == QLatin1String("<"))
                op = QStringLiteral(">");
            else if (op == QLatin1String(">"))
                op = QStringLiteral("<");
            else if (op == QLatin1String("<="))
                op = QStringLiteral(">=");
            else if (op == QLatin1String(">="))
                op = QStringLiteral("<=");
        }
        const DbFieldDef &field = def_.fields()[left.field];
        const bool text = IsTextFieldType(field.type);
        const QString lhs = text && caseInsensitive_ ? upperOf(column(left.field)) : column(left.field);
        // A field compared with a field binds nothing. The right column is uppercased only when
        // both fields are text.
        if (right.field >= 0) {
            const QString rhs = text && caseInsensitive_ && IsTextFieldType(def_.fields()[right.field].type)
                                    ? upperOf(column(right.field))
                                    : column(right.field);
            return SqlCondition{QStringLiteral("%1 %2 %3").arg(lhs, op, rhs), {}};
        }
        // NULL is never bound: = becomes IS NULL and <> becomes IS NOT NULL on the bare column.
        // Any other operator is refused.
        if (right.isNull) {
            if (op == QLatin1String("="))
                return SqlCondition{column(left.field) + QStringLiteral(" IS NULL"), {}};
            if (op == QLatin1String("<>"))
                return SqlCondition{column(left.field) + QStringLiteral(" IS NOT NULL"), {}};
            return failAt(QStringLiteral("NULL can only be compared with = or <>"));
        }
        // Text fields bind the literal as text without field conversion. The TRUE and FALSE
        // keywords become those words, and the value is uppercased here to match the wrapped
        // column.
        if (text) {
            QString value = right.value.typeId() == QMetaType::Bool
                                ? (right.value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                : right.value.toString();
            if (caseInsensitive_)
                value = value.toUpper();
            // Only a quoted string ending in * with = or <> becomes a prefix match. For example,
            // Name='Mei*' binds Mei% with LIKE, or MEI% when case-insensitive, and Name<>'Mei*'
            // uses NOT LIKE. Backslash, % and _ in the rest are prefixed with a backslash.
            if (right.isString && value.endsWith(QLatin1Char('*')) &&
                (op == QLatin1String("=") || op == QLatin1String("<>"))) {
                QString pattern = EscapeLike(value.chopped(1)) + QLatin1Char('%');
                return SqlCondition{QStringLiteral("%1 %2LIKE ?")
                                        .arg(lhs, op == QLatin1String("=") ? QString() : QStringLiteral("NOT ")),
                                    {pattern}};
            }
            // An empty text also matches NULL: Name='' becomes (Name = ? OR Name IS NULL) with ''
            // bound. The plain column suffices here because case does not matter for an empty
            // string.
            if (value.isEmpty() && op == QLatin1String("="))
                return SqlCondition{QStringLiteral("(%1 = ? OR %1 IS NULL)").arg(column(left.field)),
                                    {QStringLiteral("")}};
            // The <> counterpart excludes NULL explicitly, so Name<>'' finds only non-empty names.
            if (value.isEmpty() && op == QLatin1String("<>"))
                return SqlCondition{QStringLiteral("(%1 <> ? AND %1 IS NOT NULL)").arg(column(left.field)),
                                    {QStringLiteral("")}};
            // An empty text is bound as '' (a null QString would bind NULL).
            return SqlCondition{QStringLiteral("%1 %2 ?").arg(lhs, op), {value.isNull() ? QStringLiteral("") : value}};
        }
        // Non-text fields get the literal converted by boundValue, so 'false' or a date text is
        // bound in the field's own type.
        const std::optional<QVariant> value = boundValue(left.field, right);
        if (!value)
            return std::nullopt;
        return SqlCondition{QStringLiteral("%1 %2 ?").arg(lhs, op), {*value}};
    }

    // Apart from uppercasing, the pattern is bound unchanged, so % and _ in it act as wildcards.
    // Only string literals are accepted, and only against text fields.
    std::optional<SqlCondition> likeCondition(const Operand &left, bool negated)
    {
        const std::optional<Operand> pattern = parseOperand();
        if (!pattern)
            return std::nullopt;
        if (left.field < 0 || !pattern->isString)
            return failAt(QStringLiteral("LIKE needs a field on the left and a text on the right"));
        const bool text = IsTextFieldType(def_.fields()[left.field].type);
        if (!text)
            return failAt(QStringLiteral("LIKE needs a text field"));
        const QString value = caseInsensitive_ ? pattern->value.toString().toUpper() : pattern->value.toString();
        const QString lhs = caseInsensitive_ ? upperOf(column(left.field)) : column(left.field);
        return SqlCondition{QStringLiteral("%1 %2LIKE ?").arg(lhs, negated ? QStringLiteral("NOT ") : QString()),
                            {value}};
    }

    // The do-while requires at least one item. Each item adds one ? and one param in the same
    // order: Name IN ('a','b') becomes Name IN (?, ?) with params a and b. Text items are bound as
    // written, and other items go through boundValue.
    std::optional<SqlCondition> inCondition(const Operand &left, bool negated)
    {
        if (left.field < 0)
            return failAt(QStringLiteral("IN needs a field"));
        if (!acceptSymbol("("))
            return failAt(QStringLiteral("( expected after IN"));
        const bool text = IsTextFieldType(def_.fields()[left.field].type);
        SqlCondition result;
        QStringList marks;
        do {
            const std::optional<Operand> item = parseOperand();
            if (!item)
                return std::nullopt;
            if (item->field >= 0 || item->isNull)
                return failAt(QStringLiteral("IN lists hold values only"));
            if (text) {
                const QString value = item->value.toString();
                result.params << (caseInsensitive_ ? value.toUpper() : value);
            } else {
                const std::optional<QVariant> value = boundValue(left.field, *item);
                if (!value)
                    return std::nullopt;
                result.params << *value;
            }
            marks << QStringLiteral("?");
        } while (acceptSymbol(","));
        if (!acceptSymbol(")"))
            return failAt(QStringLiteral(") expected after the IN list"));
        const QString lhs = text && caseInsensitive_ ? upperOf(column(left.field)) : column(left.field);
        result.sql = QStringLiteral("%1 %2IN (%3)")
                         .arg(lhs, negated ? QStringLiteral("NOT ") : QString(), marks.join(QStringLiteral(", ")));
        return result;
    }

    // Prefixes backslash, % and _ with a backslash, so A_1% becomes A\_1\%.
    static QString EscapeLike(const QString &text)
    {
        QString escaped;
        for (const QChar c : text) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        return escaped;
    }

    QList<SqlToken> tokens_;
    // A reference, so the table definition must outlive the parser.
    const DbTableDef &def_;
    DbEngine engine_;
    bool caseInsensitive_;
    // Index of the next token not yet consumed.
    qsizetype pos_ = 0;
    QString error_;
};

} // namespace

// Tokenizer errors, refused tokens and parser errors all go through refuse. It fills *error, when
// given, with DBERR_BAD_FILTER and the message "Filter <text>: message".
std::optional<SqlCondition> ParseFilterText(const QString &text, const DbTableDef &def, DbEngine engine,
                                            bool caseInsensitive, EDatabaseError *error)
{
    auto refuse = [&](const QString &message) -> std::optional<SqlCondition> {
        if (error)
            *error = EDatabaseError(DBERR_BAD_FILTER, QStringLiteral("Filter <%1>: %2").arg(text, message));
        return std::nullopt;
    };
    QString tokenError;
    const QList<SqlToken> all = TokenizeSql(text, &tokenError);
    if (!tokenError.isEmpty())
        return refuse(tokenError);
    QList<SqlToken> tokens;
    // Whitespace is dropped before parsing. Comments, parameter markers and ; are refused
    // outright, so the text can only ever yield one condition with its own bound values.
    for (const SqlToken &token : all) {
        if (token.kind == SqlTokenKind::Space)
            continue;
        if (token.kind == SqlTokenKind::Comment || token.kind == SqlTokenKind::Parameter || token.isSymbol(";"))
            return refuse(QStringLiteral("%1 is not allowed").arg(token.text.trimmed()));
        tokens << token;
    }
    // A text of only whitespace is an error rather than meaning "no filter".
    if (tokens.isEmpty())
        return refuse(QStringLiteral("empty filter"));
    FilterParser parser(tokens, def, engine, caseInsensitive);
    std::optional<SqlCondition> result = parser.parse();
    if (!result)
        return refuse(parser.error());
    return result;
}
