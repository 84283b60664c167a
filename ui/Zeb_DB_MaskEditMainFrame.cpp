/*
 * Builds the mask's actions and its field popup menu, sends each action to the active handler as a
 * command, and answers those commands in Execute by calling the virtual record operations of the
 * base frame. It also runs search mode: entering lays a search entry over each visible data
 * control and binds the entries to a search buffer, and running the search turns the buffer into
 * an SQL statement for the grid frame. A process-wide registry gives data sets "$n" handles, so a
 * command can name a source data set by text. A hook set by a report module takes the printing
 * commands, and Execute and every action with work run inside guarded, which turns a thrown
 * std::exception into an error message and false.
 */
#include "ui/Zeb_DB_MaskEditMainFrame.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_FieldConfigDataLink.h"
#include "data/Zeb_SearchBufferLevels.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_FieldPropertyFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <stdexcept>

namespace {

// Background colour of the search entries. searchEntryFor sets it as the Base palette colour, so
// an entry stands apart from the data control it covers.
constexpr TColor kSearchEntryColour = 0xF0CAA6; // sky blue

// Handle text maps to a data set through a QPointer, so a destroyed data set reads as null. next
// starts at 1, so the first handle given out is "$1". Nothing here removes or reuses a handle.
struct HandleRegistry {
    QHash<QString, QPointer<DbDataSet>> byHandle;
    int next = 1;
};

// A function-local static, created on first use and shared by every frame in the process.
HandleRegistry &Handles()
{
    static HandleRegistry registry;
    return registry;
}

// The word is trimmed and compared without case. Empty gives def, so IsTrueWord("", true) is true.
// Only TRUE, 1, ON and YES count as true, so "no", "2" or "Y" give false.
bool IsTrueWord(const QString &word, bool def)
{
    const QString upper = word.trimmed().toUpper();
    if (upper.isEmpty())
        return def;
    return upper == QLatin1String("TRUE") || upper == QLatin1String("1") || upper == QLatin1String("ON") ||
           upper == QLatin1String("YES");
}

// The sort words upper-cased; a quoted name keeps its case, which the server
// compares exactly.
QString UpperOutsideQuotes(const QString &text)
{
    QString result = text;
    bool quoted = false;
    // A double quote flips the quoted state and is itself kept. For example, `name, "lastName"
    // desc` becomes `NAME, "lastName" DESC`. After an unmatched quote, the rest of the text stays
    // as typed.
    for (QChar &c : result) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted)
            c = c.toUpper();
    }
    return result;
}

} // namespace

// Searches the registry linearly, so the same data set always gets back the handle it got first. A
// data set not found gets the next counter value, for example "$1" and then "$2".
QString DataSetHandle(DbDataSet *dataSet)
{
    HandleRegistry &registry = Handles();
    for (auto it = registry.byHandle.cbegin(); it != registry.byHandle.cend(); ++it) {
        if (it.value() == dataSet)
            return it.key();
    }
    const QString handle = QLatin1Char('$') + QString::number(registry.next++);
    registry.byHandle.insert(handle, dataSet);
    return handle;
}

// The handle is trimmed, so "$2 " finds "$2". An unknown handle yields null through QHash::value,
// and a destroyed data set yields null through the QPointer.
DbDataSet *DataSetForHandle(const QString &handle)
{
    DbDataSet *dataSet = Handles().byHandle.value(handle.trimmed());
    // Only a data set its database still lists is alive.
    if (!dataSet || !dataSet->database() || !dataSet->database()->dataSets().contains(dataSet))
        return nullptr;
    return dataSet;
}

namespace {

// An empty std::function until SetMaskPrintHook sets it. Whether it is empty decides two things:
// whether the print actions are visible, and whether Execute passes the printing commands to it.
TMaskPrintHook &maskPrintHook()
{
    static TMaskPrintHook hook;
    return hook;
}

} // namespace

// Replaces the hook for frames created later and for every Execute call. Print actions of frames
// built before this call keep the visibility createActions gave them.
void SetMaskPrintHook(TMaskPrintHook hook)
{
    maskPrintHook() = std::move(hook);
}

// The actions and DBFieldPopup exist from construction on, so Execute and eventFilter can use them
// at once.
TMaskEditMainFrame::TMaskEditMainFrame(QWidget *parent) : TMaskEditBaseFrame(parent)
{
    createActions();
}

// The tag goes into the dynamic property "tag", by which the base frame enables actions per mode.
// The tooltip falls back to the caption when the hint is empty, but the status tip takes the hint
// as it is. A null work leaves the action unconnected, so triggering it does nothing.
QAction *TMaskEditMainFrame::makeAction(const QString &name, const QString &caption, const QString &hint, int tag,
                                        std::function<void()> work)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    action->setProperty("tag", tag);
    if (work)
        connect(action, &QAction::triggered, this, [this, work] { guarded([&work] { return work(), true; }); });
    maskActions_ << action;
    return action;
}

// Record actions carry tags 1 to 11 and field actions tags 100 to 105; MaskTagBits of the mode
// decides which are enabled. Field actions post a key to the focused data control, so the
// control's own key handling does the work.
void TMaskEditMainFrame::createActions()
{
    Action_Add = makeAction(QStringLiteral("Action_Add"), QStringLiteral("Anlegen"), QString(), 1,
                            [this] { sendToActive(QStringLiteral("ADD")); });
    Action_Edit =
        makeAction(QStringLiteral("Action_Edit"), QStringLiteral("Ändern"), QStringLiteral("[F2] Datensatz ändern"), 2,
                   [this] { sendToActive(QStringLiteral("EDIT")); });
    Action_Search = makeAction(QStringLiteral("Action_Search"), QStringLiteral("Suchen"),
                               QStringLiteral("[F3] Datensatz suchen"), 3, [this] {
                                   // CANCELSUBFILTER goes first, so filters on the other grids are
                                   // lifted before the search starts. Delete and Copy do the same.
                                   sendToActive(QStringLiteral("CANCELSUBFILTER"));
                                   sendToActive(QStringLiteral("SEARCH"));
                               });
    Action_FieldDelete = makeAction(QStringLiteral("Action_FieldDelete"), QStringLiteral("Feld löschen [F4]"),
                                    QStringLiteral("[F4] löscht den Feldinhalt"), 100,
                                    [this] { sendKeyToFocus(Qt::Key_F4, Qt::NoModifier); });
    Action_Del = makeAction(QStringLiteral("Action_Del"), QStringLiteral("Löschen"),
                            QStringLiteral("[F4] Datensatz löschen"), 4, [this] {
                                sendToActive(QStringLiteral("CANCELSUBFILTER"));
                                sendToActive(QStringLiteral("DELETE"));
                            });
    Action_PrintForm = makeAction(QStringLiteral("Action_PrintForm"), QStringLiteral("Drucken"), QString(), 5,
                                  [this] { sendToActive(QStringLiteral("PRINT"), ActiveHandler()); });
    Action_DesignForm = makeAction(QStringLiteral("Action_DesignForm"), QStringLiteral("Design Formular"), QString(), 6,
                                   [this] { sendToActive(QStringLiteral("DESIGNFORM")); });
    Action_CancelFilter =
        makeAction(QStringLiteral("Action_CancelFilter"), QStringLiteral("Suchen aufheben"),
                   QStringLiteral("Suchfilter aufheben"), 7, [this] { sendToActive(QStringLiteral("CANCELFILTER")); });
    Action_FieldProps =
        makeAction(QStringLiteral("Action_FieldProps"), QStringLiteral("Feldeigenschaften"),
                   QStringLiteral("Feldeigenschaften und Zugriffsbeschränkungen einstellen"), 8, [this] {
                       QWidget *focused = QApplication::focusWidget();
                       // Only a focused widget inside this frame is passed to EditFieldProperties;
                       // anything else passes null.
                       EditFieldProperties(this, focused && isAncestorOf(focused) ? focused : nullptr);
                   });
    Action_CopyDataSet = makeAction(QStringLiteral("Action_CopyDataSet"), QStringLiteral("Copy"), QString(), 9, [this] {
        sendToActive(QStringLiteral("CANCELSUBFILTER"));
        // The parameter "TRUE" gives CopyDataSet ask true; the missing second word gives overwrite
        // false through IsTrueWord's default.
        sendToActive(QStringLiteral("COPYDATASET"), QStringLiteral("TRUE"));
    });
    Action_SendEMail = makeAction(QStringLiteral("Action_SendEMail"), QStringLiteral("E-Mail"), QString(), 10, nullptr);
    Action_FieldCopy = makeAction(QStringLiteral("Action_FieldCopy"), QStringLiteral("Feld kopieren [Strg+C]"),
                                  QStringLiteral("Feldinhalt in Zwischenablage kopieren"), 101,
                                  [this] { sendKeyToFocus(Qt::Key_C, Qt::ControlModifier); });
    Action_FieldPaste = makeAction(QStringLiteral("Action_FieldPaste"), QStringLiteral("Feld Einfügen [Strg+V]"),
                                   QStringLiteral("aus Zwischenablage einfügen"), 102,
                                   [this] { sendKeyToFocus(Qt::Key_V, Qt::ControlModifier); });
    Action_DuplicateField =
        makeAction(QStringLiteral("Action_DuplicateField"), QStringLiteral("Feld duplizieren [Strg+K]"),
                   QStringLiteral("Aktuellen Feldinhalt auf alle markierten Datensätze kopieren"), 103, nullptr);
    Action_DelSearch = makeAction(QStringLiteral("Action_DelSearch"), QStringLiteral("Suchmaske löschen [F11]"),
                                  QStringLiteral("[F11] Suchmaske lösch"), 104, [this] {
                                      // The level is shown right after it is cleared, so the
                                      // entries show the emptied criteria.
                                      searchBuffer_.ClearLevel(1);
                                      searchBuffer_.ShowLevel(1);
                                  });
    Action_FieldEnterDate =
        makeAction(QStringLiteral("Action_FieldEnterDate"), QStringLiteral("Feldauswahl anzeigen [F3]"),
                   QStringLiteral("zeigt mögliche Auswahl für dieses Feld, z.B. Datum, Adressen oder Listen"), 105,
                   [this] { sendKeyToFocus(Qt::Key_F3, Qt::NoModifier); });
    Action_ShowExternalInfoBase = makeAction(QStringLiteral("Action_ShowExternalInfoBase"), QStringLiteral("Anhänge"),
                                             QStringLiteral("Dateianhänge anzeigen"), 11, nullptr);
    // Printing and designing come with the report module's hook; e-mail and
    // attachments belong to modules that bring their own handlers. Until
    // then their actions stay out of sight.
    for (QAction *later : {Action_PrintForm, Action_DesignForm})
        later->setVisible(static_cast<bool>(maskPrintHook()));
    for (QAction *later : {Action_SendEMail, Action_ShowExternalInfoBase})
        later->setVisible(false);
    // The action stays hidden outside search mode; EnterSearchMode shows it and leaveSearchMode
    // hides it again.
    Action_DelSearch->setVisible(false);

    // This one menu serves the data controls, through eventFilter, and the search entries, through
    // their customContextMenuRequested signal.
    DBFieldPopup = new QMenu(this);
    DBFieldPopup->setObjectName(QStringLiteral("DBFieldPopup"));
    DBFieldPopup->addActions({Action_Add, Action_Edit, Action_Search, Action_Del, Action_DelSearch});
    DBFieldPopup->addSeparator();
    DBFieldPopup->addAction(Action_FieldProps);
    DBFieldPopup->addSeparator();
    DBFieldPopup->addActions(
        {Action_FieldCopy, Action_FieldPaste, Action_DuplicateField, Action_FieldDelete, Action_FieldEnterDate});
}

// The command goes to the handler named by ActiveHandler, which may be another frame, so an action
// can drive a different mask.
void TMaskEditMainFrame::sendToActive(const QString &command, const QString &parameters)
{
    SendCommand(ActiveHandler(), command, parameters);
}

bool TMaskEditMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (control && event->type() == QEvent::ContextMenu && DataControls().contains(control)) {
        // The field's own menu (undo, copy, ...) gives way to the mask's,
        // whose actions work on the focused field.
        control->setFocus(Qt::MouseFocusReason);
        // Focus is set before the popup opens, so sendKeyToFocus and Action_FieldProps act on the
        // field that was clicked. Returning true keeps the control's default menu from opening.
        DBFieldPopup->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return TMaskEditBaseFrame::eventFilter(watched, event);
}

// Only a focused data control gets the key; a focused search entry or any other widget gets
// nothing. Only a key press is sent, with no release.
void TMaskEditMainFrame::sendKeyToFocus(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !DataControls().contains(focused))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focused, &press);
}

// Only std::exception is caught; the message is shown with code 0 and the result is false. Any
// other thrown type passes through.
bool TMaskEditMainFrame::guarded(const std::function<bool()> &work)
{
    try {
        return work();
    } catch (const std::exception &error) {
        ShowError(0, QString::fromUtf8(error.what()), this);
        return false;
    }
}

QString TMaskEditMainFrame::Help(int) const
{
    // Entries are joined by '|' into one string, and the number argument is ignored.
    return QStringList{
        QStringLiteral("Search         SearchDataSet(Dataset,Parameter,false);"),
        QStringLiteral("SearchModal    SearchDataSet(Dataset,Parameter,true)"),
        QStringLiteral("DELETECLEANUP  Dataset_DeleteCleanup(DataSet)"),
        QStringLiteral("DELETE         DeleteDataSet(DataSet,true,CompUCStringL(Parameter,NOCONFIRM)<>0)"),
        QStringLiteral("AFTERDELETE    Dataset_AfterDelete(DataSet)"),
        QStringLiteral("NEXT           NextDataSet(Dataset)"),
        QStringLiteral("PREV           PreviousDataSet(Dataset)"),
        QStringLiteral("BULKUPDATEDATASET <TableName> <Mode> <[EDIT,INSERT,IMPORT,MASTER,ATTACHMENT]>"),
    }
        .join(QLatin1Char('|'));
}

bool TMaskEditMainFrame::laterModule(const QString &command)
{
    // Traces a warning and returns false, so the sender sees the command as unhandled.
    TraceFrame(QStringLiteral("%1: no handler of its module yet").arg(command), TRACE_WARNING);
    return false;
}

// Upper-casing the command makes the words case-blind, while the parameters stay as given. Words
// not matched here fall through to the base frame's Execute. Only LOCATEDATASET and CHECKACCESS
// set result.
bool TMaskEditMainFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    TraceFrame(QStringLiteral("ExecCommand %1 %2").arg(command, parameters), TRACE_CMD);
    DbDataSet *table = DataTable();
    const QString word = command.toUpper();
    return guarded([&]() -> bool {
        if (word == QLatin1String("ADD")) {
            // ADD, EDIT, EDITPOST and COPYDATASET first make this frame the active handler, so
            // later action commands reach it.
            SetActiveHandler(HandlerName());
            return InsertDataSet(table, parameters), true;
        }
        if (word == QLatin1String("EDIT")) {
            SetActiveHandler(HandlerName());
            return EditDataSet(table), true;
        }
        if (word == QLatin1String("EDITPOST")) {
            SetActiveHandler(HandlerName());
            return EditPost(table, nullptr), true;
        }
        if (word == QLatin1String("SEARCH") || word == QLatin1String("SEARCHMODAL"))
            return SearchDataSet(table, parameters, word == QLatin1String("SEARCHMODAL")), true;
        if (word == QLatin1String("DELETECLEANUP"))
            return Dataset_DeleteCleanup(table), true;
        if (word == QLatin1String("DELETE")) {
            // The parameter NOCONFIRM, trimmed and in any case, turns confirmation off; ask is
            // always true.
            const bool noConfirm = parameters.trimmed().compare(QLatin1String("NOCONFIRM"), Qt::CaseInsensitive) == 0;
            return DeleteDataSet(table, true, !noConfirm), true;
        }
        if (word == QLatin1String("AFTERDELETE"))
            return Dataset_AfterDelete(table), true;
        if (word == QLatin1String("NEXT"))
            return NextDataSet(table), true;
        if (word == QLatin1String("PREV"))
            return PreviousDataSet(table), true;
        if (word == QLatin1String("BULKUPDATE")) {
            // An empty parameter sets BulkUpdate to true; "0" or "OFF" sets it to false.
            BulkUpdate = IsTrueWord(parameters, true);
            return false;
        }
        if (word == QLatin1String("ACTIVEHANDLER")) {
            // An empty parameter makes this frame the active handler.
            SetActiveHandler(parameters.trimmed().isEmpty() ? HandlerName() : parameters.trimmed());
            return true;
        }
        if (word == QLatin1String("CANCELFILTER")) {
            CancelFilter();
            return false;
        }
        if (word == QLatin1String("CANCELSUBFILTER")) {
            // findChildren searches at any depth, so every nested grid frame except the main grid
            // has its filter cancelled.
            for (TXDGridEditFrame *grid : findChildren<TXDGridEditFrame *>()) {
                if (grid != GridFrame() && grid->Filtered())
                    grid->CancelFilter();
            }
            return true;
        }
        if (word == QLatin1String("COPYDATASET")) {
            SetActiveHandler(HandlerName());
            // Words split at spaces or commas with empties dropped. "TRUE,FALSE" gives ask true
            // and overwrite false, and an empty parameter gives the same through the defaults.
            const QStringList words = parameters.split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts);
            return CopyDataSet(table, IsTrueWord(words.value(0), true), IsTrueWord(words.value(1), false)), true;
        }
        if (word == QLatin1String("GRIDSELECT")) {
            if (!GridFrame())
                return false;
            const QString what = parameters.trimmed();
            // "ALL", an empty parameter or a true word selects every row; anything else, such as
            // "NONE" or "0", clears the selection.
            if (what.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0 || IsTrueWord(what, true))
                GridFrame()->XDBGrid->selectAll();
            else
                GridFrame()->XDBGrid->clearSelection();
            return true;
        }
        if (word == QLatin1String("REFRESHGRID") || word == QLatin1String("GRIDREFRESH")) {
            if (GridFrame())
                GridFrame()->Refresh();
            return true;
        }
        if (word == QLatin1String("SETFILTER"))
            return GridFrame() && GridFrame()->SetSQLString(parameters);
        if (word == QLatin1String("LOCATEDATASET")) {
            // result carries TRUE or FALSE, while the command itself always counts as handled.
            result = locate(parameters) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        }
        if (word == QLatin1String("SETSTANDARDFILTER"))
            return SetStandardFilter(), true;
        if (word == QLatin1String("UPDATEMASTER"))
            return UpdateMaster(parameters), true;
        if (word == QLatin1String("UPDATEDATASET")) {
            // A recomputation writes into the record: the same rights and
            // lock as editing it.
            if (!table || !CheckAccess(table, TableSettings(), ACCESS_EDIT))
                return false;
            // Takes the word ExtractWord yields at position 2 with a space delimiter. INSERT gives
            // 2 and EDIT gives 3; anything else, a missing word included, gives 1.
            const QString mode = ExtractWord(2, parameters, QStringLiteral(" ")).toUpper();
            const int number = mode == QLatin1String("INSERT") ? 2 : mode == QLatin1String("EDIT") ? 3 : 1;
            return UpdateDataset(table, number), true;
        }
        if (word == QLatin1String("UPDATEPOSTIMPORT"))
            return UpdatePostImport(table, parameters), true;
        if (word == QLatin1String("CHECKACCESS")) {
            result = GetAccessFlags(table);
            return true;
        }
        if (word == QLatin1String("SETINDEX")) {
            auto *dbTable = qobject_cast<DbTable *>(table);
            // Only a DbTable has an index to set; any other data set returns false.
            return dbTable && dbTable->setIndexName(parameters.trimmed());
        }
        static const QStringList printing{QStringLiteral("PRINT"), QStringLiteral("PRINTMENUEDIT"),
                                          QStringLiteral("FR3EDIT"), QStringLiteral("DOPREVIEW"),
                                          QStringLiteral("DESIGNFORM")};
        // The printing words reach the hook only when one is set. Without a hook, DESIGNFORM,
        // which is not in the list below, falls through to the base frame's Execute.
        if (printing.contains(word) && maskPrintHook())
            return maskPrintHook()(*this, word, parameters);
        static const QStringList later{QStringLiteral("PRINT"),          QStringLiteral("PRINTMENUEDIT"),
                                       QStringLiteral("PRINTLABELEDIT"), QStringLiteral("REPORTEDIT"),
                                       QStringLiteral("FR3EDIT"),        QStringLiteral("DOPREVIEW"),
                                       QStringLiteral("SENDEMAIL"),      QStringLiteral("SHOWEXTERNALINFO")};
        // REPORTEDIT, PRINTLABELEDIT, SENDEMAIL and SHOWEXTERNALINFO always end here, as do the
        // printing words when no hook is set.
        if (later.contains(word))
            return laterModule(word);
        return TMaskEditBaseFrame::Execute(command, parameters, result);
    });
}

bool TMaskEditMainFrame::locate(const QString &parameters)
{
    DbDataSet *table = DataTable();
    if (!table)
        return false;
    QString text = parameters.trimmed();
    // The text splits at the first '=', or else at the first space. "NAME = Smith" gives field
    // "NAME" and value "Smith", and "NAME Smith" gives the same. A split at position 0, as in
    // "=Smith", or no split at all, returns false.
    int split = text.indexOf(QLatin1Char('='));
    if (split < 0)
        split = text.indexOf(QLatin1Char(' '));
    if (split <= 0)
        return false;
    return LocateDataSet(table, text.left(split).trimmed(), {text.mid(split + 1).trimmed()});
}

bool TMaskEditMainFrame::InsertDataSet(DbDataSet *table, const QString &args)
{
    // Captures the handle, the link spec and an optional third part. "XDATALINK=($3, ADDRESS,
    // NEW)" gives handle "$3" and linkSpec "ADDRESS,NEW", while "XDATALINK=($3,ADDRESS)" gives
    // linkSpec "ADDRESS".
    static const QRegularExpression link(
        QStringLiteral("^\\s*XDATALINK\\s*=\\s*\\(\\s*([^,\\s]+)\\s*,\\s*([^,]+?)\\s*(?:,\\s*([^)]*?)\\s*)?\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    DbDataSet *source = nullptr;
    QString linkSpec;
    if (!args.trimmed().isEmpty()) {
        const QRegularExpressionMatch match = link.match(args);
        source = match.hasMatch() ? DataSetForHandle(match.captured(1)) : nullptr;
        // Non-empty arguments that do not match, or that name no live data set, refuse the insert
        // before any record is started.
        if (!source) {
            TraceFrame(QStringLiteral("ADD refused: no live data set for <%1>").arg(args), TRACE_WARNING);
            return false;
        }
        linkSpec = match.captured(2) + (match.captured(3).isEmpty() ? QString() : QLatin1Char(',') + match.captured(3));
    }
    // The base insert gets the full argument text.
    if (!TMaskEditBaseFrame::InsertDataSet(table, args))
        return false;
    // With an empty source the new record stays as the base insert left it. Otherwise the link
    // fills it, UpdateDataset runs with 2, the number Execute uses for INSERT, and then with 8,
    // and the record is shown again.
    if (source && !source->isEmpty()) {
        RunDataLink(source, table, linkSpec, false);
        UpdateDataset(table, 2);
        UpdateDataset(table, 8);
        ShowFields();
        FocusSettingsField(QStringLiteral("FIRSTINSERT"));
    }
    return true;
}

bool TMaskEditMainFrame::FieldChanged(QWidget *control, int key, Qt::KeyboardModifiers shift)
{
    return DetectFieldChange(control, key, shift);
}

// The key and modifiers are ignored here; the result is only whether the control shows something
// other than its field.
bool TMaskEditMainFrame::DetectFieldChange(QWidget *control, int, Qt::KeyboardModifiers)
{
    return ControlDiffersFromField(control);
}

void TMaskEditMainFrame::UpdateMaster(const QString &)
{
    DbDataSet *table = DataTable();
    if (noConfirmDelete_ || !table)
        return;
    // Remembers the row number, not the record. If rows shift during MasterChanged, a different
    // record can end up current. With noConfirmDelete_ set, nothing happens at all.
    const std::optional<qint64> row = table->currentRowNumber();
    MasterChanged(table, nullptr);
    if (row)
        table->moveToRowNumber(*row);
}

void TMaskEditMainFrame::UpdatePostImport(DbDataSet *table, const QString &)
{
    TraceFrame(QStringLiteral("UpdatePostImport:") + (table ? GetDataTableName(table) : QString()), TRACE_INFO);
}

// The detail data set is ignored; the table goes to its first row unless noConfirmDelete_ is set.
void TMaskEditMainFrame::MasterChanged(DbDataSet *table, DbDataSet *)
{
    if (!noConfirmDelete_)
        GotoFirst(table);
}

void TMaskEditMainFrame::GotoFirst(DbDataSet *table)
{
    if (table)
        table->first();
}

// Posts only while editing and only after ValidateBeforePost agrees. The control's exit handling
// runs before the post, so its value is settled first. The post neither asks nor cancels.
bool TMaskEditMainFrame::EditPost(DbDataSet *table, QWidget *control)
{
    if (!table || !table->isEditing() || !ValidateBeforePost(table))
        return false;
    if (control)
        FieldExitChanged(control);
    return PostDataSet(table, false, control, false);
}

void TMaskEditMainFrame::CancelFilter()
{
    // Search mode is left before the grid filter is lifted. The mode goes back to browse unless a
    // record is being edited.
    if (searchMode_)
        leaveSearchMode();
    if (GridFrame() && GridFrame()->IsCopyOrFiltered())
        GridFrame()->CancelFilter();
    if (!DataTable() || !DataTable()->isEditing())
        setMode(MASK_BROWSE);
}

void TMaskEditMainFrame::SetStandardFilter()
{
    TXDGridEditFrame *grid = GridFrame();
    // Acts only when the grid is neither a copy nor filtered. It then selects every row of the
    // table, quoted by QuoteSqlIdentifier.
    if (!grid || grid->IsCopyOrFiltered() || !DataTable())
        return;
    grid->SetSQLString(QStringLiteral("SELECT * FROM ") + QuoteSqlIdentifier(GetDataTableName(DataTable())));
}

bool TMaskEditMainFrame::SearchDataSet(DbDataSet *table, const QString &text, bool modal)
{
    if (NoSearch) {
        // Warning 2020 carries the table name.
        ShowWarning(2020, table ? GetDataTableName(table) : QString(), this);
        return false;
    }
    // A second SEARCH while in search mode runs the search and closes the mode; the first call
    // only opens it.
    if (searchMode_)
        return ExecuteSearch(true);
    EnterSearchMode(table, text, modal);
    return true;
}

// The entry name comes from the field and the control's position number. An entry with that name
// under the same parent is reused and moved over the control again. A differently typed widget
// with that name is traced, and that control gets no entry.
QWidget *TMaskEditMainFrame::searchEntryFor(QWidget *control, int number)
{
    const QString field = GetControlFieldName(control);
    const QString name = SearchEntryName(field, number);
    QWidget *parent = control->parentWidget();
    QWidget *existing = parent->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    if (existing && !qobject_cast<TxMaskEdit *>(existing)) {
        TraceFrame(QStringLiteral("Falscher Feldtyp;%1 %2")
                       .arg(QString::fromLatin1(existing->metaObject()->className()), field),
                   TRACE_WARNING);
        return nullptr;
    }
    auto *entry = static_cast<TxMaskEdit *>(existing);
    if (!entry) {
        entry = new TxMaskEdit(parent);
        entry->setObjectName(name);
        // The maximum length follows the bound field's size only when that size is positive.
        if (const DbField *bound = GetControlField(control); bound && bound->size() > 0)
            entry->setMaxLength(bound->size());
        QPalette colours = entry->palette();
        colours.setColor(QPalette::Base, ToQColor(kSearchEntryColour, colours));
        entry->setPalette(colours);
        entry->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(entry, &QWidget::customContextMenuRequested, this,
                [this, entry](const QPoint &at) { DBFieldPopup->popup(entry->mapToGlobal(at)); });
        // A masked control passes on its first and last field flags and its default list, so the
        // entry behaves like it at the ends of the tab order.
        if (auto *masked = qobject_cast<TxMaskEdit *>(control)) {
            entry->xIsFirstField = masked->xIsFirstField;
            entry->xIsLastField = masked->xIsLastField;
            entry->SetDefaultList(masked->DefaultList());
        }
        // The event filter routes the entry's keys into FieldKeyDown, so F2, Enter, Escape and F11
        // work from the entries.
        entry->installEventFilter(this);
        searchEntries_ << entry;
    }
    entry->setGeometry(control->geometry());
    return entry;
}

void TMaskEditMainFrame::EnterSearchMode(DbDataSet *table, const QString &text, bool)
{
    if (!table)
        return;
    // A record being edited is posted first; if the post fails, search mode is not entered.
    if (table->isEditing() && !PostDataSet(table, false, nullptr, false))
        return;
    searchOrigin_ = QApplication::focusWidget();
    Action_DelSearch->setVisible(true);
    searchMode_ = true;
    setMode(MASK_SEARCH);
    EnableByMode();
    QList<QWidget *> entries;
    QList<QWidget *> shown;
    int number = 0;
    for (QWidget *control : DataControls()) {
        // number counts every data control, memos and hidden ones too, so an entry's name stays
        // tied to the control's place in tab order.
        ++number;
        // Memo controls are hidden during the search and get no entry.
        if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)) {
            control->setVisible(false);
            continue;
        }
        if (!control->isVisible())
            continue;
        if (QWidget *entry = searchEntryFor(control, number)) {
            entries << entry;
            shown << control;
            entry->show();
            entry->raise();
        }
    }
    // Binding starts the criteria afresh; they are kept from one search to the next.
    if (!searchBuffer_.dataSet())
        searchBuffer_.Bind(entries, shown);
    // The clearSearchMask setting clears level 1 on every entry into search mode. The text is
    // parsed afterwards, so its criteria survive the clearing.
    if (Settings().clearSearchMask)
        searchBuffer_.ClearLevel(1);
    if (!text.trimmed().isEmpty())
        searchBuffer_.ParseSimpleFilter(text);
    searchBuffer_.ShowLevel(1);
    TraceFrame(QStringLiteral("Dataset:<%1> Begin Search").arg(GetDataTableName(table)), TRACE_INFO);
    // Focus goes to the first entry unless SETTINGS/FIRSTSEARCH names a field. The loop keeps the
    // last entry whose field matches it.
    QWidget *first = entries.value(0);
    if (tZeb_IniFile *settings = TableSettings()) {
        const QString wanted =
            settings->ReadString(QStringLiteral("SETTINGS"), QStringLiteral("FIRSTSEARCH"), QString());
        for (QWidget *entry : std::as_const(entries)) {
            if (!wanted.isEmpty() && SearchEntryField(entry->objectName()) == SearchFieldKey(wanted))
                first = entry;
        }
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

QString TMaskEditMainFrame::SearchStatement()
{
    DbDataSet *table = DataTable();
    if (!table)
        return QString();
    // The typed criteria are read into level 1 before the statement is built from them.
    searchBuffer_.ReadEntries(1);
    tZeb_IniFile *settings = TableSettings();
    const QString fullTextWord =
        settings ? settings->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("VollTextSuche"), QString())
                       .trimmed()
                       .toUpper()
                 : QString();
    // The table's VollTextSuche setting forces full-text search with "1" or "ON" and turns it off
    // with "0" or "OFF". Any other value, empty or "YES" included, falls back to the global
    // setting.
    const bool fullText =
        fullTextWord == QLatin1String("1") || fullTextWord == QLatin1String("ON") ||
        (fullTextWord != QLatin1String("0") && fullTextWord != QLatin1String("OFF") && Settings().vollTextSuche);
    QString sql;
    // A build failure shows the buffer's error and returns empty, which callers take as no search.
    if (!searchBuffer_.BuildStatement(true, fullText, &sql, false)) {
        ShowError(0, searchBuffer_.lastError(), this);
        return QString();
    }
    // An ORDER BY is added only when the statement has none. It comes from the table's SortOrder
    // setting, or else from a DbTable's primary index fields, each quoted and joined by commas.
    // With neither, no ORDER BY is added.
    if (!sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive)) {
        QString order =
            settings ? UpperOutsideQuotes(
                           settings->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("SortOrder"), QString())
                               .trimmed())
                     : QString();
        if (order.isEmpty()) {
            if (auto *dbTable = qobject_cast<DbTable *>(table)) {
                QStringList quoted;
                const DbIndexDef *index = dbTable->tableDef().primaryIndex();
                for (const QString &name : index ? index->fields : QStringList())
                    quoted << QuoteSqlIdentifier(name);
                order = quoted.join(QLatin1Char(','));
            }
        }
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order;
    }
    return sql;
}

bool TMaskEditMainFrame::ExecuteSearch(bool close)
{
    const QString sql = SearchStatement();
    // An empty statement returns false and leaves search mode open, so the criteria can be
    // corrected.
    if (sql.isEmpty())
        return false;
    const bool ran = GridFrame() && GridFrame()->SetSQLString(sql);
    // With close set, search mode ends even when SetSQLString fails.
    if (close)
        leaveSearchMode();
    return ran;
}

// Every data control is made visible again, memos included, and the mode returns to browse. Focus
// goes back to the control that had it before the search if that is still a data control, else to
// the FIRSTEDIT setting's field.
void TMaskEditMainFrame::leaveSearchMode()
{
    searchMode_ = false;
    Action_DelSearch->setVisible(false);
    for (const QPointer<QWidget> &entry : std::as_const(searchEntries_)) {
        if (entry)
            entry->hide();
    }
    for (QWidget *control : DataControls())
        control->setVisible(true);
    setMode(MASK_BROWSE);
    EnableByMode();
    QWidget *back = searchOrigin_ && DataControls().contains(searchOrigin_) ? searchOrigin_.data() : nullptr;
    if (back)
        back->setFocus(Qt::OtherFocusReason);
    else
        FocusSettingsField(QStringLiteral("FIRSTEDIT"));
}

bool TMaskEditMainFrame::FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift)
{
    // In search mode the base frame's keys are not used. F2, Return and Enter run the search and
    // close, Escape leaves search mode and lifts the grid filter, and F11 clears the criteria.
    // Other keys return false, so the entry handles them itself.
    if (searchMode_) {
        if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter)
            return ExecuteSearch(true), true;
        if (key == Qt::Key_Escape)
            return CancelFilter(), true;
        if (key == Qt::Key_F11) {
            Action_DelSearch->trigger();
            return true;
        }
        return false;
    }
    return TMaskEditBaseFrame::FieldKeyDown(control, key, shift);
}
