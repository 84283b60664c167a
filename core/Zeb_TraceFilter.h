#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The filter of the trace window. A filter is made of groups separated by ","
// or "&", each group of terms separated by "|". A line passes when every group
// has a term that matches it: "!" + text matches a line that does not contain
// the text, any other term a line that contains it (compared in capitals,
// terms trimmed). An empty filter passes every line.
class TTraceFilter {
public:
    TTraceFilter() = default;
    explicit TTraceFilter(const QString &filter);

    bool Passes(const QString &line) const;
    bool IsEmpty() const { return groups_.empty(); }

private:
    struct Term {
        QString text;
        bool negated = false;
    };
    std::vector<std::vector<Term>> groups_;
};

// A filter as typed: capitalised, " OR " becomes " | ", " AND " " & " and
// "NOT " " !" where NOT is a word of its own.
QString NormalizeTraceFilter(const QString &typed);

// TTraceFilter(filter).Passes(line).
bool TraceLinePasses(const QString &line, const QString &filter);
