#pragma once

#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <memory>

class DbDatabase;
class DbQuery;
class QTableView;
class TXDGridModel;

// A read-only list of a statement with bound values, read in windows through
// the grid model: the detail lists of the article mask (movements, special
// prices) and the blends of a base tea. The statements come from the
// services; the list only runs them.
class TKalvo_QueryList : public QWidget {
    Q_OBJECT
public:
    explicit TKalvo_QueryList(QWidget *parent = nullptr);
    ~TKalvo_QueryList() override;

    // Runs the statement; `fields` are the columns shown (all when empty),
    // `captions` their titles (the field names where missing). False, with
    // the error as the list's tool tip, when it cannot run.
    bool SetStatement(DbDatabase *database, const QString &sql, const QVariantList &params,
                      const QStringList &fields = {}, const QStringList &captions = {});
    void Clear();
    qint64 RowCount() const;
    // The text of a cell of the column of a field, for tests and look-ups.
    QString CellText(int row, const QString &field) const;
    QString ErrorText() const { return error_; }

    QTableView *View = nullptr;
    TXDGridModel *Model = nullptr;

private:
    std::unique_ptr<DbQuery> query_;
    QStringList shownFields_;
    QString error_;
};
