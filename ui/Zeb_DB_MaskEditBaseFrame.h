#pragma once

#include "data/Zeb_DBRecordData.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "ui/Zeb_BaseFrame.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QPointer>
#include <QVariantList>
#include <bitset>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class TxMaskEdit;
class tZeb_IniFile;

// What the mask is doing with its record.
enum TMaskMode : int { MASK_BROWSE = 0, MASK_INSERT = 1, MASK_EDIT = 2, MASK_SEARCH = 3 };

// The data-entry mask of one table without knowing the table: it shows the
// fields of the current record in the data controls bound to the data source
// (BindControl), writes them back before every post, runs the record cycle
// with rights, locks and questions, and enables the actions by their tag.
// Business frames change its behaviour by overriding the virtual operations.
class TMaskEditBaseFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TMaskEditBaseFrame(QWidget *parent = nullptr);
    // A record still being edited is posted, so that closing never loses it.
    ~TMaskEditBaseFrame() override;

    // Pushes every modified masked edit (and every other data control) into its field.
    virtual void WriteControlsToFields();
    virtual void DataSourceStateChange(TZebDataSource &source);
    virtual void DataSourceUpdateData(TZebDataSource &source);
    virtual QWidget *GetMaskFrame();
    virtual bool FieldChanged(QWidget *control, int key, Qt::KeyboardModifiers shift);
    // The answer of CHECKACCESS: "-,0,0" when another session locks the
    // record, else empty; frames restrict add, edit, delete with "0,0,0".
    virtual QString GetAccessFlags(DbDataSet *table);
    virtual void OnBeginFilter(DbDataSet *table);
    virtual void OnBrowse(DbDataSet *table);
    virtual void OnBeginEdit(DbDataSet *table);
    virtual void OnBeginInsert(DbDataSet *table);
    virtual void BeforePostRecord(DbDataSet *table);
    virtual void AfterPostRecord(DbDataSet *table, DbDataSetState previousState);
    virtual bool TableBeforePost(DbDataSet *table);
    virtual bool TableBeforeEdit(DbDataSet *table);
    virtual void Dataset_DeleteCleanup(DbDataSet *table);
    virtual void Dataset_AfterDelete(DbDataSet *table);
    virtual void BeforePostHook(DbDataSet *table);
    virtual void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName);
    virtual void UpdateDataset(DbDataSet *table, int mode);
    // True when the key was used up.
    virtual bool FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift);
    virtual void FieldExitChanged(QWidget *control);
    virtual void CheckFieldChange(QWidget *control);
    virtual void ApplyFieldChange(QWidget *control, int key);
    virtual void SetEditColours(DbDataSet *table, bool editing);
    virtual bool ValidateBeforePost(DbDataSet *table);
    virtual bool PostDataSet(DbDataSet *table, bool ask, QWidget *control, bool cancel);
    virtual bool InsertDataSet(DbDataSet *table, const QString &args);
    virtual bool EditDataSet(DbDataSet *table);
    virtual bool SearchDataSet(DbDataSet *table, const QString &text, bool modal);
    virtual bool DeleteDataSet(DbDataSet *table, bool ask, bool confirm);
    virtual void NextDataSet(DbDataSet *table);
    virtual void PreviousDataSet(DbDataSet *table);
    virtual bool CopyDataSet(DbDataSet *table, bool ask, bool overwrite);
    virtual void ActivateFrame(const QString &handler);

    DbDataSet *DataTable() const;
    TZebDataSource *DataSource() const { return source_; }
    TXDGridEditFrame *GridFrame() const { return grid_; }
    int Mode() const { return mode_; }
    bool InSearchMode() const { return searchMode_; }
    QString ActiveHandler() const { return activeHandler_; }
    void SetActiveHandler(const QString &name) { activeHandler_ = name; }
    QString OwnerHandler() const { return ownerHandler_; }
    void SetOwnerHandler(const QString &name) { ownerHandler_ = name; }
    // The table's settings file (FIELD- sections, SETTINGS, SECURITY).
    tZeb_IniFile *TableSettings() const;
    // The data controls bound to the data source, in tab order.
    const QList<QWidget *> &DataControls() const { return controls_; }
    // Shows the current record in every data control.
    void ShowFields();
    // Moves the focus to the control of the SETTINGS key (FIRSTEDIT, ...), else the first control.
    void FocusSettingsField(const QString &key);

    // Switches set by a business frame.
    bool NoSearch = false;
    bool NoEdit = false;
    bool NoDelete = false;
    bool NoInsert = false;
    bool BulkUpdate = false;
    // Detail tables whose rows follow this table's key, by handler name.
    QStringList DetailTables;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Finds the data controls bound to the data source, applies their field
    // configuration and shows the record; again when controls were added.
    void BindDataControls();
    // The frame's actions, enabled by their tag.
    QList<QAction *> maskActions_;
    // Enables the actions by the tags of the mode and tells MAIN.
    void EnableByMode();
    // Values of the record when editing, inserting or deleting began.
    QVariantList snapshot_;
    TDBRecordData recordSnapshot_;
    bool recordChanged() const;
    void setMode(int mode) { mode_ = mode; }
    bool searchMode_ = false;
    // The search entries over the data controls; their keys go to FieldKeyDown too.
    QList<QPointer<QWidget>> searchEntries_;
    bool noConfirmDelete_ = false;
    QColor activeColour_;

private:
    void collectControls();
    void showField(QWidget *control);
    // The keys that act on the record while browsing; true when one did.
    bool browseKey(DbDataSet *table, QWidget *control, int key, Qt::KeyboardModifiers shift);

    QPointer<TZebDataSource> source_;
    QPointer<TXDGridEditFrame> grid_;
    QList<QWidget *> controls_;
    QString activeHandler_;
    QString ownerHandler_;
    int mode_ = MASK_BROWSE;
    bool showing_ = false;
    DbSubscription stateHook_, dataHook_, updateHook_, beforePostHook_, beforeEditHook_;
};

// The control shows something else than its field: a typed line or memo, a
// check box or combo box whose choice is not the field's value.
bool ControlDiffersFromField(const QWidget *control);

// The bits of the action tags a mode enables.
std::bitset<256> MaskTagBits(int mode);
