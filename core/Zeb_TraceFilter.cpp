/*
 * Parses a trace filter once into groups of terms and tests lines against it: every group needs
 * one matching term, and a "!" term matches lines without its text. NormalizeTraceFilter turns
 * typed OR, AND and NOT words into the symbols the constructor splits at. TraceLinePasses parses
 * the filter again on every call.
 */
#include "core/Zeb_TraceFilter.h"

#include <QRegularExpression>

TTraceFilter::TTraceFilter(const QString &filter)
{
    static const QRegularExpression groupSeparators(QStringLiteral("[,&]"));
    for (const QString &group : filter.toUpper().split(groupSeparators)) {
        std::vector<Term> terms;
        for (const QString &word : group.split(QLatin1Char('|'))) {
            const QString term = word.trimmed();
            if (term.isEmpty())
                continue;
            if (term.startsWith(QLatin1Char('!'))) {
                // A lone "!" names nothing to exclude.
                if (term.size() > 1)
                    terms.push_back({term.mid(1).trimmed(), true});
            } else {
                terms.push_back({term, false});
            }
        }
        // A group without terms ("a,,b") asks nothing of a line.
        if (!terms.empty())
            groups_.push_back(std::move(terms));
    }
}

bool TTraceFilter::Passes(const QString &line) const
{
    if (groups_.empty())
        return true;
    for (const std::vector<Term> &group : groups_) {
        bool matched = false;
        for (const Term &term : group) {
            // The terms are in capitals; the line is compared without copying it.
            if (line.contains(term.text, Qt::CaseInsensitive) != term.negated) {
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

QString NormalizeTraceFilter(const QString &typed)
{
    // The word boundary leaves NOT alone inside words such as CANNOT.
    static const QRegularExpression notWord(QStringLiteral("\\bNOT "));
    QString filter = typed.toUpper();
    filter.replace(QStringLiteral(" OR "), QStringLiteral(" | "));
    filter.replace(QStringLiteral(" AND "), QStringLiteral(" & "));
    filter.replace(notWord, QStringLiteral(" !"));
    return filter;
}

bool TraceLinePasses(const QString &line, const QString &filter)
{
    return TTraceFilter(filter).Passes(line);
}
