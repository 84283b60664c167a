/*
 * Keeps one entry per aggregate call, indexed by the id that add writes into the expression node.
 * collect accumulates each printed record into the entries of its data band, and resetAfter zeroes
 * the non-running entries of a band that printed. value reads the result back by the node's id.
 */
#include "reports/ReportAggregates.h"

#include "reports/ExpressionEvaluator.h"
#include "reports/ExpressionNode.h"
#include "reports/ReportBand.h"

void ReportAggregates::add(ExpressionNode &node, ReportBand *shownOn, ReportBand *dataBand)
{
    node.aggregateId = static_cast<int>(entries.size());
    Entry entry;
    entry.node = &node;
    entry.function = node.name;
    entry.shownOn = shownOn;
    entry.dataBand = dataBand;
    // Marked running, so resetAfter never clears it.
    entry.running = (node.aggregateFlags & 2) != 0 || shownOn == dataBand;
    entries.append(entry);
}

void ReportAggregates::collect(const ReportBand *dataBand, bool ownBand,
                               const std::function<QVariant(const ExpressionNode &)> &evaluate)
{
    for (Entry &entry : entries) {
        if (entry.dataBand != dataBand || (entry.shownOn == dataBand) != ownBand)
            continue;
        // records counts every record, null ones too, and is COUNT's result; count counts only
        // non-null values and is AVG's divisor. Example: 4, null, 6 gives records 3, count 2 and
        // sum 10, so COUNT is 3 and AVG is 5.
        ++entry.records;
        if (entry.function == QLatin1String("COUNT"))
            continue;
        const QVariant value = evaluate(*entry.node->args.front());
        if (!value.isValid() || value.isNull())
            continue;
        double number = 0;
        // A value that does not convert to a number is still counted and still compared for MIN
        // and MAX, but adds nothing to the sum.
        if (valueToNumber(value, &number))
            entry.sum += number;
        ++entry.count;
        if (!entry.minimum.isValid() || compareValues(value, entry.minimum) < 0)
            entry.minimum = value;
        if (!entry.maximum.isValid() || compareValues(value, entry.maximum) > 0)
            entry.maximum = value;
    }
}

void ReportAggregates::resetAfter(const ReportBand *band)
{
    for (Entry &entry : entries) {
        if (entry.shownOn != band || entry.running)
            continue;
        entry.sum = 0;
        entry.count = 0;
        entry.records = 0;
        entry.minimum = QVariant();
        entry.maximum = QVariant();
    }
}

QVariant ReportAggregates::value(const ExpressionNode &node) const
{
    if (node.aggregateId < 0 || node.aggregateId >= entries.size())
        return QVariant();
    const Entry &entry = entries.at(node.aggregateId);
    if (entry.function == QLatin1String("COUNT"))
        return entry.records;
    if (entry.function == QLatin1String("SUM"))
        return entry.sum;
    if (entry.function == QLatin1String("AVG"))
        return entry.count > 0 ? entry.sum / static_cast<double>(entry.count) : 0.0;
    if (entry.function == QLatin1String("MIN"))
        return entry.minimum;
    if (entry.function == QLatin1String("MAX"))
        return entry.maximum;
    return QVariant();
}
