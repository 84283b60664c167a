#pragma once

#include "core/Zeb_MessageController.h"
#include "data/Zeb_BrowseTable.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TXDGridEditFrame;
class TXDGridModel;
class TXDGridView;

// The window of the table browser: the rows BrowseTable chose in a grid,
// with the search panel (index and typed text give a range of the table)
// and "&Accept" / "&Cancel". A table filter shows in the grid frame in table
// mode; the rows of a statement in a read-only grid. Registered as handler
// "BROWSER_" + table name, it receives the grid's record counts.
class TDBBrowserForm : public QDialog, public TAbstractHandler {
    Q_OBJECT
public:
    explicit TDBBrowserForm(BrowseView &view, QWidget *parent = nullptr);
    ~TDBBrowserForm() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override { return QStringLiteral("TDBBrowserForm"); }

    // Leaves the rows on the row current in the grid.
    void accept() override;

    // The text typed into "Suchfilter": a range on the first field of the
    // chosen index from the text to the text padded to the field's length.
    void Search(const QString &typed);
    // "&Reset": no range, the search field cleared.
    void ResetSearch();
    // The row count the grid shows.
    qint64 ShownRows() const;

    TXDGridEditFrame *Frame = nullptr; // table rows
    TXDGridView *QueryGrid = nullptr;  // statement rows
    QComboBox *IndexBox = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QPushButton *ResetButton = nullptr;
    QPushButton *AcceptButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *CountLabel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseIndex(const QString &name);
    void moveRow(int step);

    BrowseView &view_;
    TXDGridModel *queryModel_ = nullptr;
};

// Makes BrowseTable show its rows in a TDBBrowserForm.
void InstallBrowseWindow();
