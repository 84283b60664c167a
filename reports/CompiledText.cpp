/*
 * Splits a text into literal parts and expression parts. It finds each opening delimiter, uses
 * closingPosition to find the matching close, and parses the source between them. Text that is
 * blank or fails to parse goes back, delimiters included, into the running literal, and parse
 * errors are collected as "source: message". Delimiters arrive as "open,close", and brackets are
 * used when either one is empty.
 */
#include "reports/CompiledText.h"

#include "reports/ExpressionParser.h"

namespace {
// The position of the closing delimiter of an expression starting at `from`,
// skipping quoted text and nested open/close pairs; -1 when there is none.
int closingPosition(const QString &text, int from, const QString &open, const QString &close)
{
    // Only single quotes count as quotes. An unclosed quote swallows the rest of the text, and the
    // result is then -1.
    int depth = 0;
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // The close delimiter is tested before the open one. Example: for "[a[0]]" the inner '['
        // raises the depth, the first ']' lowers it again, and the second ']' is returned.
        if (QStringView(text).mid(i).startsWith(close)) {
            if (depth == 0)
                return i;
            --depth;
            i += static_cast<int>(close.size()) - 1;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(open)) {
            ++depth;
            i += static_cast<int>(open.size()) - 1;
        }
    }
    return -1;
}
} // namespace

bool CompiledText::hasExpressions() const
{
    for (const Part &part : parts) {
        if (part.expression)
            return true;
    }
    return false;
}

CompiledText compileText(const QString &text, const QString &delimiters)
{
    CompiledText compiled;
    QString open = delimiters.section(QLatin1Char(','), 0, 0);
    QString close = delimiters.section(QLatin1Char(','), 1, 1);
    if (open.isEmpty() || close.isEmpty()) {
        open = QStringLiteral("[");
        close = QStringLiteral("]");
    }
    QString literal;
    int pos = 0;
    while (pos < text.size()) {
        const int start = text.indexOf(open, pos);
        if (start < 0) {
            literal += text.mid(pos);
            break;
        }
        const int innerStart = start + static_cast<int>(open.size());
        const int end = closingPosition(text, innerStart, open, close);
        // Without a matching close, everything from pos on, including the open delimiter, stays
        // literal text.
        if (end < 0) {
            literal += text.mid(pos);
            break;
        }
        literal += text.mid(pos, start - pos);
        const QString source = text.mid(innerStart, end - innerStart);
        pos = end + static_cast<int>(close.size());
        // "[]" and "[ ]" are kept as literal text and are not parsed.
        if (source.trimmed().isEmpty()) {
            literal += open + source + close;
            continue;
        }
        QString error;
        std::unique_ptr<ExpressionNode> node = parseExpression(source, &error);
        if (!node) {
            compiled.errors << QStringLiteral("%1: %2").arg(source, error);
            literal += open + source + close;
            continue;
        }
        // Pending literal text is flushed only before an expression. Neighbouring literal text,
        // including re-inserted failed expressions, therefore merges into one part.
        if (!literal.isEmpty()) {
            compiled.parts.append({literal, nullptr, QString()});
            literal.clear();
        }
        // The shared pointer lets copies of a CompiledText share one parsed tree.
        compiled.parts.append({QString(), std::shared_ptr<ExpressionNode>(std::move(node)), source});
    }
    if (!literal.isEmpty())
        compiled.parts.append({literal, nullptr, QString()});
    return compiled;
}
