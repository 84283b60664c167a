/*
 * A base frame for record masks. It binds the data-aware child widgets belonging to one data
 * source's data set, shows the current record in them, writes edits back, and runs browse, edit,
 * insert and search modes through keyboard shortcuts. InitMaskFrame wires everything: it
 * subscribes to the source's state, data and update events and to the table's before-post and
 * before-edit events, then collects the controls and enables actions. State changes re-show the
 * fields and recompute mode_, which EnableByMode turns into the enabled action tags. An event
 * filter on each bound control routes keys to FieldKeyDown and recolours the control on focus.
 * Many hooks here have empty or always-true bodies.
 */
#include "ui/Zeb_DB_MaskEditBaseFrame.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_FieldConfigControls.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Used as the active-field colour when there are no table settings, and passed to ColourFromText
// as its default.
constexpr TColor kDefaultActiveColour = 0xFFFF; // yellow

bool IsMemo(const QWidget *control)
{
    // Both text-edit classes count as memos; Return and F4 behave differently for them.
    return qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control);
}

bool IsDataControl(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QCheckBox *>(control) ||
           qobject_cast<const QComboBox *>(control) || IsMemo(control);
}

// The list entry of a combo box that stands for `value`: the entry itself or
// one that starts with value and "~" or "=" (value, separator, description).
int ComboIndexOf(const QComboBox *combo, const QString &value)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // The first entry wins. For value "A", the entries "AB~x" and "A~Alpha" give index 1,
        // because "AB~x" does not start with "A~".
        if (item == value || item.startsWith(value + QLatin1Char('~')) || item.startsWith(value + QLatin1Char('=')))
            return i;
    }
    return -1;
}

QString TableNameOf(const DbDataSet *table)
{
    return table ? GetDataTableName(table) : QString();
}

} // namespace

// Only controls that report a difference are written by WriteControlsToFields, so controls the
// user left alone do not overwrite field values. Line edits and memos go by their modified flags,
// which showField resets. Check boxes compare against the field's boolean. Combo boxes compare the
// current index with the entry matching the field text, or compare the texts when there is no such
// entry.
bool ControlDiffersFromField(const QWidget *control)
{
    const DbField *field = GetControlField(control);
    if (!field)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(control))
        return line->isModified();
    if (const auto *box = qobject_cast<const QCheckBox *>(control))
        return box->isChecked() != field->asBoolean();
    if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        const int index = ComboIndexOf(combo, field->asString());
        return index >= 0 ? combo->currentIndex() != index : combo->currentText() != field->asString();
    }
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->document()->isModified();
    if (const auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->document()->isModified();
    return false;
}

// Browse enables tags 1..99. Insert and edit enable tag 2 and tags 100..120, and search enables
// tag 3 and tags 100..120. Any other mode sets no bits, so EnableActions disables every action.
// For example, in edit mode an action tagged 50 is disabled and one tagged 105 is enabled.
std::bitset<256> MaskTagBits(int mode)
{
    std::bitset<256> bits;
    auto range = [&bits](int from, int to) {
        for (int tag = from; tag <= to; ++tag)
            bits.set(size_t(tag));
    };
    switch (mode) {
    case MASK_BROWSE:
        range(1, 99);
        break;
    case MASK_INSERT:
    case MASK_EDIT:
        bits.set(2);
        range(100, 120);
        break;
    case MASK_SEARCH:
        bits.set(3);
        range(100, 120);
        break;
    default:
        break;
    }
    return bits;
}

TMaskEditBaseFrame::TMaskEditBaseFrame(QWidget *parent) : TZebBaseFrame(parent)
{
}

TMaskEditBaseFrame::~TMaskEditBaseFrame()
{
    // An edit still open when the frame is destroyed is posted without asking. PostDataSet cancels
    // it instead if nothing changed.
    DbDataSet *table = DataTable();
    if (table && table->isEditing())
        PostDataSet(table, false, nullptr, false);
}

DbDataSet *TMaskEditBaseFrame::DataTable() const
{
    return source_ ? source_->DataSet() : nullptr;
}

tZeb_IniFile *TMaskEditBaseFrame::TableSettings() const
{
    // Null when there is no data set or no settings for it. The main file of the settings is what
    // the style and key lookups read.
    tIniVarFile *settings = DataTable() ? GetTableSettings(DataTable()) : nullptr;
    return settings ? settings->MainFile() : nullptr;
}

void TMaskEditBaseFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName)
{
    source_ = source;
    grid_ = grid;
    DbDataSet *table = DataTable();
    // Without an explicit handler name, one is derived from the table name. ownerHandler_ is only
    // filled when empty, so an owner set earlier is kept.
    const QString name = handlerName.isEmpty() ? HandlerNameFor(TableNameOf(table)) : handlerName;
    SetHandlerNames(name);
    InitFrame();
    activeHandler_ = HandlerName();
    if (ownerHandler_.isEmpty())
        ownerHandler_ = HandlerName();
    // Without a source or table, the frame stops here: no subscriptions, no bound controls, and no
    // action enabling.
    if (!source || !table)
        return;
    // The grid is initialised only when it has no table yet. The cast yields null when the data
    // set is not a DbTable.
    if (grid && !grid->Table())
        grid->InitFrame(qobject_cast<DbTable *>(table));
    stateHook_ = source->OnStateChange.subscribe([this](TZebDataSource &s) { DataSourceStateChange(s); });
    // Every data change re-shows all bound controls from the record.
    dataHook_ = source->OnDataChange.subscribe([this](TZebDataSource &) { ShowFields(); });
    updateHook_ = source->OnUpdateData.subscribe([this](TZebDataSource &s) { DataSourceUpdateData(s); });
    beforePostHook_ = table->events.beforePost.subscribe([this](DbDataSet &t) { return TableBeforePost(&t); });
    beforeEditHook_ = table->events.beforeEdit.subscribe([this](DbDataSet &t) { return TableBeforeEdit(&t); });
    tZeb_IniFile *settings = TableSettings();
    // The active colour comes from FIELDSTYLE/ACTIVECOLOR in the table settings and falls back to
    // yellow.
    activeColour_ = ToQColor(settings ? ColourFromText(settings->ReadString(QStringLiteral("FIELDSTYLE"),
                                                                            QStringLiteral("ACTIVECOLOR"), QString()),
                                                       kDefaultActiveColour)
                                      : kDefaultActiveColour,
                             palette());
    // Controls are bound before EnableByMode, so the frame shows the record before its actions are
    // set.
    BindDataControls();
    EnableByMode();
}

void TMaskEditBaseFrame::BindDataControls()
{
    collectControls();
    // Field styles are applied only when table settings exist. The fields are shown either way.
    if (tZeb_IniFile *settings = TableSettings()) {
        const MaskDefaults defaults = ReadMaskDefaults(font());
        for (QWidget *control : std::as_const(controls_))
            ApplyFieldStyle(control, settings, defaults);
    }
    ShowFields();
}

void TMaskEditBaseFrame::collectControls()
{
    controls_.clear();
    DbDataSet *table = DataTable();
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Only supported widget kinds bound to this frame's own data set, with a field that
        // resolves, are collected.
        if (!IsDataControl(child) || GetControlDataSet(child) != table || !GetControlField(child))
            continue;
        controls_ << child;
        // Removing before installing keeps a single registration when collectControls runs again.
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

void TMaskEditBaseFrame::ShowFields()
{
    // A nested call while the controls are being filled returns at once instead of refilling them.
    if (showing_)
        return;
    showing_ = true;
    for (QWidget *control : std::as_const(controls_))
        showField(control);
    showing_ = false;
}

void TMaskEditBaseFrame::showField(QWidget *control)
{
    DbDataSet *table = DataTable();
    // A record is shown when the table is open and either has rows or is editing, so an insert
    // into an empty table still shows the new record. Otherwise every control is blanked.
    const bool hasRecord = table && table->isOpen() && (!table->isEmpty() || table->isEditing());
    DbField *field = hasRecord ? GetControlField(control) : nullptr;
    const QVariant value = field ? field->value() : QVariant();
    const QString text = field ? field->asString() : QString();
    // Blocking signals keeps this programmatic update from firing the controls' change signals.
    const QSignalBlocker blocker(control);
    if (auto *masked = qobject_cast<TxMaskEdit *>(control)) {
        masked->SetValue(value);
        masked->setModified(false);
        // A text longer than its field shows its beginning, not its end.
        masked->setCursorPosition(0);
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setText(text);
        line->setModified(false);
        line->setCursorPosition(0);
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->setChecked(field && field->asBoolean());
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const int index = ComboIndexOf(combo, text);
        // A non-editable combo with no matching entry gets index -1, which shows blank. An
        // editable one shows the raw field text instead.
        if (index >= 0 || !combo->isEditable())
            combo->setCurrentIndex(index);
        else
            combo->setEditText(text);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setPlainText(text);
        memo->document()->setModified(false);
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->setPlainText(text);
        rich->document()->setModified(false);
    }
}

void TMaskEditBaseFrame::FocusSettingsField(const QString &key)
{
    tZeb_IniFile *settings = TableSettings();
    // SETTINGS/key names a control by object name or field name. Without a match, the first
    // enabled control in collection order gets the focus.
    const QString name =
        settings ? settings->ReadString(QStringLiteral("SETTINGS"), key, QString()).trimmed() : QString();
    QWidget *target = nullptr;
    for (QWidget *control : std::as_const(controls_)) {
        if (!control->isEnabled())
            continue;
        if (!target)
            target = control;
        if (!name.isEmpty() && (control->objectName().compare(name, Qt::CaseInsensitive) == 0 ||
                                GetControlFieldName(control).compare(name, Qt::CaseInsensitive) == 0)) {
            target = control;
            break;
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

bool TMaskEditBaseFrame::recordChanged() const
{
    const DbDataSet *table = DataTable();
    // Compares the current values with the snapshot taken when editing or inserting began.
    return table && table->values() != snapshot_;
}

void TMaskEditBaseFrame::WriteControlsToFields()
{
    DbDataSet *table = DataTable();
    if (!table || !table->isEditing())
        return;
    for (QWidget *control : std::as_const(controls_)) {
        if (ControlDiffersFromField(control))
            WriteControlToField(control);
    }
}

void TMaskEditBaseFrame::DataSourceStateChange(TZebDataSource &source)
{
    DbDataSet *table = source.DataSet();
    if (!table)
        return;
    // Inactive leaves mode_ unchanged below, because none of the mode branches matches it.
    switch (table->state()) {
    case DbDataSetState::Browse:
        OnBrowse(table);
        break;
    case DbDataSetState::Edit:
        OnBeginEdit(table);
        break;
    case DbDataSetState::Insert:
        OnBeginInsert(table);
        break;
    case DbDataSetState::Inactive:
        break;
    }
    ShowFields();
    // In search mode the fields are still re-shown, but the edit colours, mode_ and action
    // enabling are left as they are.
    if (searchMode_)
        return;
    SetEditColours(table, table->isEditing());
    if (table->state() == DbDataSetState::Browse)
        mode_ = MASK_BROWSE;
    else if (table->state() == DbDataSetState::Edit)
        mode_ = MASK_EDIT;
    else if (table->state() == DbDataSetState::Insert)
        mode_ = MASK_INSERT;
    EnableByMode();
}

void TMaskEditBaseFrame::DataSourceUpdateData(TZebDataSource &source)
{
    DbDataSet *table = source.DataSet();
    if (!table)
        return;
    WriteControlsToFields();
    // Edit gives 6 with BulkUpdate and 3 otherwise, Insert gives 2, and any other state gives 1.
    // ApplyFieldChange also passes 1.
    const int mode = table->state() == DbDataSetState::Edit     ? (BulkUpdate ? 6 : 3)
                     : table->state() == DbDataSetState::Insert ? 2
                                                                : 1;
    UpdateDataset(table, mode);
}

QWidget *TMaskEditBaseFrame::GetMaskFrame()
{
    return this;
}

bool TMaskEditBaseFrame::FieldChanged(QWidget *, int, Qt::KeyboardModifiers)
{
    return false;
}

QString TMaskEditBaseFrame::GetAccessFlags(DbDataSet *table)
{
    // A locked record yields "-,0,0"; an unlocked one or a null table yields an empty string.
    return table && RecordLocked(table, false) ? QStringLiteral("-,0,0") : QString();
}

void TMaskEditBaseFrame::OnBeginFilter(DbDataSet *table)
{
    TraceFrame(QStringLiteral("Dataset:<%1> Begin Filter").arg(TableNameOf(table)), TRACE_INFO);
}

void TMaskEditBaseFrame::OnBrowse(DbDataSet *)
{
}

void TMaskEditBaseFrame::OnBeginEdit(DbDataSet *table)
{
    // The snapshot is what recordChanged compares against, so it must be taken when editing
    // begins.
    snapshot_ = table->values();
    recordSnapshot_.Store(table, QStringLiteral("*"));
    TraceFrame(QStringLiteral("Dataset:<%1> Begin Edit").arg(TableNameOf(table)), TRACE_INFO);
}

void TMaskEditBaseFrame::OnBeginInsert(DbDataSet *table)
{
    // Input defaults are applied before the snapshot, so defaults alone do not count as a change.
    // With cancelEmptyInsert, a new record holding only defaults is cancelled on post.
    if (tZeb_IniFile *settings = TableSettings()) {
        for (QWidget *control : std::as_const(controls_))
            ApplyInputDefault(control, settings, table);
    }
    snapshot_ = table->values();
    recordSnapshot_.Store(table, QStringLiteral("*"));
    TraceFrame(QStringLiteral("Dataset:<%1> Begin insert").arg(TableNameOf(table)), TRACE_INFO);
}

void TMaskEditBaseFrame::BeforePostRecord(DbDataSet *)
{
}

void TMaskEditBaseFrame::AfterPostRecord(DbDataSet *, DbDataSetState)
{
}

bool TMaskEditBaseFrame::TableBeforePost(DbDataSet *)
{
    return true;
}

bool TMaskEditBaseFrame::TableBeforeEdit(DbDataSet *)
{
    return true;
}

void TMaskEditBaseFrame::Dataset_DeleteCleanup(DbDataSet *table)
{
    // Stores all fields of the record, then traces each detail table name.
    recordSnapshot_.Store(table, QStringLiteral("*"));
    for (const QString &detail : std::as_const(DetailTables))
        TraceFrame(QStringLiteral("DeleteCleanup:<%1> SubTable:<%2>").arg(TableNameOf(table), detail), TRACE_INFO);
}

void TMaskEditBaseFrame::Dataset_AfterDelete(DbDataSet *table)
{
    TraceFrame(QStringLiteral("Dataset:<%1> After Delete").arg(TableNameOf(table)), TRACE_INFO);
}

void TMaskEditBaseFrame::BeforePostHook(DbDataSet *)
{
}

void TMaskEditBaseFrame::UpdateDataset(DbDataSet *table, int mode)
{
    // Empty fields are normalised before anything else happens in this step.
    NormalizeEmptyFields(table);
    TraceFrame(QStringLiteral("UpdateDataset:%1  UpdateMode:%2").arg(TableNameOf(table)).arg(mode), TRACE_DEBUG);
}

bool TMaskEditBaseFrame::browseKey(DbDataSet *table, QWidget *control, int key, Qt::KeyboardModifiers shift)
{
    // Runs only while browsing, and only for Ctrl, or Shift or Ctrl navigation, shortcuts.
    // Ctrl+Ins or Ctrl+F2 inserts. Ctrl+Del, or F4 without Ctrl outside memos, deletes with
    // confirmation. Ctrl+F searches, and Ctrl+G cancels the filter. Shift or Ctrl with Up or Minus
    // steps back, and with Down or Plus steps forward. Returns false when no shortcut matched.
    const bool ctrl = shift & Qt::ControlModifier;
    const bool moving = shift & (Qt::ShiftModifier | Qt::ControlModifier);
    if ((key == Qt::Key_Insert || key == Qt::Key_F2) && ctrl)
        InsertDataSet(table, QString());
    else if ((key == Qt::Key_Delete && ctrl) || (key == Qt::Key_F4 && !ctrl && !IsMemo(control)))
        DeleteDataSet(table, true, true);
    else if (key == Qt::Key_F && ctrl)
        SearchDataSet(table, QString(), false);
    else if (key == Qt::Key_G && ctrl)
        SendCommand(activeHandler_, QStringLiteral("CANCELFILTER"), QString());
    else if (moving && (key == Qt::Key_Up || key == Qt::Key_Minus))
        PreviousDataSet(table);
    else if (moving && (key == Qt::Key_Down || key == Qt::Key_Plus))
        NextDataSet(table);
    else
        return false;
    return true;
}

bool TMaskEditBaseFrame::FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift)
{
    DbDataSet *table = DataTable();
    if (!table)
        return false;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool browsing = !table->isEditing() && !searchMode_;
    // F5 switches tabs in any mode, even while editing or searching.
    if (key == Qt::Key_F5) {
        SendCommand(ownerHandler_, (shift & Qt::ShiftModifier) ? QStringLiteral("PREVTAB") : QStringLiteral("NEXTTAB"),
                    QString());
        return true;
    }
    // While browsing, the browse shortcuts take priority over the per-key handling below.
    if (browsing && browseKey(table, control, key, shift))
        return true;
    auto *masked = qobject_cast<TxMaskEdit *>(control);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return inside a memo, or with Ctrl, is left to the control, for example for a newline.
        // Otherwise focus moves to the next child.
        if (IsMemo(control) || ctrl)
            return false;
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        if (!table->isEditing())
            return false;
        // Escape posts with asking, so the user is asked about a changed record or a new one.
        // Answering no cancels the edit.
        PostDataSet(table, true, control, false);
        return true;
    case Qt::Key_F1:
        if (!Settings().enableF1)
            return false;
        InsertDataSet(table, QString());
        return true;
    case Qt::Key_F2:
        // F2 toggles: it posts the open edit, or starts one while not editing.
        if (table->isEditing())
            PostDataSet(table, false, control, false);
        else
            EditDataSet(table);
        return true;
    case Qt::Key_F3:
        if (browsing) {
            SearchDataSet(table, QString(), false);
            return true;
        }
        if (table->isEditing()) {
            DbField *field = GetControlField(control);
            if (field && (field->type() == DbFieldType::Date || field->type() == DbFieldType::DateTime)) {
                // The picker starts from the field's date or today, titled with the mask's label
                // or else the field name. A picked date is written straight to the field, and the
                // control is re-shown.
                QDate date = field->asDate().isValid() ? field->asDate() : QDate::currentDate();
                const QString title = masked && !masked->xFieldLabel.isEmpty() ? masked->xFieldLabel : field->name();
                if (PickDate(control, date, title + QStringLiteral(" setzen"))) {
                    field->setValue(date);
                    showField(control);
                }
                return true;
            }
        }
        return false;
    case Qt::Key_F4:
        // While browsing, F4 on a non-memo has already deleted in browseKey, so this popup opens
        // only outside browse mode.
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            combo->showPopup();
            return true;
        }
        if (table->isEditing()) {
            // While editing, F4 clears the field and refreshes the control.
            if (DbField *field = GetControlField(control))
                field->clear();
            showField(control);
            return true;
        }
        return false;
    case Qt::Key_F9: {
        DbField *field = GetControlField(control);
        if (!field || !table->isEditing())
            return false;
        // Date, time and date-time fields get the current value. Any other type gets today's date
        // as text in the short date format.
        switch (field->type()) {
        case DbFieldType::Date:
            field->setValue(QDate::currentDate());
            break;
        case DbFieldType::Time:
            field->setValue(QTime::currentTime());
            break;
        case DbFieldType::DateTime:
            field->setValue(QDateTime::currentDateTime());
            break;
        default:
            field->setValue(QDate::currentDate().toString(Settings().shortDateFormat));
            break;
        }
        showField(control);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down step through the fields, but not out past the first or last one.
        if (!masked || (shift & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key == Qt::Key_Up ? !masked->xIsFirstField : !masked->xIsLastField)
            focusNextPrevChild(key == Qt::Key_Down);
        return true;
    default:
        return false;
    }
}

void TMaskEditBaseFrame::FieldExitChanged(QWidget *control)
{
    CheckFieldChange(control);
}

void TMaskEditBaseFrame::CheckFieldChange(QWidget *control)
{
    // FieldChanged returns false here, so ApplyFieldChange runs only when a subclass reports a
    // change.
    if (FieldChanged(control, 0, Qt::NoModifier))
        ApplyFieldChange(control, 0);
}

void TMaskEditBaseFrame::ApplyFieldChange(QWidget *control, int)
{
    DbDataSet *table = DataTable();
    if (!table || !table->isEditing())
        return;
    // Writes just this control and then calls UpdateDataset with mode 1, and only while editing.
    WriteControlToField(control);
    UpdateDataset(table, 1);
}

void TMaskEditBaseFrame::SetEditColours(DbDataSet *, bool editing)
{
    for (QWidget *control : std::as_const(controls_)) {
        QPalette colours = control->palette();
        // Text turns blue while editing and returns to the frame's ButtonText colour otherwise.
        colours.setColor(QPalette::Text, editing ? QColor(Qt::blue) : palette().color(QPalette::ButtonText));
        control->setPalette(colours);
    }
}

bool TMaskEditBaseFrame::ValidateBeforePost(DbDataSet *)
{
    return true;
}

bool TMaskEditBaseFrame::PostDataSet(DbDataSet *table, bool ask, QWidget *, bool cancel)
{
    if (!table || !table->isEditing())
        return true;
    // Controls are written first so that recordChanged sees the user's edits.
    WriteControlsToFields();
    const bool inserting = table->state() == DbDataSetState::Insert;
    const bool changed = recordChanged();
    // The question is asked only when something changed or a record is being inserted; any answer
    // but yes cancels.
    if (!cancel && ask && (changed || inserting) && AskYesNo(2004, TableNameOf(table), this) != MsgButton::Yes)
        cancel = true;
    if (!cancel && !ValidateBeforePost(table))
        return false;
    if (inserting && !changed && Settings().cancelEmptyInsert)
        cancel = true;
    // An edit with no change is cancelled rather than posted. For example, with ask true and
    // nothing changed, no question is asked and the call returns true.
    if (cancel || (!inserting && !changed)) {
        table->cancel();
        mode_ = MASK_BROWSE;
        SetEditColours(table, false);
        return true;
    }
    // The state is captured before posting because the post leaves insert or edit. AfterPostRecord
    // needs to know which it was.
    const DbDataSetState previous = table->state();
    BeforePostHook(table);
    BeforePostRecord(table);
    // A failed post returns false and leaves mode_ and the edit colours unchanged.
    if (!DatasetPost(table))
        return false;
    mode_ = MASK_BROWSE;
    AfterPostRecord(table, previous);
    SetEditColours(table, false);
    return true;
}

bool TMaskEditBaseFrame::InsertDataSet(DbDataSet *table, const QString &)
{
    if (!table)
        return false;
    // An active grid query filter is cancelled before any of the refusals below.
    if (grid_ && grid_->IsQueryMode())
        grid_->CancelFilter();
    if (searchMode_) {
        TraceFrame(QStringLiteral("Insertmode not allowed in searchmode"), TRACE_WARNING);
        return false;
    }
    if (NoInsert) {
        ShowWarning(2043, TableNameOf(table), this);
        return false;
    }
    auto *detail = qobject_cast<DbTable *>(table);
    // A detail table whose master source is empty cannot take a new record.
    if (detail && detail->masterSource() && detail->masterSource()->isEmpty()) {
        ShowWarning(2040, TableNameOf(table), this);
        return false;
    }
    SendCommand(activeHandler_, QStringLiteral("CANCELFILTER"), QString());
    if (!CheckAccess(table, TableSettings(), ACCESS_ADD))
        return false;
    // An open edit is posted first. If that fails or leaves the table editing, the insert is
    // refused.
    if (table->isEditing() && (!PostDataSet(table, false, nullptr, false) || table->isEditing()))
        return false;
    // Mode and colours are set before insert() and reverted if it fails.
    mode_ = MASK_INSERT;
    SetEditColours(table, true);
    if (!table->insert()) {
        mode_ = MASK_BROWSE;
        SetEditColours(table, false);
        return false;
    }
    FocusSettingsField(QStringLiteral("FIRSTINSERT"));
    return true;
}

bool TMaskEditBaseFrame::EditDataSet(DbDataSet *table)
{
    if (!table)
        return false;
    if (searchMode_) {
        TraceFrame(QStringLiteral("Editmode not allowed in searchmode"), TRACE_WARNING);
        return false;
    }
    if (NoEdit) {
        ShowError(2042, TableNameOf(table), this);
        return false;
    }
    // Already editing means this acts as "post", which is what F2 relies on.
    if (table->isEditing())
        return PostDataSet(table, false, nullptr, false);
    if (table->isEmpty()) {
        ShowWarning(2016, TableNameOf(table), this);
        return false;
    }
    // When access is denied, the grid is refreshed, if there is one, and editing does not start.
    if (!CheckAccess(table, TableSettings(), ACCESS_EDIT)) {
        if (grid_)
            grid_->Refresh();
        return false;
    }
    // mode_ is set before DatasetEdit and reverted to browse if it fails.
    mode_ = MASK_EDIT;
    if (!DatasetEdit(table)) {
        mode_ = MASK_BROWSE;
        return false;
    }
    FocusSettingsField(QStringLiteral("FIRSTEDIT"));
    return true;
}

bool TMaskEditBaseFrame::SearchDataSet(DbDataSet *table, const QString &, bool)
{
    if (NoSearch) {
        ShowWarning(2020, TableNameOf(table), this);
        return false;
    }
    // Search mode overrides mode_ in EnableByMode and blocks insert and edit.
    searchMode_ = true;
    mode_ = MASK_SEARCH;
    ActivateFrame(QString());
    return true;
}

bool TMaskEditBaseFrame::DeleteDataSet(DbDataSet *table, bool, bool confirm)
{
    if (!table)
        return false;
    if (table->isEmpty()) {
        ShowWarning(2016, TableNameOf(table), this);
        return false;
    }
    if (table->isEditing()) {
        ShowError(2001, TableNameOf(table), this);
        return false;
    }
    if (NoDelete) {
        ShowError(2044, TableNameOf(table), this);
        return false;
    }
    // The rights and the lock come first: a record another session holds is
    // never deleted, whether or not the question is asked.
    if (!CheckAccess(table, TableSettings(), ACCESS_DELETE))
        return false;
    // The confirmation comes only after all refusals and the access check.
    if (confirm && AskYesNo(2006, TableNameOf(table), this) != MsgButton::Yes)
        return false;
    // noConfirmDelete_ is set only for the duration of DatasetDelete. The fields are re-shown
    // afterwards for the record that is now current.
    noConfirmDelete_ = true;
    const bool deleted = DatasetDelete(table);
    noConfirmDelete_ = false;
    ShowFields();
    return deleted;
}

void TMaskEditBaseFrame::NextDataSet(DbDataSet *table)
{
    ActivateFrame(QString());
    // A pending edit is posted first, and the cursor moves only if that returns true, which
    // includes a cancelled unchanged edit.
    if (table && (!table->isEditing() || PostDataSet(table, false, nullptr, false)))
        table->next();
}

void TMaskEditBaseFrame::PreviousDataSet(DbDataSet *table)
{
    ActivateFrame(QString());
    if (table && (!table->isEditing() || PostDataSet(table, false, nullptr, false)))
        table->prior();
}

bool TMaskEditBaseFrame::CopyDataSet(DbDataSet *table, bool ask, bool overwrite)
{
    if (!table || table->isEmpty())
        return false;
    if (ask && AskYesNo(11013, TableNameOf(table), this) != MsgButton::Yes)
        return false;
    tZeb_IniFile *settings = TableSettings();
    // The fields to copy come from SETTINGS/CopyFieldNames and default to "*", meaning all fields.
    const QString fields = settings ? settings->ReadString(QStringLiteral("SETTINGS"), QStringLiteral("CopyFieldNames"),
                                                           QStringLiteral("*"))
                                    : QStringLiteral("*");
    TDBRecordData copy;
    copy.Store(table, fields);
    SendCommand(activeHandler_, QStringLiteral("CANCELFILTER"), QString());
    SendCommand(activeHandler_, QStringLiteral("ADD"), QString());
    // ADD is expected to put the table into insert state. If it does not, or restoring the copy
    // fails, any insert is cancelled and error 11012 is shown.
    if (table->state() != DbDataSetState::Insert || !copy.Restore(table, fields, overwrite)) {
        if (table->state() == DbDataSetState::Insert)
            table->cancel();
        ShowError(11012, TableNameOf(table), this);
        return false;
    }
    ShowFields();
    SendCommand(activeHandler_, QStringLiteral("ADD"), QString());
    return true;
}

void TMaskEditBaseFrame::ActivateFrame(const QString &handler)
{
    const QString name = handler.isEmpty() ? HandlerName() : handler;
    TraceFrame(QStringLiteral("ActivateFame(%1)  CurrentActionID=%2").arg(name).arg(mode_), TRACE_INFO);
    EnableByMode();
    QWidget *focused = focusWidget();
    // Focus moves to the FIRSTEDIT field only when the focus is not already inside this frame.
    if (!focused || !isAncestorOf(focused))
        FocusSettingsField(QStringLiteral("FIRSTEDIT"));
}

void TMaskEditBaseFrame::EnableByMode()
{
    // Search mode overrides mode_. Browse and search additionally send MAIN an EnableActions
    // command for tag 80, on or off; edit and insert send nothing.
    const int mode = searchMode_ ? MASK_SEARCH : mode_;
    EnableActions(maskActions_, MaskTagBits(mode), false);
    if (mode == MASK_BROWSE)
        SendCommand(QStringLiteral("MAIN"), QStringLiteral("EnableActions"), QStringLiteral("80;true"));
    else if (mode == MASK_SEARCH)
        SendCommand(QStringLiteral("MAIN"), QStringLiteral("EnableActions"), QStringLiteral("80;false"));
}

bool TMaskEditBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    // Search entries need not be bound controls, yet their key presses still go to FieldKeyDown
    // first.
    if (control && event->type() == QEvent::KeyPress && searchEntries_.contains(control)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (FieldKeyDown(control, key->key(), key->modifiers()))
            return true;
    }
    if (!control || !controls_.contains(control))
        return TZebBaseFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (FieldKeyDown(control, key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        QPalette colours = control->palette();
        // The original base colour is saved in the "maskBase" property so that FocusOut can
        // restore it after the active colour is painted.
        control->setProperty("maskBase", colours.color(QPalette::Base));
        colours.setColor(QPalette::Base, activeColour_);
        control->setPalette(colours);
        break;
    }
    case QEvent::FocusOut: {
        const QVariant base = control->property("maskBase");
        if (base.isValid()) {
            QPalette colours = control->palette();
            colours.setColor(QPalette::Base, base.value<QColor>());
            control->setPalette(colours);
        }
        // Leaving a control restores its colour and then checks it for a change to apply.
        FieldExitChanged(control);
        break;
    }
    default:
        break;
    }
    // Every event except a consumed key press is passed on to the base class.
    return TZebBaseFrame::eventFilter(watched, event);
}
