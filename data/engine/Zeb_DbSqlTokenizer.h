#pragma once

#include <QList>
#include <QString>

// A small SQL tokenizer: enough to tell string literals, quoted identifiers,
// comments and parameters from the words that may be rewritten.
enum class SqlTokenKind {
    Space,
    Comment,     // -- to line end, or /* ... */
    String,      // '...' with '' inside
    QuotedIdent, // "..." with "" inside
    Word,        // identifier or keyword
    Number,
    Parameter, // ?  :name  :"name"  $1
    Symbol,    // operators and punctuation; multi-character ones joined
};

struct SqlToken {
    SqlTokenKind kind;
    QString text; // exactly as written

    bool isWord(const char *upperWord) const;
    bool isSymbol(const char *symbol) const;
    // For String and QuotedIdent: the content with the doubled quotes undone.
    QString unquoted() const;
};

// Splits `sql` into tokens that, joined, give the text back. An unterminated
// string, quoted identifier or block comment is an error (*error set,
// empty list returned).
QList<SqlToken> TokenizeSql(const QString &sql, QString *error);

QString JoinTokens(const QList<SqlToken> &tokens);
