/*
 * Splits SQL text into a flat token list in which every character belongs to exactly one token, so
 * JoinTokens gives the input back unchanged. The kind of each token is chosen by its first
 * character, tested in a fixed order: whitespace, line or block comment, quoted run, word, number,
 * parameter, and finally symbol. The SqlToken helpers compare words case-insensitively and undo
 * doubled quotes. An unterminated quoted run or block comment aborts with an error message and an
 * empty list.
 */
#include "data/engine/Zeb_DbSqlTokenizer.h"

namespace {

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsWordChar(QChar c)
{
    // '$' may continue a word but cannot start one. At a token's start, "$1" is a parameter and a
    // lone "$" becomes a symbol.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Position after a quoted run that starts at `start` with `quote`, or -1.
qsizetype EndOfQuoted(const QString &sql, qsizetype start, QChar quote)
{
    // A doubled quote inside the run is an escaped quote, not the end. For 'it''s' the scan skips
    // the pair and returns the index just past the final quote.
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

// At each symbol position the two-character forms are tried first, so "<=" is one token rather
// than "<" and "=".
const char *const kMultiSymbols[] = {"<>", "<=", ">=", "!=", "||", "::"};

} // namespace

bool SqlToken::isWord(const char *upperWord) const
{
    // Case-insensitive, so a token "select" matches isWord("SELECT").
    return kind == SqlTokenKind::Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(const char *symbol) const
{
    return kind == SqlTokenKind::Symbol && text == QLatin1String(symbol);
}

QString SqlToken::unquoted() const
{
    if (kind != SqlTokenKind::String && kind != SqlTokenKind::QuotedIdent)
        return text;
    // The tokenizer always starts these kinds with their quote character and ends them with the
    // same one. Dropping the first and last characters therefore leaves only the content.
    const QChar quote = text.front();
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QString(2, quote), QString(quote));
    return inner;
}

QList<SqlToken> TokenizeSql(const QString &sql, QString *error)
{
    QList<SqlToken> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return QList<SqlToken>();
    };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        SqlTokenKind kind;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            kind = SqlTokenKind::Space;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline itself is left for the next token, a Space. At the end of input the
            // comment runs to the end.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            kind = SqlTokenKind::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return fail(QStringLiteral("unterminated comment"));
            i = end + 2;
            kind = SqlTokenKind::Comment;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = EndOfQuoted(sql, i, c);
            if (end < 0)
                return fail(c == QLatin1Char('\'') ? QStringLiteral("unterminated string literal")
                                                   : QStringLiteral("unterminated quoted identifier"));
            i = end;
            kind = c == QLatin1Char('\'') ? SqlTokenKind::String : SqlTokenKind::QuotedIdent;
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(sql[i]))
                ++i;
            kind = SqlTokenKind::Word;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            // Digits and dots are taken as one run, so ".5" and "1.25" are single Number tokens.
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.')))
                ++i;
            // An exponent is taken only when a digit follows it. "1e5" is one token, while "1e"
            // becomes Number "1" followed by Word "e".
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            kind = SqlTokenKind::Number;
        } else if (c == QLatin1Char('?')) {
            ++i;
            kind = SqlTokenKind::Parameter;
        } else if (c == QLatin1Char(':') && i + 1 < n && (IsWordStart(sql[i + 1]) || sql[i + 1] == QLatin1Char('"'))) {
            if (sql[i + 1] == QLatin1Char('"')) {
                const qsizetype end = EndOfQuoted(sql, i + 1, QLatin1Char('"'));
                if (end < 0)
                    return fail(QStringLiteral("unterminated quoted parameter name"));
                i = end;
            } else {
                i += 1;
                while (i < n && IsWordChar(sql[i]))
                    ++i;
            }
            kind = SqlTokenKind::Parameter;
        } else if (c == QLatin1Char('$') && i + 1 < n && sql[i + 1].isDigit()) {
            ++i;
            while (i < n && sql[i].isDigit())
                ++i;
            kind = SqlTokenKind::Parameter;
        } else {
            // Any other character becomes a one-character symbol unless it starts one of the
            // listed pairs.
            i += 1;
            for (const char *symbol : kMultiSymbols) {
                if (sql.mid(start, 2) == QLatin1String(symbol)) {
                    i = start + 2;
                    break;
                }
            }
            kind = SqlTokenKind::Symbol;
        }
        // Tokens are cut by position from the input, so their texts are exactly what was written.
        tokens.append(SqlToken{kind, sql.mid(start, i - start)});
    }
    return tokens;
}

QString JoinTokens(const QList<SqlToken> &tokens)
{
    QString text;
    for (const SqlToken &token : tokens)
        text += token.text;
    return text;
}
