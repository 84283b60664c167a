#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// What the report engine reads from a data source. The engine calls first(),
// then value()/next() until eof(). The range is either the whole source
// (RangeEnd::Last) or a number of records (RangeEnd::Count). The first/next
// events run after the move, so that a caller can position its own source.
class ReportDataSet {
public:
    enum class RangeEnd { Last, Count };

    explicit ReportDataSet(const QString &userName);
    virtual ~ReportDataSet() = default;
    ReportDataSet(const ReportDataSet &) = delete;
    ReportDataSet &operator=(const ReportDataSet &) = delete;

    void first();
    void next();
    bool eof() const;
    int recordNo() const { return recNo; } // 0-based

    virtual QStringList fieldNames() const = 0;
    // *found false when the data set has no such field.
    virtual QVariant value(const QString &field, bool *found) const = 0;

    // Called once before and once after a report run (all its passes), so
    // that a data set can open its source for the run and close it after.
    virtual void beginReport() {}
    virtual void endReport() {}
    // Why the data set cannot deliver records (empty when it can).
    virtual QString errorText() const { return QString(); }

    QString userName;
    bool enabled = true;
    RangeEnd rangeEnd = RangeEnd::Last;
    int rangeCount = 0;
    std::function<void(ReportDataSet &)> onFirst;
    std::function<void(ReportDataSet &)> onNext;

protected:
    virtual void doFirst() = 0;
    virtual void doNext() = 0;
    virtual bool doEof() const = 0;

private:
    int recNo = 0;
};
