/*
 * Turns expression text into an ExpressionNode tree by recursive descent over tokens from a
 * hand-written lexer. Parser holds one lookahead token in current, filled by advance(). Each
 * grammar method starts on its first token and leaves current on the first token it does not use.
 * The levels, loosest first, are: or/xor, and, not, comparison, + and -, * / div mod, sign, and
 * primary. A failing level stores a text in message and returns null, the null propagates up, and
 * parse hands message to the caller.
 */
#include "reports/ExpressionParser.h"

#include <QStringList>

namespace {
// position is the 0-based offset of the token's first character, and messages show it plus one;
// value is set only for Number and String tokens.
struct Token {
    enum class Kind { End, Number, String, Reference, Name, Operator, LParen, RParen, Comma };
    Kind kind = Kind::End;
    QString text;
    QVariant value;
    int position = 0;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// '#' and '.' continue a name, so Page# and Customers.Name each lex as one name token.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('.');
}

class Lexer {
public:
    explicit Lexer(const QString &text) : source(text) {}

    bool next(Token *token, QString *error)
    {
        while (pos < source.size() && source.at(pos).isSpace())
            ++pos;
        token->position = pos;
        // value is cleared for every token, so a number or string from the previous token does not
        // carry over.
        token->value = QVariant();
        // At the end of input, every further call keeps returning an End token.
        if (pos >= source.size()) {
            token->kind = Token::Kind::End;
            token->text.clear();
            return true;
        }
        const QChar c = source.at(pos);
        // A dot starts a number only before a digit, so .5 is 0.5, while a lone dot falls to
        // punctuation and is rejected.
        if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < source.size() && source.at(pos + 1).isDigit()))
            return number(token, error);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return string(token, error);
        // '<' is tried as a reference first; when that fails, pos is unchanged and it lexes as an
        // operator.
        if (c == QLatin1Char('<') && reference(token))
            return true;
        if (isNameStart(c)) {
            const int start = pos;
            while (pos < source.size() && isNameChar(source.at(pos)))
                ++pos;
            token->kind = Token::Kind::Name;
            token->text = source.mid(start, pos - start);
            return true;
        }
        return punctuation(token, error);
    }

private:
    bool number(Token *token, QString *error)
    {
        const int start = pos;
        while (pos < source.size() && (source.at(pos).isDigit() || source.at(pos) == QLatin1Char('.')))
            ++pos;
        // An exponent is taken only when a digit follows the e and its optional sign, so in 2e the
        // number is 2 and e starts a name.
        if (pos < source.size() && (source.at(pos) == QLatin1Char('e') || source.at(pos) == QLatin1Char('E'))) {
            int look = pos + 1;
            if (look < source.size() && (source.at(look) == QLatin1Char('+') || source.at(look) == QLatin1Char('-')))
                ++look;
            if (look < source.size() && source.at(look).isDigit()) {
                pos = look;
                while (pos < source.size() && source.at(pos).isDigit())
                    ++pos;
            }
        }
        token->text = source.mid(start, pos - start);
        bool ok = false;
        const double value = token->text.toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("invalid number \"%1\"").arg(token->text);
            return false;
        }
        token->kind = Token::Kind::Number;
        // Only plain digit strings below 9e15 become qlonglong: 42 is whole, while 42.0 and 4e1
        // are doubles.
        const bool integral = !token->text.contains(QLatin1Char('.')) && !token->text.contains(QLatin1Char('e')) &&
                              !token->text.contains(QLatin1Char('E')) && value < 9e15;
        token->value = integral ? QVariant(static_cast<qlonglong>(value)) : QVariant(value);
        return true;
    }

    // Either quote starts a string, and a doubled quote inside stands for one, so 'it''s' is it's;
    // the other quote kind is copied as is.
    bool string(Token *token, QString *error)
    {
        const QChar quote = source.at(pos);
        QString text;
        ++pos;
        while (pos < source.size()) {
            const QChar c = source.at(pos);
            if (c == quote) {
                if (pos + 1 < source.size() && source.at(pos + 1) == quote) {
                    text += quote;
                    pos += 2;
                    continue;
                }
                ++pos;
                token->kind = Token::Kind::String;
                token->value = text;
                token->text = text;
                return true;
            }
            text += c;
            ++pos;
        }
        *error = QStringLiteral("unterminated string");
        return false;
    }

    // <Name>, <DataSet."Field">, <DataSet.Field>: no blanks outside quotes,
    // so that "a < b" stays a comparison.
    bool reference(Token *token)
    {
        // Only a name start or a double quote after '<' can open a reference, and the scan uses
        // look, so pos moves only on success.
        int look = pos + 1;
        if (look >= source.size() || !(isNameStart(source.at(look)) || source.at(look) == QLatin1Char('"')))
            return false;
        bool quoted = false;
        QString content;
        while (look < source.size()) {
            const QChar c = source.at(look);
            // Double quotes toggle a quoted run and are kept in the content, so '>' and blanks
            // inside <Customers."Last name"> neither end nor break the reference.
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('>'))
                break;
            else if (!quoted && (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('(') ||
                                 c == QLatin1Char(')') || c == QLatin1Char('\'') || c == QLatin1Char(',')))
                return false;
            content += c;
            ++look;
        }
        // Running out of input before '>' means no reference: in "a <b" the '<' is an operator.
        if (look >= source.size() || content.isEmpty())
            return false;
        // The token text is the content between the angle brackets, quotes included, and
        // setReference splits it later.
        pos = look + 1;
        token->kind = Token::Kind::Reference;
        token->text = content;
        return true;
    }

    bool punctuation(Token *token, QString *error)
    {
        // Two-character operators are matched first, so that <= is not read as < followed by =.
        static const QStringList twoChar{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        const QString pair = source.mid(pos, 2);
        if (twoChar.contains(pair)) {
            token->kind = Token::Kind::Operator;
            token->text = pair;
            pos += 2;
            return true;
        }
        const QChar c = source.at(pos++);
        token->text = QString(c);
        switch (c.unicode()) {
        case '(':
            token->kind = Token::Kind::LParen;
            return true;
        case ')':
            token->kind = Token::Kind::RParen;
            return true;
        case ',':
        // ';' separates arguments just like ','.
        case ';':
            token->kind = Token::Kind::Comma;
            return true;
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
        case '<':
        case '>':
            token->kind = Token::Kind::Operator;
            return true;
        // Any other character, such as ^ or !, stops lexing with an error.
        default:
            *error = QStringLiteral("unexpected character \"%1\"").arg(c);
            return false;
        }
    }

    QString source;
    int pos = 0;
};

using NodePtr = std::unique_ptr<ExpressionNode>;

class Parser {
public:
    explicit Parser(const QString &text) : lexer(text) {}

    // The first advance primes current. Afterwards all input must have been used, so 1 2 fails
    // with unexpected "2" at position 3.
    NodePtr parse(QString *error)
    {
        if (!advance())
            return fail(error);
        NodePtr node = orExpression();
        if (!node)
            return fail(error);
        if (current.kind != Token::Kind::End) {
            message = QStringLiteral("unexpected \"%1\" at position %2")
                          .arg(current.text, QString::number(current.position + 1));
            return fail(error);
        }
        return node;
    }

private:
    // error must be non-null; the generic "syntax error" is used only when no level stored a
    // message.
    NodePtr fail(QString *error)
    {
        *error = message.isEmpty() ? QStringLiteral("syntax error") : message;
        return nullptr;
    }

    bool advance()
    {
        QString lexError;
        // A lexer error becomes the parser's message, and returning false stops the current rule.
        if (!lexer.next(&current, &lexError)) {
            message = lexError;
            return false;
        }
        return true;
    }

    // Keywords compare case-insensitively and only against Name tokens, so the string 'and' is
    // never a keyword.
    bool isWord(const char *word) const
    {
        return current.kind == Token::Kind::Name && current.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool isOperator(const char *op) const
    {
        return current.kind == Token::Kind::Operator && current.text == QLatin1String(op);
    }

    static NodePtr binary(ExpressionNode::Op op, NodePtr left, NodePtr right)
    {
        auto node = std::make_unique<ExpressionNode>();
        node->type = ExpressionNode::Type::Binary;
        node->op = op;
        node->args.push_back(std::move(left));
        node->args.push_back(std::move(right));
        return node;
    }

    static NodePtr unary(ExpressionNode::Op op, NodePtr operand)
    {
        auto node = std::make_unique<ExpressionNode>();
        node->type = ExpressionNode::Type::Unary;
        node->op = op;
        node->args.push_back(std::move(operand));
        return node;
    }

    NodePtr orExpression()
    {
        NodePtr left = andExpression();
        // or and xor share one level and group to the left: a or b xor c is Xor(Or(a, b), c).
        while (left && (isWord("or") || isWord("xor"))) {
            const auto op = isWord("or") ? ExpressionNode::Op::Or : ExpressionNode::Op::Xor;
            if (!advance())
                return nullptr;
            NodePtr right = andExpression();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr andExpression()
    {
        NodePtr left = notExpression();
        while (left && isWord("and")) {
            if (!advance())
                return nullptr;
            NodePtr right = notExpression();
            if (!right)
                return nullptr;
            left = binary(ExpressionNode::Op::And, std::move(left), std::move(right));
        }
        return left;
    }

    // not binds looser than comparisons and recurses for repeats: not a = b is Not(Eq(a, b)), and
    // not not x is allowed.
    NodePtr notExpression()
    {
        if (isWord("not")) {
            if (!advance())
                return nullptr;
            NodePtr operand = notExpression();
            return operand ? unary(ExpressionNode::Op::Not, std::move(operand)) : nullptr;
        }
        return comparison();
    }

    NodePtr comparison()
    {
        NodePtr left = additive();
        // Comparisons chain to the left, so a < b < c is Lt(Lt(a, b), c), whose left operand is a
        // bool.
        while (left && current.kind == Token::Kind::Operator) {
            ExpressionNode::Op op = ExpressionNode::Op::None;
            if (current.text == QLatin1String("="))
                op = ExpressionNode::Op::Eq;
            else if (current.text == QLatin1String("<>"))
                op = ExpressionNode::Op::Ne;
            else if (current.text == QLatin1String("<"))
                op = ExpressionNode::Op::Lt;
            else if (current.text == QLatin1String("<="))
                op = ExpressionNode::Op::Le;
            else if (current.text == QLatin1String(">"))
                op = ExpressionNode::Op::Gt;
            else if (current.text == QLatin1String(">="))
                op = ExpressionNode::Op::Ge;
            else
                break;
            if (!advance())
                return nullptr;
            NodePtr right = additive();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr additive()
    {
        NodePtr left = multiplicative();
        // The minus here is binary; a second one, as in 1 - -2, is taken by signedFactor.
        while (left && (isOperator("+") || isOperator("-"))) {
            const auto op = isOperator("+") ? ExpressionNode::Op::Add : ExpressionNode::Op::Sub;
            if (!advance())
                return nullptr;
            NodePtr right = multiplicative();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr multiplicative()
    {
        NodePtr left = signedFactor();
        // div and mod are words matched like keywords: 7 div 2 is IntDiv, while 7 / 2 is Div.
        while (left && (isOperator("*") || isOperator("/") || isWord("div") || isWord("mod"))) {
            ExpressionNode::Op op = ExpressionNode::Op::Mul;
            if (isOperator("/"))
                op = ExpressionNode::Op::Div;
            else if (isWord("div"))
                op = ExpressionNode::Op::IntDiv;
            else if (isWord("mod"))
                op = ExpressionNode::Op::Mod;
            if (!advance())
                return nullptr;
            NodePtr right = signedFactor();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    // A sign binds tighter than * and /: -2 * 3 is Mul(Neg(2), 3). A plus sign adds no node and
    // yields its operand.
    NodePtr signedFactor()
    {
        if (isOperator("-") || isOperator("+")) {
            const bool negate = isOperator("-");
            if (!advance())
                return nullptr;
            NodePtr operand = signedFactor();
            if (!operand)
                return nullptr;
            return negate ? unary(ExpressionNode::Op::Neg, std::move(operand)) : std::move(operand);
        }
        return primary();
    }

    NodePtr primary()
    {
        auto node = std::make_unique<ExpressionNode>();
        switch (current.kind) {
        case Token::Kind::Number:
        case Token::Kind::String:
            // Literal tokens copy the lexer's value, so the whole or double choice made there
            // carries into the tree.
            node->type = ExpressionNode::Type::Literal;
            node->value = current.value;
            return advance() ? std::move(node) : nullptr;
        case Token::Kind::Reference:
            setReference(*node, current.text);
            return advance() ? std::move(node) : nullptr;
        case Token::Kind::LParen: {
            if (!advance())
                return nullptr;
            // Parentheses restart at the loosest level and return the inner node itself, with no
            // node of their own.
            NodePtr inner = orExpression();
            if (!inner)
                return nullptr;
            if (current.kind != Token::Kind::RParen) {
                message = QStringLiteral("\")\" expected at position %1").arg(current.position + 1);
                return nullptr;
            }
            return advance() ? std::move(inner) : nullptr;
        }
        case Token::Kind::Name:
            return nameOrCall();
        default:
            // Reaching End here means an operand is missing, as in 1 +. Other tokens, such as ) or
            // ,, are reported with their position.
            message = current.kind == Token::Kind::End ? QStringLiteral("unexpected end of expression")
                                                       : QStringLiteral("unexpected \"%1\" at position %2")
                                                             .arg(current.text, QString::number(current.position + 1));
            return nullptr;
        }
    }

    // Shared by <...> references and bare names.
    static void setReference(ExpressionNode &node, const QString &text)
    {
        // A ." after a non-empty data set name marks a quoted field: Customers."Last name" gives
        // data set Customers and field Last name, with every quote removed.
        const int quote = text.indexOf(QLatin1String(".\""));
        if (quote > 0) {
            node.type = ExpressionNode::Type::Field;
            node.dataSet = text.left(quote);
            node.name = text.mid(quote + 2);
            node.name.remove(QLatin1Char('"'));
            return;
        }
        // Otherwise the first dot splits, so a.b.c is data set a with field b.c; a dot at the
        // start or end leaves the whole text a variable name.
        const int dot = text.indexOf(QLatin1Char('.'));
        if (dot > 0 && dot < text.size() - 1) {
            node.type = ExpressionNode::Type::Field;
            node.dataSet = text.left(dot);
            node.name = text.mid(dot + 1);
            return;
        }
        node.type = ExpressionNode::Type::Variable;
        node.name = text;
    }

    NodePtr nameOrCall()
    {
        const QString word = current.text;
        if (!advance())
            return nullptr;
        auto node = std::make_unique<ExpressionNode>();
        // Without a following '(' the word is a literal or a reference. true, false, nil and null
        // match in any case, and nil and null give a literal with an invalid value.
        if (current.kind != Token::Kind::LParen) {
            if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                node->type = ExpressionNode::Type::Literal;
                node->value = word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                return node;
            }
            if (word.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
                node->type = ExpressionNode::Type::Literal;
                return node;
            }
            setReference(*node, word);
            return node;
        }
        if (!advance())
            return nullptr;
        // Aggregates are recognised only with '(' after the name, so a bare SUM becomes a
        // variable.
        const QString upper = word.toUpper();
        if (isAggregateName(upper))
            return aggregate(upper);
        // A call stores the upper-cased name for the built-in lookup and the name as written in
        // value for the context.
        node->type = ExpressionNode::Type::Call;
        node->name = upper;
        node->value = word;
        // An empty list such as f() is allowed; a trailing comma, as in f(1,), fails because ')'
        // cannot start an argument.
        if (current.kind != Token::Kind::RParen) {
            for (;;) {
                NodePtr arg = orExpression();
                if (!arg)
                    return nullptr;
                node->args.push_back(std::move(arg));
                if (current.kind == Token::Kind::Comma) {
                    if (!advance())
                        return nullptr;
                    continue;
                }
                break;
            }
        }
        if (current.kind != Token::Kind::RParen) {
            message = QStringLiteral("\")\" expected at position %1").arg(current.position + 1);
            return nullptr;
        }
        return advance() ? std::move(node) : nullptr;
    }

    // Argument positions: position 1 is always a band name, position 0 is the band for COUNT and
    // the value for the others, and each later position must be a number that sets the flags. Band
    // names must be bare name tokens, not strings or references.
    NodePtr aggregate(const QString &upper)
    {
        auto node = std::make_unique<ExpressionNode>();
        node->type = ExpressionNode::Type::Aggregate;
        node->name = upper;
        int position = 0;
        while (current.kind != Token::Kind::RParen) {
            const bool bandArgument = (upper == QLatin1String("COUNT") && position == 0) || position == 1;
            if (bandArgument) {
                if (current.kind != Token::Kind::Name) {
                    message = QStringLiteral("band name expected in %1").arg(upper);
                    return nullptr;
                }
                node->aggregateBand = current.text;
                if (!advance())
                    return nullptr;
            } else if (position == 0) {
                NodePtr value = orExpression();
                if (!value)
                    return nullptr;
                node->args.push_back(std::move(value));
            } else {
                if (current.kind != Token::Kind::Number) {
                    message = QStringLiteral("flags expected in %1").arg(upper);
                    return nullptr;
                }
                node->aggregateFlags = current.value.toInt();
                if (!advance())
                    return nullptr;
            }
            ++position;
            // After an argument only ',' or ')' may follow; a comma is consumed, and the loop
            // condition then checks for ')'.
            if (current.kind == Token::Kind::Comma) {
                if (!advance())
                    return nullptr;
            } else if (current.kind != Token::Kind::RParen) {
                message = QStringLiteral("\")\" expected at position %1").arg(current.position + 1);
                return nullptr;
            }
        }
        // SUM() fails here with "SUM needs a value", while COUNT() with no band is accepted and
        // leaves aggregateBand empty.
        if (upper != QLatin1String("COUNT") && node->args.empty()) {
            message = QStringLiteral("%1 needs a value").arg(upper);
            return nullptr;
        }
        return advance() ? std::move(node) : nullptr;
    }

    Lexer lexer;
    Token current;
    QString message;
};
} // namespace

// Expects the name already upper-cased, as nameOrCall passes word.toUpper().
bool isAggregateName(const QString &upperName)
{
    return upperName == QLatin1String("SUM") || upperName == QLatin1String("COUNT") ||
           upperName == QLatin1String("MIN") || upperName == QLatin1String("MAX") || upperName == QLatin1String("AVG");
}

// A new Parser is made for each call, so no state carries between texts. On failure the result is
// null and *error holds the message, so error must not be null.
std::unique_ptr<ExpressionNode> parseExpression(const QString &text, QString *error)
{
    Parser parser(text);
    return parser.parse(error);
}
