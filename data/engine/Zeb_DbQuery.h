#pragma once

#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbSqlRewriter.h"

#include <QStringList>

class QSqlRecord;

// A statement in the program's SQL dialect with bound values. A SELECT is
// opened and read in windows of rows (never the whole result at once); any
// other statement is executed. Query results are read-only.
class DbQuery : public DbDataSet {
    Q_OBJECT
public:
    explicit DbQuery(DbDatabase *database, QObject *parent = nullptr);
    ~DbQuery() override;

    void setSql(const QString &sql);
    void setSqlLines(const QStringList &lines);
    QStringList sqlLines() const { return lines_; }
    QString sql() const { return lines_.join(QLatin1Char('\n')); }
    // Values for the "?" of the statement, in order.
    void setParams(const QVariantList &params) { params_ = params; }

    // Checks the statement and turns it into the engine's SQL; open and
    // execSql prepare on their own when needed.
    bool prepare();
    void unprepare();
    bool isPrepared() const { return prepared_; }
    bool isSelect() const { return rewritten_.isSelect; }

    bool open() override;
    void close() override;
    bool refresh() override;
    // Runs a statement that returns no rows.
    bool execSql();
    int rowsAffected() const { return rowsAffected_; }

    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    qint64 recordCount() override;
    bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = true,
                bool partial = false) override;

    void setWindowSize(int rows) { windowSize_ = std::max(2, rows); }

private:
    bool fetchWindow(qint64 offset);
    bool describe(const QSqlRecord &record);

    QStringList lines_;
    QVariantList params_;
    bool prepared_ = false;
    RewrittenSql rewritten_;
    QList<QVariantList> window_;
    qint64 windowOffset_ = 0;
    int position_ = -1;
    int windowSize_ = 100;
    qint64 countCache_ = -1;
    int rowsAffected_ = 0;
    bool described_ = false;
};
