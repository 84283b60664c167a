#pragma once

#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_BaseFrame.h"
#include "ui/Zeb_GridModel.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

class DbDatabase;
class DbQuery;
class TXDGridEditFrame;
class tDBMaskEditHelper;
class QAction;
class QMenu;
class tZeb_IniFile;

// The grid of the frame: keys and title clicks go to the frame.
class TXDGridView : public QTableView {
    Q_OBJECT
public:
    explicit TXDGridView(QWidget *parent = nullptr);
    // An in-place editor is open.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    // A title click, `addColumn` while Ctrl is held.
    void TitleClicked(int column, bool addColumn);
    // Enter on a cell.
    void EnterPressed(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The rows on screen are read before they are painted, so that scrolling
    // paints each screen once, with its values.
    void paintEvent(QPaintEvent *event) override;
};

// The list view of a table: a grid bound to the table (table mode), to a
// SELECT * copy of it addressed by the key field (copy mode) or to any other
// statement (query mode, read-only), with the row actions, title-click
// sorting, filters and column layouts saved per table. Every behaviour of a
// column comes from the table's field settings.
class TXDGridEditFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TXDGridEditFrame(QWidget *parent = nullptr);
    ~TXDGridEditFrame() override;

    using TZebBaseFrame::InitFrame;
    // Binds the frame to a table; with copyMode it shows a SELECT * copy.
    // False (message 2051) when there is no table.
    bool InitFrame(DbTable *table, bool copyMode = false);

    // The filter entry point: an SQL statement opens copy or query mode, any
    // other text filters the table, the empty text cancels the filter.
    bool SetSQLString(const QString &text);
    // Switches to a named column layout ("Default" or one of LINENAMES).
    bool SetLayout(const QString &name);
    // Writes the current columns into the current layout key.
    void SaveLayout();
    QString CurrentLayout() const { return layoutName_; }
    QStringList LayoutNames() const { return layoutNames_; }
    // Field ":" width of the shown columns, joined by ",".
    QString LayoutText() const;
    // Sets the columns up from a layout text (empty: every field).
    void SetupColumns(const QString &layout);

    // The row count, shown behind the caption of the group box or tab that
    // holds the frame and sent as RECCOUNT to the count receiver.
    qint64 RecordCount();
    void SetCountReceiver(const QString &handler) { countReceiver_ = handler; }
    QString GetFilterText() const;
    // The last filter text or statement that ran, for the filter dialog.
    const QString &LastFilter() const { return lastFilter_; }
    bool IsQueryMode() const { return mode_ == TGridMode::Query; }
    bool IsCopyOrFiltered() const;
    TGridMode Mode() const { return mode_; }
    bool Filtered() const { return filtered_; }
    // The table positioned on the row of the copy that is current; null
    // (message 2024) when the table has no such row.
    DbTable *GetBaseTable();
    DbTable *Table() const { return table_; }
    DbDataSet *DataSet() const;
    const QString &KeyField() const { return keyField_; }
    QString SortText() const { return sortText_; }
    // The grid's colour now: window, filtered, copy/query or editing.
    QColor GridColour() const;

    // Title click on a column; `addColumn` (Ctrl held) adds it to the sort of a copy.
    void TitleClick(int column, bool addColumn);
    void AddRow();
    void EditRow();
    void DeleteRows();
    // F5: reads again and returns to the row with the same key.
    void Refresh();
    void CancelFilter();
    void RestoreGrid();
    // The add/edit/delete locks and action password of the grid's table.
    void EditSecurity();
    void CustomizeGrid();
    // Gives the table the delete handler of a grid without a mask frame.
    void AttachDeleteHelper();
    // Makes a row current in the grid and in its data set.
    void GotoRow(int row);
    int CurrentRow() const;
    // Moves the data set to the grid's current row now instead of when the
    // grid rests.
    void SyncDataSet();

    TXDGridView *XDBGrid = nullptr;
    TXDGridModel *GridModel() const { return model_; }
    QMenu *PopupMenu1 = nullptr;
    QAction *CustomizeGridAction = nullptr;
    QAction *Action_RestoreGrid = nullptr;
    QAction *Action_Datasecurity = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Edit = nullptr;
    QAction *Action_Delete = nullptr;
    QAction *Action_Print = nullptr;
    QAction *Action_PrintSelect = nullptr;
    QAction *Action_PrintLabel = nullptr;
    QAction *Action_PrintReport = nullptr;
    QAction *Action_PrintDesign = nullptr;
    QAction *Filter_Action = nullptr;
    QAction *CancelFilter_Action = nullptr;
    QAction *Action_DuplicateGridField = nullptr;

    QString ClassName() const override;

private:
    void createActions();
    void readStyle();
    void readLayoutKeys();
    void determineKeyField();
    QString reviewSection() const;
    tZeb_IniFile *settings() const;
    QString tableHandler() const;
    QString tableName() const;
    // The one place a user's statement runs: a query on `database`.
    std::unique_ptr<DbQuery> runStatement(DbDatabase *database, const QString &sql);
    bool openStatement(const QString &sql);
    void enterTableMode();
    void bindModel();
    void afterModeChange();
    void renewLook();
    void updateActions();
    // The key value of a row of the grid, the current one for -1.
    QVariant keyOfRow(int row);
    // Makes the row with the key current (or the last / first one).
    void returnToKey(const QVariant &key);
    // Positions the table on the row shown in the grid; false with a message.
    bool positionTable(int row);
    bool mayEdit(int row);
    bool writeCell(int row, int field, const QVariant &value);
    bool deleteRowByKey(int row, const QVariant &key);
    void forgetUnchangedAddedRow(int leftRow);
    void currentRowChanged(int row);
    void followDataSet();
    // A post or delete of the table made elsewhere (a mask): the grid reads
    // its rows again on the next turn of the event loop.
    void tableChanged();
    // The table ordered by the field when it leads an index; otherwise the
    // previous order stays and a beep sounds.
    bool sortTable(const QString &field);
    void sortStatement(const QString &field, bool addColumn);
    void showModeError(int number, const QString &message);
    void openMemo(const QModelIndex &index);
    void saveLayoutUnlessQuery();

    QPointer<DbTable> table_;
    std::unique_ptr<DbQuery> query_;
    TXDGridModel *model_ = nullptr;
    TGridMode mode_ = TGridMode::Table;
    bool filtered_ = false;
    QString keyField_;
    QString sortText_;
    QString statement_;
    QString lastFilter_;
    QStringList clickList_;
    QString layoutName_ = QStringLiteral("Default");
    QStringList layoutNames_;
    QString countReceiver_;
    qint64 shownCount_ = -1;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    bool enableEdit_ = true;
    bool enableDelete_ = true;
    bool moveToLast_ = true;
    bool sortClickEnabled_ = true;
    bool autoEditMemo_ = true;
    bool following_ = false;
    QColor stripe_, sortColour_, editColour_;
    // The row added by Add until it is left: its key and its values then.
    QVariant addedKey_;
    QVariantList addedValues_;
    DbSubscription scrolledHook_, postedHook_, deletedHook_;
    bool reloadQueued_ = false;
    int syncRow_ = -1;
    bool syncQueued_ = false;
    std::unique_ptr<tDBMaskEditHelper> deleteHelper_;
};

// The print actions of a grid, carried out by the report module through the
// hook it installs at start-up (before the first grid is made).
enum class TGridPrintAction { PrintList, PrintMenu, DesignList };
using TGridPrintHook = std::function<void(TXDGridEditFrame &frame, TGridPrintAction action)>;
void SetGridPrintHook(TGridPrintHook hook);

// The command-bus handler of a table shown in a grid without a mask frame,
// registered under the table's name: DELETE ("NOCONFIRM" skips the question)
// deletes the table's current row; AFTERDELETE and DELETECLEANUP are hooks
// that do nothing here; CANCELFILTER cancels the grid's filter and still
// counts as not handled, so that others hear it too.
class tDBMaskEditHelper : public TAbstractHandler {
public:
    explicit tDBMaskEditHelper(TXDGridEditFrame *frame);
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override { return QStringLiteral("tDBMaskEditHelper"); }

private:
    QPointer<TXDGridEditFrame> frame_;
};
