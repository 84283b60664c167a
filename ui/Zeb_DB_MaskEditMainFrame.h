#pragma once

#include "ui/Zeb_DB_MaskEditBaseFrame.h"
#include "ui/Zeb_SearchBuffer.h"

#include <functional>

class QMenu;

// A handle that names a live data set in a command ("$" + number). Commands
// are text that anyone on the bus may send, so a data set is never addressed
// by its memory address: a handle is issued here and looked up again, and an
// unknown or gone handle gives nullptr.
QString DataSetHandle(DbDataSet *dataSet);
DbDataSet *DataSetForHandle(const QString &handle);

// The mask frame with its actions, field menu and commands: what every mask
// of a business table does. The commands answer under the handler name.
class TMaskEditMainFrame;

// The print commands of a mask (PRINT, DOPREVIEW, FR3EDIT, PRINTMENUEDIT and
// DESIGNFORM for "Design Formular"), carried out by the report module through
// the hook it installs at start-up; true when the command was handled.
using TMaskPrintHook =
    std::function<bool(TMaskEditMainFrame &frame, const QString &command, const QString &parameters)>;
void SetMaskPrintHook(TMaskPrintHook hook);

class TMaskEditMainFrame : public TMaskEditBaseFrame {
    Q_OBJECT
public:
    explicit TMaskEditMainFrame(QWidget *parent = nullptr);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

    bool FieldChanged(QWidget *control, int key, Qt::KeyboardModifiers shift) override;
    bool InsertDataSet(DbDataSet *table, const QString &args) override;
    bool SearchDataSet(DbDataSet *table, const QString &text, bool modal) override;
    bool FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift) override;

    // Lays the search entries over the data controls and enters search mode.
    virtual void EnterSearchMode(DbDataSet *table, const QString &text, bool modal);
    // Runs the search mask's statement in the grid; with `close` search mode ends.
    virtual bool ExecuteSearch(bool close);
    // The statement the search mask gives now, with its ORDER BY.
    QString SearchStatement();
    TZebSearchBuffer &SearchBuffer() { return searchBuffer_; }

    virtual void UpdateMaster(const QString &tableId);
    virtual void UpdatePostImport(DbDataSet *table, const QString &args);
    virtual void MasterChanged(DbDataSet *table, DbDataSet *master);
    virtual void GotoFirst(DbDataSet *table);
    virtual bool EditPost(DbDataSet *table, QWidget *control);
    virtual void CancelFilter();
    virtual void SetStandardFilter();
    virtual bool DetectFieldChange(QWidget *control, int key, Qt::KeyboardModifiers shift);

    QAction *Action_Add = nullptr;
    QAction *Action_Edit = nullptr;
    QAction *Action_Search = nullptr;
    QAction *Action_FieldDelete = nullptr;
    QAction *Action_Del = nullptr;
    QAction *Action_PrintForm = nullptr;
    QAction *Action_DesignForm = nullptr;
    QAction *Action_CancelFilter = nullptr;
    QAction *Action_FieldProps = nullptr;
    QAction *Action_CopyDataSet = nullptr;
    QAction *Action_SendEMail = nullptr;
    QAction *Action_FieldCopy = nullptr;
    QAction *Action_FieldPaste = nullptr;
    QAction *Action_DuplicateField = nullptr;
    QAction *Action_DelSearch = nullptr;
    QAction *Action_FieldEnterDate = nullptr;
    QAction *Action_ShowExternalInfoBase = nullptr;
    QMenu *DBFieldPopup = nullptr;

protected:
    // A right click on a data control opens DBFieldPopup for it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs a command's work; an exception shows its message and the command
    // counts as not handled.
    bool guarded(const std::function<bool()> &work);
    // The command of an action goes to the active handler.
    void sendToActive(const QString &command, const QString &parameters = QString());

private:
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint, int tag,
                        std::function<void()> work);
    void createActions();
    // Commands of modules that register their handlers later: logged, not handled.
    bool laterModule(const QString &command);
    bool locate(const QString &parameters);
    void sendKeyToFocus(int key, Qt::KeyboardModifiers modifiers);
    QWidget *searchEntryFor(QWidget *control, int number);
    void leaveSearchMode();

    TZebSearchBuffer searchBuffer_;
    QPointer<QWidget> searchOrigin_;
};
