/*
 * Shows a database table in an editable grid. TXDGridView is the table view: it loads the visible
 * rows before each paint, turns Enter into a signal and reports header clicks together with the
 * Ctrl key state. TXDGridEditFrame owns the view and a TXDGridModel, and runs in one of three
 * modes: Table shows the DbTable itself, Copy shows a "SELECT *" query of it, and Query shows any
 * other statement and is read-only. Edits, adds and deletes always go through the table;
 * afterwards a copy query is refreshed, the model reloaded and the grid returned to the row's key.
 * Column layouts live in the table's settings file, are rebuilt after every mode change and are
 * saved when sections move or resize. The following_ flag is raised around every data set move the
 * frame makes itself, so its own scroll, post and resize notifications do not feed back into it.
 */
#include "ui/Zeb_EditTableFrame.h"

#include "core/Zeb_ColumnLayout.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_FieldConfigCaptions.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_ActionLockDialog.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_ColumnChooser.h"
#include "ui/Zeb_FieldConfigStyle.h"
#include "ui/Zeb_GridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Base colour of a Table-mode grid whose filtered_ flag is set; GridColour picks it. It is
// converted through ToQColor like every other TColor here.
constexpr TColor kFilteredColour = 0xF0CAA6;
// Base colour of the grid in Copy and Query mode, whatever the statement.
constexpr TColor kCopyColour = 0xFFE6CC;
// Layout name used when the settings name none. SetLayout accepts it even when LINENAMES does not
// list it.
const QString kDefaultLayout = QStringLiteral("Default");
// Settings section holding the per-table grid flags and stripe colour that readStyle reads.
const QString kGridStyle = QStringLiteral("GRIDSTYLE");

// The arguments are the dataset name, the frame's object name, the method and the message. For
// example, arg("Orders", "XDGridEditFrame", "InitFrame", "x") gives
// "Dataset:<Orders>;Function:<XDGridEditFrame.InitFrame>;x; ".
QString modeFormat()
{
    return QStringLiteral("Dataset:<%1>;Function:<%2.%3>;%4; ");
}

// A statement that opens as a copy of the table: it begins "SELECT *".
bool IsCopyStatement(const QString &sql)
{
    // The pattern is anchored at the start, skips leading blanks and ignores case. "  select  *
    // from T" matches, but "SELECT a, * FROM T" does not, so that statement opens in Query mode.
    static const QRegularExpression selectStar(QStringLiteral("^\\s*SELECT\\s+\\*"),
                                               QRegularExpression::CaseInsensitiveOption);
    return selectStar.match(sql).hasMatch();
}

// The word goes into the pattern unescaped, so callers pass plain letters only. Because of \b,
// "WHERE" does not match inside "NOWHERE". A match anywhere in the text counts, including inside
// quoted names.
bool HasWord(const QString &sql, const QString &word)
{
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(word), QRegularExpression::CaseInsensitiveOption)
        .match(sql)
        .hasMatch();
}

// The statement without its last ORDER BY and a trailing ";".
QString WithoutOrderBy(const QString &sql)
{
    // Trailing semicolons go first, so that an ORDER BY at the very end is the one found.
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match;
    // lastIndexOf with -1 searches backwards from the end, so only the last ORDER BY and what
    // follows it is cut. For example, "SELECT * FROM T ORDER BY a, b;" becomes "SELECT * FROM T".
    const qsizetype at = text.lastIndexOf(orderBy, -1, &match);
    return (at < 0 ? text : text.left(at)).trimmed();
}

// The ORDER BY items of a statement, trimmed; empty without ORDER BY.
QStringList OrderByItems(const QString &sql)
{
    // The tail is whatever WithoutOrderBy cut off, taken by length. For example, "SELECT * FROM T
    // ORDER BY a, b DESC" leaves " ORDER BY a, b DESC", which gives the items "a" and "b DESC".
    const QString rest = sql.mid(WithoutOrderBy(sql).size());
    static const QRegularExpression orderBy(QStringLiteral("^\\s*ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString list = rest;
    // A tail without a leading ORDER BY yields no items. The loop below strips any number of
    // trailing semicolons.
    if (!list.contains(orderBy))
        return {};
    list.remove(orderBy);
    while (list.trimmed().endsWith(QLatin1Char(';')))
        list = list.trimmed().chopped(1);
    QStringList items;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        items << item.simplified();
    return items;
}

// An item without " DESC", compared in capitals.
QString SortKey(const QString &item)
{
    // Direction and case are dropped so that two orders compare by their fields alone. For
    // example, "\"Name\"  ignore case desc" gives "\"NAME\" IGNORE CASE".
    QString key = item.simplified().toUpper();
    if (key.endsWith(QStringLiteral(" DESC")))
        key.chop(5);
    return key;
}

// Returns the position in fieldDefs of the first case-insensitive name match, which is the number
// TXDGridColumn::field holds. A null data set or an unknown name gives -1.
int FieldIndexOf(const DbDataSet *dataSet, const QString &name)
{
    const QList<DbFieldDef> defs = dataSet ? dataSet->fieldDefs() : QList<DbFieldDef>();
    for (int i = 0; i < defs.size(); ++i) {
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A caption broken into lines at its blanks where it is wider than the column.
QString WrapCaption(const QString &caption, int width, const QFontMetrics &metrics)
{
    // Six pixels are left as margin. Wrapping is greedy: words join a line while it fits, and a
    // single word wider than the column stays on its own line unbroken. A caption that fits is
    // returned as is, blanks included.
    if (metrics.horizontalAdvance(caption) <= width - 6)
        return caption;
    QStringList lines;
    QString line;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width - 6) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

QColor ProgramColour(const QString &section, const QString &key, const QString &def)
{
    // def serves twice: as the text when no main ini file is open, and as the fallback when the
    // stored text does not parse. If def itself does not parse either, clWindow is used.
    const QString text = MainIniFile() ? MainIniFile()->ReadString(section, key, def) : def;
    return ToQColor(ColourFromText(text, ColourFromText(def, clWindow)), QApplication::palette());
}

bool ProgramFlag(const QString &section, const QString &key)
{
    // Without a main ini file every flag is on. A missing key reads as "1", and any value other
    // than a trimmed "0" counts as on.
    return !MainIniFile() ||
           MainIniFile()->ReadString(section, key, QStringLiteral("1")).trimmed() != QLatin1String("0");
}

} // namespace

// Selection is always whole rows. Double-click is the only user edit trigger; the frame also calls
// edit() itself. Rows have a fixed height of the font height plus 6, and a sort indicator of -1
// shows no sort.
TXDGridView::TXDGridView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("XDBGrid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    auto *header = new TXDGridHeader(this);
    setHorizontalHeader(header);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The Ctrl state travels with the click, so that TitleClick can add the column to the sort
    // instead of replacing it.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        emit TitleClicked(section, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
}

void TXDGridView::keyPressEvent(QKeyEvent *event)
{
    // Enter outside an editor becomes EnterPressed, which the frame uses to open memo fields. It
    // is not passed on, so the base view neither moves nor starts editing.
    if (state() != QAbstractItemView::EditingState &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit EnterPressed(currentIndex());
        return;
    }
    // Alt+F10 opens the context menu at the viewport's top-left corner.
    if (event->key() == Qt::Key_F10 && event->modifiers().testFlag(Qt::AltModifier)) {
        emit customContextMenuRequested(QPoint(0, 0));
        return;
    }
    QTableView::keyPressEvent(event);
}

void TXDGridView::paintEvent(QPaintEvent *event)
{
    // Before painting, asks the model to load the rows from the first visible row to the last.
    // When the viewport reaches below the data, rowAt gives -1, and loading then runs to the last
    // row.
    if (auto *grid = qobject_cast<TXDGridModel *>(model())) {
        const int first = rowAt(0);
        const int last = rowAt(viewport()->height() - 1);
        grid->LoadRows(first, last < 0 ? grid->rowCount() - 1 : last);
    }
    QTableView::paintEvent(event);
}

TXDGridEditFrame::TXDGridEditFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    setObjectName(QStringLiteral("XDGridEditFrame"));
    // The frame's children are wired here. The delegate's closeEditor handler below resets the
    // colour.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    XDBGrid = new TXDGridView(this);
    layout->addWidget(XDBGrid);
    model_ = new TXDGridModel(this);
    XDBGrid->setModel(model_);
    XDBGrid->setItemDelegate(new TXDGridDelegate(this));
    createActions();
    connect(XDBGrid, &TXDGridView::TitleClicked, this, &TXDGridEditFrame::TitleClick);
    connect(XDBGrid, &TXDGridView::EnterPressed, this, &TXDGridEditFrame::openMemo);
    connect(XDBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(XDBGrid->viewport()->mapToGlobal(at)); });
    // Leaving a row first checks whether it was a just-added row left unchanged; only then does
    // the data set follow the new row.
    connect(XDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (previous.isValid() && previous.row() != current.row())
                    forgetUnchangedAddedRow(previous.row());
                if (current.isValid())
                    currentRowChanged(current.row());
            });
    QHeaderView *header = XDBGrid->horizontalHeader();
    // SetupColumns resizes sections while following_ is set, and that must not save a half-built
    // layout. A user's resize saves at once.
    connect(header, &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!following_)
            saveLayoutUnlessQuery();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this](int, int, int) { saveLayoutUnlessQuery(); });
    connect(model_, &TXDGridModel::ReadFailed, this, [this](const QString &message) {
        ShowError(0, QStringLiteral("Tabelle:<") + tableName() + QStringLiteral(">;") + message);
    });
    // The editing colour goes once the editor has closed.
    connect(XDBGrid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { QTimer::singleShot(0, this, &TXDGridEditFrame::renewLook); });
}

TXDGridEditFrame::~TXDGridEditFrame()
{
    // The layout is saved while the model still has its columns. The model is then detached from
    // the view and from its data set before members are destroyed.
    saveLayoutUnlessQuery();
    XDBGrid->setModel(nullptr);
    model_->SetDataSet(nullptr, TGridMode::Table);
}

QString TXDGridEditFrame::ClassName() const
{
    return QStringLiteral("TXDGridEditFrame");
}

namespace {

// Function-local static shared by every frame; SetGridPrintHook replaces it.
TGridPrintHook &gridPrintHook()
{
    static TGridPrintHook hook;
    return hook;
}

} // namespace

void SetGridPrintHook(TGridPrintHook hook)
{
    gridPrintHook() = std::move(hook);
}

// Builds the context menu and the frame's keyboard actions.
void TXDGridEditFrame::createActions()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action is added both to the frame and to the menu. Its shortcut works while focus is
    // anywhere inside the frame, and the slot is optional.
    auto make = [this](const QString &name, const QString &caption, const QList<QKeySequence> &keys,
                       void (TXDGridEditFrame::*slot)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        addAction(action);
        PopupMenu1->addAction(action);
        return action;
    };
    CustomizeGridAction = make(QStringLiteral("CustomizeGrid"), QStringLiteral("Customize Gridview"), {},
                               &TXDGridEditFrame::CustomizeGrid);
    Action_RestoreGrid =
        make(QStringLiteral("Action_RestoreGrid"), QStringLiteral("Restore Grid"), {}, &TXDGridEditFrame::RestoreGrid);
    Action_Datasecurity =
        make(QStringLiteral("Action_Datasecurity"), QStringLiteral("Security"), {}, &TXDGridEditFrame::EditSecurity);
    PopupMenu1->addSeparator();
    Action_Add = make(QStringLiteral("Action_Add"), QStringLiteral("Add    [^F2]"),
                      {QKeySequence(Qt::CTRL | Qt::Key_F2)}, &TXDGridEditFrame::AddRow);
    Action_Edit = make(QStringLiteral("Action_Edit"), QStringLiteral("Edit     [F2]"), {QKeySequence(Qt::Key_F2)},
                       &TXDGridEditFrame::EditRow);
    Action_Delete =
        make(QStringLiteral("Action_Delete"), QStringLiteral("Delete [F4]"),
             {QKeySequence(Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Delete)}, &TXDGridEditFrame::DeleteRows);
    PopupMenu1->addSeparator();
    // Printing belongs to the report module, which installs the print hook;
    // without it the print actions stay disabled. Labels and configured list
    // reports come with their own modules.
    Action_Print = make(QStringLiteral("Action_Print"), QStringLiteral("Print List"), {}, nullptr);
    Action_PrintSelect = make(QStringLiteral("Action_PrintSelect"), QStringLiteral("Print Menue..."), {}, nullptr);
    Action_PrintLabel = make(QStringLiteral("Action_PrintLabel"), QStringLiteral("Print Label"), {}, nullptr);
    Action_PrintReport = make(QStringLiteral("Action_PrintReport"), QStringLiteral("Print Report"), {}, nullptr);
    PopupMenu1->addSeparator();
    Action_PrintDesign = make(QStringLiteral("Action_PrintDesign"), QStringLiteral("Design Print List"), {}, nullptr);
    Action_PrintDesign->setToolTip(QStringLiteral("Design Print List layout"));
    PopupMenu1->addSeparator();
    // The label and report actions stay hidden and disabled in this frame.
    for (QAction *hidden : {Action_PrintLabel, Action_PrintReport}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    // Enabling is decided once, when the frame is built, so a hook installed later leaves this
    // frame's print actions disabled. Each trigger checks the hook again before calling it with
    // the action's kind.
    const std::pair<QAction *, TGridPrintAction> printActions[] = {{Action_Print, TGridPrintAction::PrintList},
                                                                   {Action_PrintSelect, TGridPrintAction::PrintMenu},
                                                                   {Action_PrintDesign, TGridPrintAction::DesignList}};
    for (const auto &[action, kind] : printActions) {
        action->setEnabled(static_cast<bool>(gridPrintHook()));
        connect(action, &QAction::triggered, this, [this, kind = kind] {
            if (gridPrintHook())
                gridPrintHook()(*this, kind);
        });
    }
    // The SQL filter dialog opens from here once it exists.
    Filter_Action = make(QStringLiteral("Filter_Action"), QStringLiteral("Filter (^F)"),
                         {QKeySequence(Qt::CTRL | Qt::Key_F)}, nullptr);
    // Has no slot, so it stays disabled; only its shortcut is registered.
    Filter_Action->setEnabled(false);
    CancelFilter_Action = make(QStringLiteral("CancelFilter_Action"), QStringLiteral("Cancel Filter (^G)"),
                               {QKeySequence(Qt::CTRL | Qt::Key_G)}, &TXDGridEditFrame::CancelFilter);
    PopupMenu1->addSeparator();
    Action_DuplicateGridField =
        make(QStringLiteral("Action_DuplicateGridField"), QStringLiteral("Duplicate Field (^K)"),
             {QKeySequence(Qt::CTRL | Qt::Key_K)}, nullptr);
    // Sends DUPLICATEFIELD, with the field name of the current column, to the table's handler. It
    // does nothing without a current cell or a data set.
    connect(Action_DuplicateGridField, &QAction::triggered, this, [this] {
        const int column = XDBGrid->currentIndex().column();
        if (column < 0 || !DataSet())
            return;
        const int field = model_->Columns().value(column).field;
        SendCommand(tableHandler(), QStringLiteral("DUPLICATEFIELD"), DataSet()->fieldDefs().value(field).name);
    });
    // F5 works inside the frame but does not appear in the menu.
    auto *refresh = new QAction(this);
    refresh->setObjectName(QStringLiteral("Action_Refresh"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, &TXDGridEditFrame::Refresh);
    addAction(refresh);
}

tZeb_IniFile *TXDGridEditFrame::settings() const
{
    // Returns null without a table or without settings for it. Every caller checks for that and
    // falls back to defaults.
    tIniVarFile *file = table_ ? GetTableSettings(table_) : nullptr;
    return file ? file->MainFile() : nullptr;
}

QString TXDGridEditFrame::tableName() const
{
    return table_ ? table_->tableName() : QString();
}

QString TXDGridEditFrame::tableHandler() const
{
    // The table name in form 1 with its blanks removed. tDBMaskEditHelper registers under the same
    // expression, so commands sent here reach it.
    return GetTableName(table_, 1).remove(QLatin1Char(' '));
}

QString TXDGridEditFrame::reviewSection() const
{
    // Settings section holding LINENAMES, DEFAULTLINE and one "name:width" list per layout name.
    return GetDataTableName(table_) + QStringLiteral("_REVIEW");
}

DbDataSet *TXDGridEditFrame::DataSet() const
{
    // In Copy and Query mode this is the query, which is null while none is open.
    if (mode_ == TGridMode::Table)
        return table_;
    return query_.get();
}

// Checks the table, then initialises the frame around it.
bool TXDGridEditFrame::InitFrame(DbTable *table, bool copyMode)
{
    if (!table) {
        ShowError(2051, modeFormat().arg(QString(), objectName(), QStringLiteral("InitFrame"),
                                         QStringLiteral("Grid Dataset is not assigned")));
        return false;
    }
    // table_ must be set before readStyle, because settings() needs it.
    TZebBaseFrame::InitFrame();
    table_ = table;
    readStyle();
    // A stored IndexFieldName wins over IndexName; with neither, the table keeps its current
    // order.
    if (tZeb_IniFile *file = settings()) {
        const QString fields =
            file->ReadString(QStringLiteral("DATATABLE"), QStringLiteral("IndexFieldName"), QString());
        const QString index = file->ReadString(QStringLiteral("DATATABLE"), QStringLiteral("IndexName"), QString());
        if (!fields.isEmpty())
            table_->setIndexFieldNames(fields);
        else if (!index.isEmpty())
            table_->setIndexName(index);
    }
    if (!table_->isOpen() && !table_->open()) {
        showModeError(2050, table_->lastError().text());
        return false;
    }
    // A filter left on a table without a master source is dropped, so the grid starts unfiltered.
    if (!table_->masterSource() && table_->filtered())
        table_->setFiltered(false);
    determineKeyField();
    readLayoutKeys();
    sortText_ = table_->indexFieldNames();
    // The hooks keep the grid in step with moves and changes made to the table elsewhere; each
    // handler ignores what the frame does itself while following_ is set.
    scrolledHook_ = table_->events.afterScroll.subscribe([this](DbDataSet &) { followDataSet(); });
    postedHook_ = table_->events.afterPost.subscribe([this](DbDataSet &) { tableChanged(); });
    deletedHook_ = table_->events.afterDelete.subscribe([this](DbDataSet &) { tableChanged(); });
    // copyMode opens the whole table as a Copy query instead of binding the table directly.
    if (copyMode)
        openStatement(QStringLiteral("SELECT * FROM ") + QuoteSqlIdentifier(table_->tableName()));
    else
        bindModel();
    afterModeChange();
    // Returns to the table's current record when there is a key, and otherwise to the first or
    // last row as MovetoLast says.
    const DbField *key = keyField_.isEmpty() || table_->isEmpty() ? nullptr : table_->findField(keyField_);
    returnToKey(key ? key->value() : QVariant());
    return true;
}

// The per-table flags all default to true. The stripe colour comes from the table's StripeColor,
// then the program's DBGRIDSTRIPECOLOR, then "$F4F4F4", with 0xF4F4F4 used if the text does not
// parse.
void TXDGridEditFrame::readStyle()
{
    tZeb_IniFile *file = settings();
    auto flag = [file](const QString &key, bool def) { return file ? file->ReadBool(kGridStyle, key, def) : def; };
    enableEdit_ = flag(QStringLiteral("EnableEdit"), true);
    enableDelete_ = flag(QStringLiteral("EnableDelete"), true);
    moveToLast_ = flag(QStringLiteral("MovetoLast"), true);
    sortClickEnabled_ = flag(QStringLiteral("IndexSortClickEnabled"), true);
    const QString stripe = MainIniFile()
                               ? MainIniFile()->ReadString(QStringLiteral("STYLE"), QStringLiteral("DBGRIDSTRIPECOLOR"),
                                                           QStringLiteral("$F4F4F4"))
                               : QStringLiteral("$F4F4F4");
    const QString tableStripe = file ? file->ReadString(kGridStyle, QStringLiteral("StripeColor"), stripe) : stripe;
    stripe_ = ToQColor(ColourFromText(tableStripe, 0xF4F4F4), palette());
    sortColour_ =
        ProgramColour(QStringLiteral("STYLE"), QStringLiteral("DBGRIDSortColumnColor"), QStringLiteral("clInfoBk"));
    editColour_ =
        ProgramColour(QStringLiteral("DATABASE"), QStringLiteral("TABLEEDITCOLOR"), QStringLiteral("clInfoBk"));
    autoEditMemo_ = ProgramFlag(QStringLiteral("DBGRID"), QStringLiteral("AutoEditMemo"));
    // Fonts come only from the main ini file. Without one, the grid keeps its own font.
    if (!MainIniFile())
        return;
    const QString style = QStringLiteral("STYLE");
    QFont font = XDBGrid->font();
    font.setFamily(MainIniFile()->ReadString(style, QStringLiteral("DBGRIDFONT"), font.family()));
    // The default "<Default>" converts to 0, so the point size stays unchanged unless a positive
    // number is stored.
    const int size =
        MainIniFile()->ReadString(style, QStringLiteral("DBGRIDFONTSIZE"), QStringLiteral("<Default>")).toInt();
    if (size > 0)
        font.setPointSize(size);
    XDBGrid->setFont(font);
    QFont titles = font;
    // Titles are bold unless DBGRIDFONTSTYLE holds something other than BOLD.
    titles.setBold(MainIniFile()
                       ->ReadString(style, QStringLiteral("DBGRIDFONTSTYLE"), QStringLiteral("BOLD"))
                       .trimmed()
                       .toUpper() == QLatin1String("BOLD"));
    XDBGrid->horizontalHeader()->setFont(titles);
}

void TXDGridEditFrame::determineKeyField()
{
    keyField_.clear();
    // A DatasetID field always wins as the key.
    if (table_->findField(QStringLiteral("DatasetID"))) {
        keyField_ = QStringLiteral("DatasetID");
        return;
    }
    tZeb_IniFile *file = settings();
    if (!file)
        return;
    // Otherwise the key is what stands left of the first "=" in SQLUPDATE/FIND, without quotes.
    // For example, "\"OrderNo\" = :OrderNo" gives OrderNo. With no "=", the key stays empty and
    // rows can only be found by position.
    const QString find = file->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("FIND"), QString());
    const qsizetype equals = find.indexOf(QLatin1Char('='));
    if (equals < 0)
        return;
    keyField_ = find.left(equals).remove(QLatin1Char('"')).trimmed();
    // Written back only when it differs, so an unchanged file is not rewritten.
    if (file->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("DATASETID"), QString()) != keyField_)
        file->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("DATASETID"), keyField_);
}

void TXDGridEditFrame::readLayoutKeys()
{
    tZeb_IniFile *file = settings();
    if (!file)
        return;
    const QString section = reviewSection();
    QString names = file->ReadString(section, QStringLiteral("LINENAMES"), kDefaultLayout);
    QString current = file->ReadString(section, QStringLiteral("DEFAULTLINE"), kDefaultLayout).trimmed();
    bool number = false;
    // A DEFAULTLINE holding a bare number, such as "2", is turned into "LINEFORM2" and stored. If
    // LINENAMES is still "Default", it becomes "LINEFORM2" as well.
    current.toInt(&number);
    if (number) {
        current = QStringLiteral("LINEFORM") + current;
        file->WriteString(section, QStringLiteral("DEFAULTLINE"), current);
        if (names.trimmed().compare(kDefaultLayout, Qt::CaseInsensitive) == 0) {
            names = current;
            file->WriteString(section, QStringLiteral("LINENAMES"), names);
        }
    }
    // Names are split at commas and trimmed. A missing LINENAMES gives the single name "Default".
    layoutNames_ = names.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &name : layoutNames_)
        name = name.trimmed();
    layoutName_ = current.isEmpty() ? kDefaultLayout : current;
}

// Builds "name:width" entries in visual order, skipping hidden sections, for example
// "OrderNo:80,Customer:150". SetupColumns reads this back through ParseGridColumnSpec. Without a
// data set the result is empty.
QString TXDGridEditFrame::LayoutText() const
{
    QStringList entries;
    const QHeaderView *header = XDBGrid->horizontalHeader();
    const DbDataSet *dataSet = DataSet();
    if (!dataSet)
        return QString();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const int field = model_->Columns().value(logical).field;
        entries << dataSet->fieldDefs().value(field).name + QLatin1Char(':') +
                       QString::number(header->sectionSize(logical));
    }
    return entries.join(QLatin1Char(','));
}

void TXDGridEditFrame::SaveLayout()
{
    tZeb_IniFile *file = settings();
    // Nothing is written without settings, a data set or columns, so an empty grid never
    // overwrites a stored layout.
    if (!file || !DataSet() || model_->columnCount() == 0)
        return;
    file->WriteString(reviewSection(), layoutName_, LayoutText());
}

void TXDGridEditFrame::saveLayoutUnlessQuery()
{
    // Query results can have other fields than the table, so their columns are never stored as a
    // table layout.
    if (mode_ != TGridMode::Query && table_)
        SaveLayout();
}

bool TXDGridEditFrame::SetLayout(const QString &name)
{
    const QString wanted = name.trimmed();
    // Accepts only "Default" or a listed name, compared without case. The current layout is saved
    // before the switch, and the name is stored as given.
    if (wanted.compare(kDefaultLayout, Qt::CaseInsensitive) != 0 && !layoutNames_.contains(wanted, Qt::CaseInsensitive))
        return false;
    saveLayoutUnlessQuery();
    layoutName_ = wanted;
    // Without a settings file the name changes but the columns stay, and the call still returns
    // true.
    if (tZeb_IniFile *file = settings()) {
        file->WriteString(reviewSection(), QStringLiteral("DEFAULTLINE"), layoutName_);
        SetupColumns(file->ReadString(reviewSection(), layoutName_, QString()));
    }
    return true;
}

// Builds the model's columns from a layout text and sets up the header to match.
void TXDGridEditFrame::SetupColumns(const QString &layout)
{
    DbDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    tZeb_IniFile *file = settings();
    const QList<DbFieldDef> defs = dataSet->fieldDefs();
    QList<QPair<int, int>> wanted; // field, width (0: the field's)
    // Layout entries naming a field are kept in their order; unknown names are dropped. A width of
    // zero or less means the field's own width.
    for (const TGridColumnEntry &entry : ParseGridColumnSpec(layout, QLatin1Char(','))) {
        const int field = FieldIndexOf(dataSet, entry.caption.trimmed());
        if (field >= 0)
            wanted.append({field, std::max(0, entry.width)});
    }
    // When no entry names a field, every field is shown in table order at its own width.
    if (wanted.isEmpty()) {
        for (int i = 0; i < defs.size(); ++i)
            wanted.append({i, 0});
    }
    const QFontMetrics metrics = XDBGrid->horizontalHeader()->fontMetrics();
    QList<TXDGridColumn> columns;
    for (const auto &[field, layoutWidth] : wanted) {
        const DbFieldDef &def = defs[field];
        const QString section = QStringLiteral("FIELD-") + def.name;
        TXDGridColumn column;
        column.field = field;
        // The fallback width is the average character width times the field size, clamped to
        // 4..30, plus 12. With an average width of 7, a size-50 field gives 222, and a size-0
        // field counts as 10 and gives 82.
        const int sizeWidth = metrics.averageCharWidth() * std::clamp(def.size > 0 ? def.size : 10, 4, 30) + 12;
        // A layout width wins; otherwise FIELD-<name>/WIDTH is used, then the size-based width.
        column.width = layoutWidth > 0
                           ? layoutWidth
                           : (file ? file->ReadInteger(section, QStringLiteral("WIDTH"), sizeWidth) : sizeWidth);
        const QString caption = GetFieldCaption(dataSet->field(field), Settings().language, false, QString(), file);
        column.caption = WrapCaption(caption, column.width, metrics);
        column.title = GetFieldTitle(dataSet, def.name, file);
        const FieldStyle style = file ? ReadFieldStyle(file, section) : FieldStyle();
        // A column is read-only when its style is disabled, when ConfirmChange is "1", or when it
        // is auto-increment.
        column.readOnly = !style.enabled ||
                          (file && file->ReadString(section, QStringLiteral("ConfirmChange"), QString()).trimmed() ==
                                       QLatin1String("1")) ||
                          def.type == DbFieldType::AutoInc;
        column.alignment =
            (file ? ReadFieldFormat(def, file, true).alignment : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter;
        column.check = def.type == DbFieldType::Boolean;
        column.memo = def.type == DbFieldType::Memo;
        column.pickList = file ? InputDefaultItems(def.name, file) : QStringList();
        column.pictureMask = style.pictureMask;
        columns << column;
    }
    // following_ keeps the sectionResized handler from saving during the rebuild.
    following_ = true;
    model_->SetColumns(columns);
    QHeaderView *header = XDBGrid->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        // Moves logical column i to visual position i, so that the visual order is the column
        // list's order.
        header->moveSection(header->visualIndex(i), i);
        header->resizeSection(i, columns[i].width);
    }
    following_ = false;
    renewLook();
}

void TXDGridEditFrame::bindModel()
{
    model_->SetDataSet(DataSet(), mode_);
}

std::unique_ptr<DbQuery> TXDGridEditFrame::runStatement(DbDatabase *database, const QString &sql)
{
    auto query = std::make_unique<DbQuery>(database);
    query->setObjectName(QStringLiteral("m_nxQuery"));
    query->setSql(sql);
    if (!query->open()) {
        showModeError(2051, query->lastError().text());
        return nullptr;
    }
    return query;
}

bool TXDGridEditFrame::openStatement(const QString &sql)
{
    // The statement is opened before anything changes, so a failure leaves the mode and the
    // previous query as they were.
    std::unique_ptr<DbQuery> query = runStatement(table_->database(), sql);
    if (!query)
        return false;
    const TGridMode mode = IsCopyStatement(sql) ? TGridMode::Copy : TGridMode::Query;
    // The table layout is saved only when leaving Table or Copy for Query; mode_ still holds the
    // old mode at this point.
    if (mode == TGridMode::Query && mode_ != TGridMode::Query)
        saveLayoutUnlessQuery();
    // The model lets go of the old query before it is replaced, so it never holds a deleted data
    // set.
    model_->SetDataSet(nullptr, mode);
    query_ = std::move(query);
    statement_ = sql;
    mode_ = mode;
    // Any WHERE or GROUP anywhere in the text marks the grid as filtered.
    filtered_ = HasWord(sql, QStringLiteral("WHERE")) || HasWord(sql, QStringLiteral("GROUP"));
    bindModel();
    return true;
}

void TXDGridEditFrame::enterTableMode()
{
    // Does nothing in Table mode; otherwise detaches the model, drops the query, the statement and
    // the Ctrl-click sort list, and binds the table again.
    if (mode_ == TGridMode::Table)
        return;
    model_->SetDataSet(nullptr, TGridMode::Table);
    mode_ = TGridMode::Table;
    query_.reset();
    statement_.clear();
    clickList_.clear();
    bindModel();
}

void TXDGridEditFrame::afterModeChange()
{
    // A query gets every field at default widths, because stored layouts describe table fields.
    if (mode_ == TGridMode::Query)
        SetupColumns(QString());
    else
        SetupColumns(settings() ? settings()->ReadString(reviewSection(), layoutName_, QString()) : QString());
    XDBGrid->clearSelection();
    updateActions();
    RecordCount();
}

void TXDGridEditFrame::updateActions()
{
    // A Query grid is read-only. The model gets no CellWriter there, so its cells cannot be
    // written back.
    const bool writable = mode_ != TGridMode::Query;
    Action_Add->setEnabled(writable);
    Action_Edit->setEnabled(writable);
    Action_Delete->setEnabled(writable);
    CustomizeGridAction->setEnabled(writable);
    CancelFilter_Action->setEnabled(IsCopyOrFiltered());
    model_->CellWriter =
        writable ? std::function<bool(int, int, const QVariant &)>(
                       [this](int row, int field, const QVariant &value) { return writeCell(row, field, value); })
                 : nullptr;
}

QColor TXDGridEditFrame::GridColour() const
{
    // Priority: the editing colour first, then the copy colour for any non-table mode, then the
    // filter colour, then the palette's base.
    if (XDBGrid->IsEditing())
        return editColour_;
    if (mode_ != TGridMode::Table)
        return ToQColor(kCopyColour, palette());
    if (filtered_)
        return ToQColor(kFilteredColour, palette());
    return palette().color(QPalette::Base);
}

void TXDGridEditFrame::renewLook()
{
    const QColor base = GridColour();
    // Stripes show only in a plain, unfiltered table that is not being edited. The sort column
    // colour and indicator follow sortColumn_, where -1 means none.
    const bool plain = mode_ == TGridMode::Table && !filtered_ && !XDBGrid->IsEditing();
    model_->SetColours(base, plain ? stripe_ : QColor(), sortColour_, sortColumn_);
    QPalette colours = XDBGrid->palette();
    colours.setColor(QPalette::Base, base);
    XDBGrid->setPalette(colours);
    XDBGrid->horizontalHeader()->setSortIndicator(sortColumn_,
                                                  sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TXDGridEditFrame::IsCopyOrFiltered() const
{
    return mode_ != TGridMode::Table || filtered_;
}

QString TXDGridEditFrame::GetFilterText() const
{
    if (mode_ != TGridMode::Table)
        return query_ ? query_->sqlLines().join(QLatin1Char(' ')) : QString();
    return table_ ? table_->filter() : QString();
}

qint64 TXDGridEditFrame::RecordCount()
{
    // Shows the count after the caption of the nearest enclosing group box, or else of the tab
    // page holding the frame.
    const qint64 count = model_->rowCount();
    const QString suffix = QStringLiteral(" [ %1 ]").arg(count);
    // Anything from the first "[" on is replaced. For example, "Orders [ 12 ]" becomes "Orders [
    // 13 ]"; a caption with its own "[" is cut there.
    auto withCount = [&suffix](const QString &caption) {
        const qsizetype bracket = caption.indexOf(QLatin1Char('['));
        return (bracket < 0 ? caption : caption.left(bracket)).trimmed() + suffix;
    };
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto *box = qobject_cast<QGroupBox *>(holder)) {
            box->setTitle(withCount(box->title()));
            break;
        }
        // A tab page's parent is the tab widget's internal QStackedWidget, so the tab widget is
        // found two levels up.
        auto *stack = qobject_cast<QStackedWidget *>(holder->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs) {
            const int index = tabs->indexOf(holder);
            tabs->setTabText(index, withCount(tabs->tabText(index)));
            break;
        }
    }
    // RECCOUNT goes out only when the count differs from the last one shown.
    if (count != shownCount_ && !countReceiver_.isEmpty())
        SendCommand(countReceiver_, QStringLiteral("RECCOUNT"), QString::number(count));
    shownCount_ = count;
    return count;
}

int TXDGridEditFrame::CurrentRow() const
{
    return XDBGrid->currentIndex().row();
}

QVariant TXDGridEditFrame::keyOfRow(int row)
{
    // A negative row means the current row. The result is invalid when there is no row or no key
    // field in the data set.
    const int at = row < 0 ? CurrentRow() : row;
    const int field = FieldIndexOf(DataSet(), keyField_);
    if (at < 0 || field < 0)
        return QVariant();
    // The model's row values follow the data set's field order, so the field index picks the key.
    return model_->RowValues(at).value(field);
}

void TXDGridEditFrame::GotoRow(int row)
{
    // Out-of-range rows are ignored. The current column is kept, or set to 0 when there is none.
    if (row < 0 || row >= model_->rowCount())
        return;
    const int column = std::max(0, XDBGrid->currentIndex().column());
    const QModelIndex index = model_->index(row, column);
    // Makes the row current and the only one selected; this fires currentRowChanged.
    XDBGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    XDBGrid->scrollTo(index);
}

void TXDGridEditFrame::returnToKey(const QVariant &key)
{
    DbDataSet *dataSet = DataSet();
    // Does nothing when the model has no rows.
    if (!dataSet || model_->rowCount() == 0)
        return;
    if (key.isValid() && !key.isNull() && FieldIndexOf(dataSet, keyField_) >= 0) {
        following_ = true;
        // A copy or query finds the row by one statement; its locate would
        // read the result from the top.
        auto *query = qobject_cast<DbQuery *>(dataSet);
        const bool found = query ? query->locateKey(keyField_, key) : dataSet->locate({keyField_}, {key}, false);
        const std::optional<qint64> row = found ? dataSet->currentRowNumber() : std::nullopt;
        following_ = false;
        // An invalid key, a missing key field or a failed search falls back to the last or first
        // row, as MovetoLast says.
        if (row) {
            GotoRow(int(*row));
            return;
        }
    }
    GotoRow(moveToLast_ ? model_->rowCount() - 1 : 0);
}

void TXDGridEditFrame::currentRowChanged(int row)
{
    // Row changes made by the frame itself are skipped, since the data set is already there.
    if (following_ || !DataSet())
        return;
    // Paging through the grid costs no statement a row: the data set
    // follows once the grid rests, or at once when someone needs it there.
    syncRow_ = row;
    if (syncQueued_)
        return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, &TXDGridEditFrame::SyncDataSet);
}

void TXDGridEditFrame::SyncDataSet()
{
    // Consumes the pending row, so a second call does nothing. Callers use it to force a pending
    // move before they work with the data set.
    syncQueued_ = false;
    const int row = std::exchange(syncRow_, -1);
    if (row < 0 || !DataSet())
        return;
    following_ = true;
    DataSet()->moveToRowNumber(row);
    following_ = false;
}

void TXDGridEditFrame::followDataSet()
{
    // Follows only in Table mode, and not while the table is empty or editing.
    if (following_ || mode_ != TGridMode::Table || !table_ || table_->isEmpty() || table_->isEditing())
        return;
    // A move made elsewhere wins over a grid row still waiting to be synced.
    syncRow_ = -1;
    following_ = true;
    const std::optional<qint64> row = table_->currentRowNumber();
    if (row && *row != CurrentRow())
        GotoRow(int(*row));
    following_ = false;
}

void TXDGridEditFrame::tableChanged()
{
    // Post and delete notifications are merged into one reload in the next event loop turn. The
    // frame's own changes, made under following_, are skipped; their callers reload themselves.
    if (following_ || reloadQueued_)
        return;
    reloadQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        reloadQueued_ = false;
        if (!table_)
            return;
        // The key comes from the table's current record, or else from the grid's current row.
        const DbField *key = keyField_.isEmpty() || table_->isEmpty() ? nullptr : table_->findField(keyField_);
        const QVariant current = key ? key->value() : keyOfRow(-1);
        if (mode_ != TGridMode::Table)
            query_->refresh();
        model_->Reload();
        returnToKey(current);
        RecordCount();
    });
}

bool TXDGridEditFrame::positionTable(int row)
{
    // Table mode positions by row number. Copy mode locates the row's key in the table; a row
    // without a key is never found. Query mode always fails.
    if (mode_ == TGridMode::Query || !table_)
        return false;
    following_ = true;
    bool found = false;
    QVariant key;
    if (mode_ == TGridMode::Table) {
        found = table_->moveToRowNumber(row);
    } else {
        key = keyOfRow(row);
        found = key.isValid() && table_->locate({keyField_}, {key}, false);
    }
    following_ = false;
    // The message carries the key searched for, which is empty in Table mode.
    if (!found)
        ShowError(2024, tableName() + QStringLiteral(";StateChange.DatasetID=") + key.toString());
    return found;
}

DbTable *TXDGridEditFrame::GetBaseTable()
{
    // Returns null when there is no current row or the table cannot be moved to it.
    const int row = CurrentRow();
    if (row < 0 || !positionTable(row))
        return nullptr;
    return table_;
}

// The order matters: the edit flag is checked, CANCELSUBFILTER is sent to the table's handler, the
// table is positioned, and only then is access checked on that record.
bool TXDGridEditFrame::mayEdit(int row)
{
    if (mode_ == TGridMode::Query || !table_)
        return false;
    if (!enableEdit_) {
        ShowInfo(2017, tableName());
        return false;
    }
    SendCommand(tableHandler(), QStringLiteral("CANCELSUBFILTER"), QString());
    if (!positionTable(row))
        return false;
    // A record another session edits shows message 2000; the grid stays browsing.
    return CheckAccess(table_, settings(), ACCESS_EDIT);
}

// The model calls this through CellWriter with a row and a field index. The field is matched to
// the table by name, so in Copy mode it must exist in the table.
bool TXDGridEditFrame::writeCell(int row, int field, const QVariant &value)
{
    DbDataSet *dataSet = DataSet();
    if (!dataSet || !mayEdit(row))
        return false;
    DbField *target = table_->findField(dataSet->fieldDefs().value(field).name);
    if (!target)
        return false;
    following_ = true;
    // Edit, set and post run in sequence and stop at the first failure. A pending edit is then
    // cancelled, the table's error shown, and false returned so the model keeps the old value.
    const bool ok = table_->edit() && target->setValue(value) && table_->post();
    following_ = false;
    if (!ok) {
        const QString message = table_->lastError().text();
        if (table_->isEditing())
            table_->cancel();
        ShowError(0, QStringLiteral("Tabelle:<") + tableName() + QStringLiteral(">;") + message);
        return false;
    }
    // The copy query is re-read so the grid shows the posted value.
    if (mode_ != TGridMode::Table)
        query_->refresh();
    return true;
}

void TXDGridEditFrame::EditRow()
{
    const QModelIndex index = XDBGrid->currentIndex();
    if (!index.isValid() || !mayEdit(index.row()))
        return;
    XDBGrid->setFocus();
    // renewLook afterwards switches the grid to the editing colour; the closeEditor handler
    // switches it back.
    XDBGrid->edit(index);
    renewLook();
}

void TXDGridEditFrame::AddRow()
{
    if (mode_ == TGridMode::Query || !table_)
        return;
    SendCommand(tableHandler(), QStringLiteral("CANCELSUBFILTER"), QString());
    if (!CheckAccess(table_, settings(), ACCESS_ADD))
        return;
    following_ = true;
    // An empty record is inserted and posted at once.
    bool ok = table_->insert();
    DbField *key = keyField_.isEmpty() ? nullptr : table_->findField(keyField_);
    // The copy finds its rows by the key, so a new row needs one before it is posted.
    if (ok && key && mode_ != TGridMode::Table && key->def().type != DbFieldType::AutoInc)
        ok = key->setValue(GetAutoIncValue(table_, true));
    ok = ok && table_->post();
    following_ = false;
    if (!ok) {
        const QString message = table_->lastError().text();
        if (table_->isEditing())
            table_->cancel();
        ShowError(2051, modeFormat().arg(tableName(), objectName(), QStringLiteral("Action_AddExecute"), message));
        return;
    }
    // After the reload the grid goes to the new row. Its key and values are remembered so that
    // forgetUnchangedAddedRow can remove it if the user leaves it untouched.
    const QVariant newKey = key ? key->value() : QVariant();
    if (mode_ != TGridMode::Table)
        query_->refresh();
    model_->Reload();
    returnToKey(newKey);
    RecordCount();
    addedKey_ = newKey;
    addedValues_ = model_->RowValues(CurrentRow());
    // The editor opens on the first editable column of the new row, if there is one.
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QModelIndex index = model_->index(CurrentRow(), column);
        if (model_->flags(index).testFlag(Qt::ItemIsEditable)) {
            XDBGrid->setCurrentIndex(index);
            XDBGrid->edit(index);
            break;
        }
    }
}

void TXDGridEditFrame::forgetUnchangedAddedRow(int leftRow)
{
    // Applies only to the row added last, and only when it has a valid key. The remembered key and
    // values are cleared either way.
    if (!addedKey_.isValid() || keyOfRow(leftRow) != addedKey_)
        return;
    const QVariant key = std::exchange(addedKey_, QVariant());
    const QVariantList values = std::exchange(addedValues_, {});
    // A row whose values changed since adding is kept.
    if (model_->RowValues(leftRow) != values)
        return;
    // Deleted after the selection has settled on the row the user went to.
    QTimer::singleShot(0, this, [this, key] {
        // Removes the record, then returns to the row the user moved to.
        const QVariant current = keyOfRow(-1);
        following_ = true;
        const bool found = table_->locate({keyField_}, {key}, false);
        following_ = false;
        if (!found || !table_->remove())
            return;
        if (mode_ != TGridMode::Table)
            query_->refresh();
        model_->Reload();
        returnToKey(current);
        RecordCount();
    });
}

bool TXDGridEditFrame::deleteRowByKey(int row, const QVariant &key)
{
    following_ = true;
    bool found = false;
    // A key is preferred. Without a key field, only Table mode can position by row number;
    // otherwise "Bookmark invalid" is logged.
    if (key.isValid() && !keyField_.isEmpty())
        found = table_->locate({keyField_}, {key}, false);
    else if (mode_ == TGridMode::Table)
        found = table_->moveToRowNumber(row);
    following_ = false;
    if (!found) {
        Log(0, QLatin1Char('<') + tableName() + QStringLiteral(">; ;Bookmark invalid"), LOG_ERROR);
        return false;
    }
    // When RecordIsLocked returns true, nothing is removed.
    if (RecordIsLocked(table_, true))
        return false;
    following_ = true;
    const bool removed = table_->remove();
    following_ = false;
    if (!removed)
        ShowError(0, QStringLiteral("Tabelle:<") + tableName() + QStringLiteral(">;") + table_->lastError().text());
    return removed;
}

void TXDGridEditFrame::DeleteRows()
{
    if (mode_ == TGridMode::Query || !table_)
        return;
    if (!enableDelete_) {
        ShowInfo(2044, tableName());
        return;
    }
    if (model_->rowCount() == 0) {
        ShowWarning(2016, tableName());
        return;
    }
    // Deleting is refused while the table or the grid editor is editing.
    if (table_->isEditing() || XDBGrid->IsEditing()) {
        ShowError(2001, tableName());
        return;
    }
    SendCommand(tableHandler(), QStringLiteral("CANCELSUBFILTER"), QString());
    if (!CheckAccess(table_, settings(), ACCESS_DELETE))
        return;
    // Selected rows are used, or else the current row. Keys are read for all of them before any
    // delete, because deleting shifts the rows behind it.
    QList<int> rows;
    for (const QModelIndex &index : XDBGrid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() || AskYesNo(2006, tableName(), this) != MsgButton::Yes)
        return;
    QList<QVariant> keys;
    for (const int row : std::as_const(rows))
        keys << keyOfRow(row);
    // Several rows are deleted from the last to the first, so the row numbers still waiting stay
    // valid. BULKUPDATE is broadcast to "*" before and after the deletes.
    if (rows.size() < 2) {
        deleteRowByKey(rows.first(), keys.first());
    } else {
        SendCommand(QStringLiteral("*"), QStringLiteral("BULKUPDATE"), QStringLiteral("TRUE"));
        ShowProgress(MessageText(2105, QString::number(rows.size())), int(rows.size()));
        for (qsizetype i = rows.size() - 1, done = 0; i >= 0; --i, ++done) {
            // Progress updates every fourth row; for 10 rows that is at 0, 4 and 8. A false result
            // from UpdateProgress stops the loop.
            if (done % 4 == 0 && !UpdateProgress(int(done)))
                break;
            deleteRowByKey(rows[i], keys[i]);
        }
        CloseProgress();
        SendCommand(QStringLiteral("*"), QStringLiteral("BULKUPDATE"), QStringLiteral("FALSE"));
    }
    if (mode_ != TGridMode::Table)
        query_->refresh();
    model_->Reload();
    XDBGrid->clearSelection();
    // Goes to where the first deleted row was, clamped to the last row that remains.
    GotoRow(std::min(rows.first(), model_->rowCount() - 1));
    RecordCount();
}

void TXDGridEditFrame::Refresh()
{
    DbDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    // The key is read before the data set is re-read, so the grid returns to the same record
    // afterwards.
    const QVariant key = keyOfRow(-1);
    following_ = true;
    dataSet->refresh();
    following_ = false;
    model_->Reload();
    returnToKey(key);
    RecordCount();
}

void TXDGridEditFrame::showModeError(int number, const QString &message)
{
    ShowError(
        number,
        QStringLiteral("Dataset:<%1>;Class:<%2>;Frame:<%3>;<%4>").arg(tableName(), ClassName(), objectName(), message));
}

// Switches the grid by the given text; true means the text was applied.
bool TXDGridEditFrame::SetSQLString(const QString &text)
{
    if (!table_)
        return false;
    const QString wanted = text.trimmed();
    const QVariant key = keyOfRow(-1);
    // Empty text on a plain table just refreshes it.
    if (wanted.isEmpty() && !IsCopyOrFiltered()) {
        Refresh();
        return true;
    }
    bool ok = true;
    // Empty text after a copy or filter returns to the whole table, unfiltered.
    if (wanted.isEmpty()) {
        enterTableMode();
        following_ = true;
        table_->setFiltered(false);
        following_ = false;
        filtered_ = false;
        model_->Reload();
    } else if (IsStatement(wanted) || HasWord(wanted, QStringLiteral("DECLARE"))) {
        if (wanted.startsWith(QStringLiteral("DECLARE"), Qt::CaseInsensitive)) {
            ShowError(2051, modeFormat().arg(tableName(), objectName(), QStringLiteral("SetSQLString"),
                                             QStringLiteral("DECLARE-Skripte werden nicht ausgeführt; bitte eine "
                                                            "SELECT-Abfrage verwenden")));
            ok = false;
        } else {
            // The sort column marker is reset, since the new statement brings its own order.
            sortColumn_ = -1;
            ok = openStatement(wanted);
        }
        if (ok) {
            lastFilter_ = wanted;
        } else {
            enterTableMode();
            filtered_ = table_->filtered();
        }
    } else {
        // Any other text is a filter expression for the table itself; lastFilter_ changes only
        // when it applies.
        enterTableMode();
        following_ = true;
        filtered_ = ApplyFilter(table_, wanted, QString(), false, false, moveToLast_);
        following_ = false;
        ok = filtered_;
        if (ok)
            lastFilter_ = wanted;
        model_->Reload();
    }
    // Every path rebuilds the columns and returns to the key that was current before.
    afterModeChange();
    returnToKey(key);
    return ok;
}

void TXDGridEditFrame::CancelFilter()
{
    SetSQLString(QString());
}

void TXDGridEditFrame::EditSecurity()
{
    EditActionLocks(this, DataSet());
}

void TXDGridEditFrame::RestoreGrid()
{
    CancelFilter();
    // After the filter is dropped, the stored layout for the current name is applied again.
    SetupColumns(settings() ? settings()->ReadString(reviewSection(), layoutName_, QString()) : QString());
}

// Sorts the grid by the clicked column.
void TXDGridEditFrame::TitleClick(int column, bool addColumn)
{
    DbDataSet *dataSet = DataSet();
    // Out-of-range columns and a disabled IndexSortClickEnabled do nothing. An open editor loses
    // focus first, so its value is posted before sorting.
    if (!sortClickEnabled_ || !dataSet || column < 0 || column >= model_->columnCount())
        return;
    if (XDBGrid->IsEditing())
        XDBGrid->setFocus();
    const QVariant key = keyOfRow(-1);
    const DbFieldDef def = dataSet->fieldDefs().value(model_->Columns()[column].field);
    if (mode_ == TGridMode::Table) {
        // A table with a master source refuses click sorting.
        if (table_->masterSource()) {
            ShowWarning(2025, tableName());
            return;
        }
        if (!sortTable(def.name))
            return;
    } else {
        // Memo fields cannot be sorted in Copy or Query mode.
        if (def.type == DbFieldType::Memo) {
            ShowWarning(2014, GetDataTableName(table_) + QLatin1Char(';') + def.name + QStringLiteral(";Memo"));
            return;
        }
        sortStatement(def.name, addColumn);
    }
    sortColumn_ = column;
    Log(0, objectName() + QStringLiteral("::GridSortorder:") + sortText_, LOG_EDIT);
    // Table mode only reloads. A statement was reopened, so its columns are rebuilt.
    if (mode_ == TGridMode::Table) {
        model_->Reload();
    } else {
        afterModeChange();
    }
    renewLook();
    returnToKey(key);
}

bool TXDGridEditFrame::sortTable(const QString &field)
{
    bool leadsAnIndex = false;
    // Only a field that leads one of the table's indexes can be sorted. Otherwise, or when the
    // switch fails, the previous index name or field list is restored and a beep sounds.
    for (const DbIndexDef &index : table_->tableDef().indexes())
        leadsAnIndex =
            leadsAnIndex || (!index.fields.isEmpty() && index.fields.first().compare(field, Qt::CaseInsensitive) == 0);
    const QString previousFields = table_->indexFieldNames();
    const QString previousIndex = table_->indexName();
    following_ = true;
    const bool sorted = leadsAnIndex && table_->setIndexFieldNames(field);
    if (!sorted) {
        if (!previousIndex.isEmpty())
            table_->setIndexName(previousIndex);
        else
            table_->setIndexFieldNames(previousFields);
    }
    following_ = false;
    if (!sorted) {
        Beep();
        return false;
    }
    sortText_ = field;
    // Table sorting is always ascending.
    sortDescending_ = false;
    return true;
}

void TXDGridEditFrame::sortStatement(const QString &field, bool addColumn)
{
    QStringList items;
    // A Ctrl-click extends the previous click list. A plain click starts from the
    // SQLUPDATE/SortOrder names found in the result.
    if (addColumn) {
        items = clickList_;
    } else if (tZeb_IniFile *file = settings()) {
        // Only names of fields of the result become sort items.
        for (const QString &name : file->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("SortOrder"), QString())
                                       .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int index = FieldIndexOf(query_.get(), name.trimmed().remove(QLatin1Char('"')));
            if (index >= 0)
                items << QuoteSqlIdentifier(query_->fieldDefs()[index].name);
        }
    }
    const QString clicked = QuoteSqlIdentifier(field);
    bool listed = false;
    for (const QString &item : std::as_const(items))
        listed = listed || SortKey(item).startsWith(clicked.toUpper());
    // The clicked field goes in front with IGNORE CASE, unless an item already starts with its
    // quoted name.
    if (!listed)
        items.prepend(clicked + QStringLiteral(" IGNORE CASE"));
    // The same order clicked again turns it round.
    const QStringList current = OrderByItems(statement_);
    QStringList currentKeys, newKeys;
    for (const QString &item : current)
        currentKeys << SortKey(item);
    for (const QString &item : std::as_const(items))
        newKeys << SortKey(item);
    // Clicking the same order again reverses it. For example, with "ORDER BY \"Name\" IGNORE CASE"
    // and no SortOrder, clicking Name builds the same keys without DESC, so every item gets DESC;
    // the next click sorts ascending again.
    const bool descending = !current.isEmpty() && currentKeys == newKeys &&
                            !current.join(QLatin1Char(' ')).contains(QStringLiteral(" DESC"), Qt::CaseInsensitive);
    QStringList ordered = items;
    if (descending) {
        for (QString &item : ordered)
            item += QStringLiteral(" DESC");
    }
    clickList_ = items;
    const QString sql = WithoutOrderBy(statement_) + QStringLiteral(" ORDER BY ") + ordered.join(QStringLiteral(", "));
    // If the sorted statement does not open, the whole table opens as a copy and a beep sounds.
    // sortText_ still records the order that was tried.
    if (!openStatement(sql)) {
        openStatement(QStringLiteral("SELECT * FROM ") + QuoteSqlIdentifier(table_->tableName()));
        Beep();
    }
    sortText_ = ordered.join(QStringLiteral(", "));
    sortDescending_ = descending;
}

void TXDGridEditFrame::openMemo(const QModelIndex &index)
{
    // Enter opens a memo only when AutoEditMemo is on and the column is a memo.
    if (!index.isValid() || !autoEditMemo_ || !model_->Columns().value(index.column()).memo)
        return;
    const TXDGridColumn &column = model_->Columns()[index.column()];
    // The dialog is read-only in Query mode, for read-only columns, and when mayEdit refuses. Text
    // is written back through the model only when the dialog is accepted and the field is
    // editable.
    const bool editable = mode_ != TGridMode::Query && !column.readOnly && mayEdit(index.row());
    QString text = model_->data(index, Qt::EditRole).toString();
    const QString caption =
        GetFieldCaption(DataSet()->field(column.field), Settings().language, false, QString(), settings());
    if (EditMemoText(this, caption, text, editable, editColour_) && editable)
        model_->setData(index, text, Qt::EditRole);
}

void TXDGridEditFrame::CustomizeGrid()
{
    // Not offered for queries, whose fields are not the table's.
    if (mode_ == TGridMode::Query)
        return;
    SaveLayout();
    tZeb_IniFile *file = settings();
    if (!file)
        return;
    // The dialog gets every stored layout text, with the current one taken from the live header so
    // unsaved widths are included.
    TColumnLayouts layouts{layoutNames_, layoutName_, {}};
    for (const QString &name : std::as_const(layoutNames_))
        layouts.texts[name] = file->ReadString(reviewSection(), name, QString());
    layouts.texts[layoutName_] = LayoutText();
    if (!EditColumnLayout(this, layouts, FieldNamesOf(DataSet()), DataSet(), file))
        return;
    layoutNames_ = layouts.names;
    layoutName_ = layouts.current;
    // Names, current name and every layout text are written back, then the chosen layout is
    // applied and saved from the rebuilt header.
    file->WriteString(reviewSection(), QStringLiteral("LINENAMES"), layoutNames_.join(QLatin1Char(',')));
    file->WriteString(reviewSection(), QStringLiteral("DEFAULTLINE"), layoutName_);
    for (auto it = layouts.texts.cbegin(); it != layouts.texts.cend(); ++it)
        file->WriteString(reviewSection(), it.key(), it.value());
    SetupColumns(layouts.texts.value(layoutName_));
    SaveLayout();
}

void TXDGridEditFrame::AttachDeleteHelper()
{
    // Creates the helper once, and only when a table is set.
    if (table_ && !deleteHelper_)
        deleteHelper_ = std::make_unique<tDBMaskEditHelper>(this);
}

tDBMaskEditHelper::tDBMaskEditHelper(TXDGridEditFrame *frame) : frame_(frame)
{
    // Registers under the same handler name that tableHandler builds, so commands sent to the
    // table reach this helper.
    RegisterHandler(GetTableName(frame->Table(), 1).remove(QLatin1Char(' ')));
}

bool tDBMaskEditHelper::Execute(const QString &command, const QString &parameters, QString &)
{
    DbTable *table = frame_ ? frame_->Table() : nullptr;
    if (!table)
        return false;
    // A pending grid row is synced first, so the table stands on the row the user sees.
    frame_->SyncDataSet();
    const QString word = command.trimmed().toUpper();
    // AFTERDELETE and DELETECLEANUP are acknowledged without work. CANCELFILTER runs but reports
    // false, as do all other commands except DELETE.
    if (word == QLatin1String("AFTERDELETE") || word == QLatin1String("DELETECLEANUP"))
        return true;
    if (word == QLatin1String("CANCELFILTER")) {
        frame_->CancelFilter();
        return false;
    }
    if (word != QLatin1String("DELETE"))
        return false;
    const QString name = GetTableName(table, 0);
    // DELETE removes the table's current record. NOCONFIRM skips the question, and a locked record
    // is left alone. Every DELETE reports true, whatever happened.
    if (table->isEmpty()) {
        ShowWarning(2016, name);
    } else if (table->isEditing()) {
        ShowError(2001, name);
    } else if (!RecordIsLocked(table, true) &&
               (parameters.trimmed().compare(QStringLiteral("NOCONFIRM"), Qt::CaseInsensitive) == 0 ||
                AskYesNo(2006, name) == MsgButton::Yes)) {
        if (table->remove())
            frame_->Refresh();
        else
            ShowError(0, QStringLiteral("Tabelle:<") + name + QStringLiteral(">;") + table->lastError().text());
    }
    return true;
}
