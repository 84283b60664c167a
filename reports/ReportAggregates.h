#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class ReportBand;
struct ExpressionNode;

// Running values of the SUM, COUNT, MIN, MAX and AVG calls of a report.
// Each call collects the records of its data band; its value starts again
// after the band that shows it has printed (so a page footer sums a page, a
// group footer a group, the summary the whole report), unless flag 2 makes
// it a running total. Calls placed on the data band itself always run.
class ReportAggregates {
public:
    // Gives the node its id and remembers where it collects and resets.
    void add(ExpressionNode &node, ReportBand *shownOn, ReportBand *dataBand);
    void clear() { entries.clear(); }

    // A record of `dataBand` is printed: `evaluate` gives each call's argument.
    // Calls shown on the data band itself collect before the record is laid
    // out (ownBand true), so that a running total includes its own row; the
    // others collect after it has been placed on its page.
    void collect(const ReportBand *dataBand, bool ownBand,
                 const std::function<QVariant(const ExpressionNode &)> &evaluate);
    // `band` has printed: calls shown on it start again.
    void resetAfter(const ReportBand *band);
    QVariant value(const ExpressionNode &node) const;

private:
    struct Entry {
        const ExpressionNode *node = nullptr;
        QString function;
        const ReportBand *shownOn = nullptr;
        const ReportBand *dataBand = nullptr;
        bool running = false;
        double sum = 0;
        qint64 count = 0;
        qint64 records = 0;
        QVariant minimum;
        QVariant maximum;
    };
    QVector<Entry> entries;
};
