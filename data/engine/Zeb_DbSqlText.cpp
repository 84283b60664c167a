/*
 * Builds the identifier and text pieces that get spliced into SQL statements. Identifiers come out
 * folded, checked and double-quoted, and text values come out single-quoted. QuoteSqlIdentifier
 * uses the tokenizer to accept an already quoted name only when the whole input is one
 * quoted-identifier token.
 */
#include "data/engine/Zeb_DbSqlText.h"

#include "data/engine/Zeb_DbSqlTokenizer.h"

namespace {

bool IsForbiddenControl(QChar c)
{
    const char16_t u = c.unicode();
    // Tab is the only control character let through. Newline, carriage return, NUL and DEL all
    // refuse the value.
    return (u < 0x20 && u != u'\t') || u == 0x7f;
}

} // namespace

QString FoldIdentifier(const QString &name)
{
    return name.toLower();
}

bool IdentifierIsValid(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters, so a name of 32 two-byte letters (64 bytes) is
    // refused.
    if (name.isEmpty() || name.toUtf8().size() > 63)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString QuoteSqlIdentifier(const QString &name)
{
    QString bare = name;
    if (name.startsWith(QLatin1Char('"'))) {
        // Quoted already: only as one whole quoted name, never as the start of
        // more SQL text.
        QString error;
        const QList<SqlToken> tokens = TokenizeSql(name, &error);
        // For "a" OR "b" the tokenizer returns several tokens, and an unterminated "a returns
        // none; both are refused. "a""b" passes here as one token, but its unquoted form a"b then
        // fails IdentifierIsValid.
        if (tokens.size() != 1 || tokens.first().kind != SqlTokenKind::QuotedIdent)
            return QString();
        bare = tokens.first().unquoted();
    }
    if (!IdentifierIsValid(bare))
        return QString();
    return QLatin1Char('"') + FoldIdentifier(bare) + QLatin1Char('"');
}

std::optional<QString> QuoteSqlString(const QString &value)
{
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted.append(QLatin1Char('\''));
    for (const QChar c : value) {
        if (IsForbiddenControl(c))
            return std::nullopt;
        // Each inner quote is doubled, so it's becomes 'it''s'.
        if (c == QLatin1Char('\''))
            quoted.append(QLatin1Char('\''));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('\''));
    return quoted;
}
