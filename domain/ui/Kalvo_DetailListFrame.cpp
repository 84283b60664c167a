/*
 * Provides the detail lists that sit inside an owner mask, such as contacts and special prices,
 * edited directly in a grid. InitMaskFrame seeds default columns, binds the grid, and subscribes
 * guards to the table's before-insert, before-edit and before-delete events. Each guard asks the
 * owner via CHECKACCESS whether its record may be changed. When the master table scrolls, one grid
 * refresh is queued for however many moves arrive, and focus in the grid activates the list
 * towards its owner. The two subclasses keep per-class instance counters: the contact list marks
 * UPDATEDATASET imports for its update rules, and the special-price list copies the address Name
 * into new rows.
 */
#include "domain/ui/Kalvo_DetailListFrame.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_TableSettings.h"
#include "domain/Kalvo_AddressRules.h"

#include <QEvent>
#include <QVBoxLayout>

bool IsImportUpdate(const QString &command, const QString &parameters)
{
    // Any other command is not an import update, whatever its parameters.
    if (command.compare(QLatin1String("UPDATEDATASET"), Qt::CaseInsensitive) != 0)
        return false;
    // The mode is the second space-separated word, compared in upper case, so "x import" and "x
    // IMPORT" match alike.
    const QString mode = ExtractWord(2, parameters, QStringLiteral(" ")).toUpper();
    return mode == QLatin1String("IMPORT") || mode == QLatin1String("EDIT") || mode == QLatin1String("INSERT");
}

TKalvo_DetailListFrame::TKalvo_DetailListFrame(QWidget *parent) : TMaskEditMainFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new TXDGridEditFrame(this);
    Grid->setObjectName(QStringLiteral("XDG_Detail"));
    layout->addWidget(Grid);
    // Lets eventFilter see the grid's focus-in and activate the list.
    Grid->XDBGrid->installEventFilter(this);
}

TKalvo_DetailListFrame::~TKalvo_DetailListFrame() = default;

void TKalvo_DetailListFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName)
{
    // The list's first columns, until the user arranges them.
    DbDataSet *detail = source ? source->DataSet() : nullptr;
    // Default columns are written only when the frame has some and the source yields a table with
    // settings.
    tIniVarFile *file = detail && !DefaultColumns.isEmpty() ? GetTableSettings(detail) : nullptr;
    if (tZeb_IniFile *settings = file ? file->MainFile() : nullptr) {
        const QString section = GetDataTableName(detail) + QStringLiteral("_REVIEW");
        // An existing Default entry is kept, so a column arrangement already stored is never
        // overwritten.
        if (!settings->ValueExists(section, QStringLiteral("Default")))
            settings->WriteString(section, QStringLiteral("Default"), DefaultColumns);
    }
    // Without a grid argument the frame's own Grid is bound; DataTable() is only valid after this
    // call.
    TMaskEditMainFrame::InitMaskFrame(source, grid ? grid : Grid, handlerName);
    DbDataSet *table = DataTable();
    if (!table)
        return;
    // The rights check lets a refused delete right pass when the right has no
    // name; the rows of a record that is not to be changed stay as they are
    // on every path (grid cells, keys, commands).
    auto refuse = [this](DbDataSet &rows) { return &rows != DataTable() || !OwnerReadOnly(); };
    insertGuard_ = table->events.beforeInsert.subscribe(refuse);
    // The table reads the master's rows when the master moves; the grid
    // reads them again once that is done, and once for a burst of moves.
    auto *linked = qobject_cast<DbTable *>(table);
    if (linked && linked->masterSource()) {
        masterHook_ = linked->masterSource()->events.afterScroll.subscribe([this](DbDataSet &) {
            // std::exchange returns the old flag: a second scroll before the queued call runs
            // finds true and queues nothing more.
            if (std::exchange(refreshQueued_, true))
                return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before refreshing, so a scroll during the refresh queues a new one.
                    refreshQueued_ = false;
                    // The grid may still be unbound when the queued call runs.
                    if (GridFrame() && GridFrame()->Table())
                        GridFrame()->Refresh();
                },
                Qt::QueuedConnection);
        });
    }
    editGuard_ = table->events.beforeEdit.subscribe(refuse);
    deleteGuard_ = table->events.beforeDelete.subscribe(refuse);
}

bool TKalvo_DetailListFrame::OwnerReadOnly() const
{
    // No owner, or an owner that is the list itself, means no question is sent and the list stays
    // writable.
    if (OwnerHandler().isEmpty() || OwnerHandler().compare(HandlerName(), Qt::CaseInsensitive) == 0)
        return false;
    QString flags;
    SendCommandFull(OwnerHandler(), QStringLiteral("CHECKACCESS"), QString(), flags);
    // Any non-blank answer counts as read-only; an empty or all-space answer does not.
    return !flags.trimmed().isEmpty();
}

QString TKalvo_DetailListFrame::GetAccessFlags(DbDataSet *table)
{
    // Three zeros refuse add, edit and delete alike; otherwise the base flags apply.
    return OwnerReadOnly() ? QStringLiteral("0,0,0") : TMaskEditMainFrame::GetAccessFlags(table);
}

void TKalvo_DetailListFrame::ActivateFrame(const QString &handler)
{
    TMaskEditMainFrame::ActivateFrame(handler);
    // The same self-owner check as OwnerReadOnly keeps the list from sending commands to itself.
    if (OwnerHandler().isEmpty() || OwnerHandler().compare(HandlerName(), Qt::CaseInsensitive) == 0)
        return;
    SendCommand(OwnerHandler(), QStringLiteral("ACTIVEHANDLER"), HandlerName());
    if (SelectOwnerTab)
        SendCommand(OwnerHandler(), QStringLiteral("SELECT_TS_D"), ExtractWord(1, HandlerName(), QStringLiteral("_")));
}

bool TKalvo_DetailListFrame::InsertDataSet(DbDataSet *table, const QString &)
{
    // The rows are edited in the grid's cells: a new row is added there.
    if (!table || !GridFrame())
        return false;
    auto *detail = qobject_cast<DbTable *>(table);
    // A detail row needs a master record: with an empty master, warning 2040 is shown and nothing
    // is added.
    if (detail && detail->masterSource() && detail->masterSource()->isEmpty()) {
        ShowWarning(2040, GetDataTableName(table), this);
        return false;
    }
    GridFrame()->AddRow();
    return true;
}

bool TKalvo_DetailListFrame::EditDataSet(DbDataSet *table)
{
    if (!table || !GridFrame())
        return false;
    // There is no row to edit in an empty table; warning 2016 is shown instead.
    if (table->isEmpty()) {
        ShowWarning(2016, GetDataTableName(table), this);
        return false;
    }
    GridFrame()->EditRow();
    return true;
}

bool TKalvo_DetailListFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Focus in the grid activates the list with an empty handler; the event itself always goes on
    // to the base filter.
    if (event->type() == QEvent::FocusIn && Grid && watched == Grid->XDBGrid)
        ActivateFrame(QString());
    return TMaskEditMainFrame::eventFilter(watched, event);
}

namespace {

// A function-local counter per class, shared by all its instances.
int &contactFrames()
{
    static int count = 0;
    return count;
}

int &specialPriceFrames()
{
    static int count = 0;
    return count;
}

} // namespace

TKalvo_AnsprechpartnerFrame::TKalvo_AnsprechpartnerFrame(QWidget *parent) : TKalvo_DetailListFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_AnsprechpartnerFrame"));
    DefaultColumns = QStringLiteral("Anrede:70,Vorname:100,Name:130,Funktion:150,Telefon:120,Handy:110,E_Mail:200");
    InstanceCount(1);
}

TKalvo_AnsprechpartnerFrame::~TKalvo_AnsprechpartnerFrame()
{
    InstanceCount(-1);
}

int TKalvo_AnsprechpartnerFrame::InstanceCount(int delta)
{
    // Returns the count after the change, e.g. 0 → 1 for the first frame.
    return contactFrames() += delta;
}

bool TKalvo_AnsprechpartnerFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    if (!IsImportUpdate(command, parameters))
        return TKalvo_DetailListFrame::Execute(command, parameters, result);
    // Only for this command: the commands it sends on the way (CHECKACCESS) come back here.
    importUpdate_ = true;
    const bool handled = TKalvo_DetailListFrame::Execute(command, parameters, result);
    // Reset right after the base call, so later updates use the normal rules.
    importUpdate_ = false;
    return handled;
}

void TKalvo_AnsprechpartnerFrame::UpdateDataset(DbDataSet *table, int mode)
{
    TKalvo_DetailListFrame::UpdateDataset(table, mode);
    // The contact rules run only while the row is being edited, after the base update.
    if (table && table->isEditing())
        ApplyContactUpdate(table, importUpdate_);
}

TKalvo_SonderpreislisteFrame_1::TKalvo_SonderpreislisteFrame_1(QWidget *parent) : TKalvo_DetailListFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_SonderpreislisteFrame_1"));
    DefaultColumns = QStringLiteral(
        "ArtikelNummer:90,Bezeichnung:170,KundenArtikelNummer:110,Sonderpreis:80,Kundennummer:80,Name:150");
    // A special-price list does not bring its owner tab to the front on activation.
    SelectOwnerTab = false;
    InstanceCount(1);
}

TKalvo_SonderpreislisteFrame_1::~TKalvo_SonderpreislisteFrame_1()
{
    InstanceCount(-1);
}

int TKalvo_SonderpreislisteFrame_1::InstanceCount(int delta)
{
    return specialPriceFrames() += delta;
}

bool TKalvo_SonderpreislisteFrame_1::TableBeforePost(DbDataSet *table)
{
    auto *detail = qobject_cast<DbTable *>(table);
    DbDataSet *master = detail ? detail->masterSource() : nullptr;
    // Applies only to inserted rows whose master is a non-empty "Adressen" table, matched
    // case-insensitively.
    if (table->state() == DbDataSetState::Insert && master && !master->isEmpty() &&
        GetDataTableName(master).compare(QLatin1String("Adressen"), Qt::CaseInsensitive) == 0) {
        DbField *name = table->findField(QStringLiteral("Name"));
        DbField *customer = master->findField(QStringLiteral("Name"));
        // Only an empty Name is filled; a name the user typed is kept.
        if (name && customer && name->asString().isEmpty())
            name->setValue(customer->value());
    }
    // The base check still runs after the fill and decides the result.
    return TKalvo_DetailListFrame::TableBeforePost(table);
}
