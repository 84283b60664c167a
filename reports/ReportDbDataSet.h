#pragma once

#include "reports/ReportDataSet.h"

#include <QPointer>

class DbDataSet;

// A report data set over a cursor of the database layer (a table or a
// query). Records are read through the cursor as the report moves, so a
// report over a big table holds only the cursor's window of rows. A source
// that is closed when the report needs it is opened; after the report it is
// closed unless keepSourceOpen is set.
class ReportDbDataSet : public ReportDataSet {
public:
    explicit ReportDbDataSet(const QString &userName, DbDataSet *source = nullptr);

    void setSource(DbDataSet *source) { dataSource = source; }
    DbDataSet *source() const { return dataSource; }

    QStringList fieldNames() const override;
    QVariant value(const QString &field, bool *found) const override;
    void beginReport() override;
    void endReport() override;
    QString errorText() const override { return problem; }

    QString name; // the component's own name, beside its user name
    bool keepSourceOpen = false;

protected:
    void doFirst() override;
    void doNext() override;
    bool doEof() const override;

private:
    bool ensureOpen();

    QPointer<DbDataSet> dataSource;
    QString problem;
};
