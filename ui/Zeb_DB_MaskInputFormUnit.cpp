/*
 * Opens a table's mask frame in its own dialog window, at most one window per table name, and
 * closes it by posting or cancelling its record. ShowMaskWindow builds the window around a frame
 * from the factory, sometimes on a clone of the data source, and starts it with an ADD or EDIT
 * command. Every window registers itself in a shared list that FindMaskWindow searches by object
 * name. F2, Escape, the two buttons and closing all go through Finish, which may post the record
 * and, for a new linked record, run the link back into the target data set.
 */
#include "ui/Zeb_DB_MaskInputFormUnit.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_FieldConfigDataLink.h"
#include "data/engine/Zeb_DbTable.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Windows join this list in the constructor and leave it in the destructor; QPointer entries also
// read null once their window is deleted.
QList<QPointer<TZeb_DBMaskInputForm>> &OpenWindows()
{
    static QList<QPointer<TZeb_DBMaskInputForm>> windows;
    return windows;
}

void TraceWindow(const QString &text, int level)
{
    Trace(text, QStringLiteral("ShowMaskWindow"), level);
}

} // namespace

TZeb_DBMaskInputForm::TZeb_DBMaskInputForm(const QString &tableName, QWidget *parent) : QDialog(parent)
{
    // The name tableName_FORM is the key FindMaskWindow compares without regard to case, so a
    // second call for the same table reuses this window.
    setObjectName(tableName + QStringLiteral("_FORM"));
    setWindowTitle(tableName);
    setAttribute(Qt::WA_DeleteOnClose);
    OpenWindows() << this;
}

TZeb_DBMaskInputForm::~TZeb_DBMaskInputForm()
{
    OpenWindows().removeAll(this);
    // The frame goes before the clone is freed, since it was initialised on the clone.
    delete Frame;
    Frame = nullptr;
    if (TZebDataSource *clone = Clone; clone && DBM())
        DBM()->FreeCloneDataSource(clone);
}

TZeb_DBMaskInputForm *FindMaskWindow(const QString &tableName)
{
    const QString name = tableName + QStringLiteral("_FORM");
    for (const QPointer<TZeb_DBMaskInputForm> &window : std::as_const(OpenWindows())) {
        if (window && window->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return window;
    }
    return nullptr;
}

bool TZeb_DBMaskInputForm::Finish(bool save)
{
    // finishing_ stops a nested call while PostDataSet runs; once finished, later calls return
    // true and do nothing.
    if (finishing_ || finished_)
        return finished_;
    finishing_ = true;
    bool refused = false;
    DbDataSet *table = Frame ? Frame->DataTable() : nullptr;
    if (table && (table->isEditing() || Kind == MASKWINDOW_EDIT))
        refused = !Frame->PostDataSet(table, !save, nullptr, false);
    finishing_ = false;
    if (table && table->isEditing())
        return false; // a record still being edited keeps the window open
    finished_ = true;
    // ok is false only when the post was refused on cancel: Escape (save false) with PostDataSet
    // returning false gives Rejected and no link back, while a refused post on save still gives
    // Accepted.
    const bool ok = !(refused && !save);
    if (ok)
        linkBack();
    // done() closes the window; being deleted on close, it goes once control
    // is back in the event loop.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

void TZeb_DBMaskInputForm::linkBack()
{
    // Only a new linked record with MASKWINDOW_LINKBACK set runs LinkSpec from the window's table
    // into Target, posting Target when MASKWINDOW_POSTTARGET is set.
    if (!(Flags & MASKWINDOW_LINKBACK) || Kind != MASKWINDOW_LINKNEW || !Frame || !Frame->DataTable())
        return;
    if (!Target) {
        TraceWindow(QStringLiteral("%1: the target is gone, the link back is skipped").arg(objectName()),
                    TRACE_WARNING);
        return;
    }
    RunDataLink(Frame->DataTable(), Target, LinkSpec, (Flags & MASKWINDOW_POSTTARGET) != 0);
    // The window worked on its own copy of the table: the shared one reads the new record.
    if (SourceTable && !SourceTable->isEditing())
        SourceTable->refresh();
}

void TZeb_DBMaskInputForm::keyPressEvent(QKeyEvent *event)
{
    // F2 finishes with save and Escape without; neither key reaches QDialog's own key handling.
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Escape) {
        Finish(event->key() == Qt::Key_F2);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TZeb_DBMaskInputForm::closeEvent(QCloseEvent *event)
{
    // A close that Finish refuses, because a record is still being edited, is ignored; Finish sets
    // finished_ before done(), so the close that follows passes straight through.
    if (!finished_ && !Finish(false)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ShowMaskWindow(const TMaskFrameFactory &frameClass, const QString &linkSpec, int question, int kind, int flags,
                    DbDataSet *target, TZebDataSource *source)
{
    DbDataSet *table = source ? source->DataSet() : nullptr;
    if (!table || !frameClass)
        return false;
    const QString tableName = GetDataTableName(table);
    // The field follows the first ",", also after an empty link name.
    const QString fieldName = linkSpec.section(QLatin1Char(','), 1, 1).trimmed();
    const DbField *field = target && !fieldName.isEmpty() ? target->findField(fieldName) : nullptr;
    const QString text = field ? field->asString() : QString();
    // The question gets the table name and the field text joined by ";", and any answer but Yes
    // stops here.
    if (question > 0 && AskYesNo(question, tableName + QLatin1Char(';') + text) != MsgButton::Yes)
        return false;
    // An open window for this table is only brought forward: this call's kind, flags and target
    // are not applied to it.
    if (TZeb_DBMaskInputForm *open = FindMaskWindow(tableName)) {
        open->show();
        open->raise();
        open->activateWindow();
        return true;
    }
    auto *form = new TZeb_DBMaskInputForm(tableName);
    form->Kind = kind;
    form->Flags = flags;
    form->LinkSpec = linkSpec;
    form->Target = target;
    form->SourceTable = table;
    TZeb_DB_MaskInputFrame *frame = frameClass(form);
    form->Frame = frame;
    if (!frame || frame->InstanceCount(0) == 0) {
        ShowError(0, (frame ? frame->objectName() : QStringLiteral("?")) +
                         QStringLiteral(" Anzeige nicht möglich; ;tMaskEditMain.getRefCount() ist nicht gesetzt"));
        delete form;
        return false;
    }
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(frame);
    auto *buttons = new QDialogButtonBox(form);
    QPushButton *save = buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(save, &QPushButton::clicked, form, [form] { form->Finish(true); });
    QObject::connect(cancel, &QPushButton::clicked, form, [form] { form->Finish(false); });
    layout->addWidget(buttons);
    TZebDataSource *frameSource = source;
    // A new linked record is entered in a clone of the table, which linkBack later makes the
    // shared table read; if cloning fails the frame uses the source itself.
    if (kind == MASKWINDOW_LINKNEW && DBM()) {
        form->Clone = DBM()->CloneDataSource(tableName, true, table, source, false);
        if (form->Clone)
            frameSource = form->Clone;
    }
    frame->InitMaskFrame(frameSource, nullptr, QString());
    if (flags & MASKWINDOW_HIDELIST)
        frame->PageControl_B->hide();
    if (flags & MASKWINDOW_NOTOOLBAR)
        frame->ToolBar1->hide();
    if (flags & MASKWINDOW_ONTOP)
        form->setWindowFlag(Qt::WindowStaysOnTopHint);
    QString ignored;
    // An empty link name means ADD and then copying the text into the new record's field of the
    // same name, if the record is in insert state; otherwise ADD gets XDATALINK with the target's
    // handle and the whole link spec, so the command names the target without its address.
    if (kind == MASKWINDOW_LINKNEW && target && linkSpec.section(QLatin1Char(','), 0, 0).trimmed().isEmpty()) {
        // Without a link the new record takes the text into its field of the same name.
        frame->Execute(QStringLiteral("ADD"), QString(), ignored);
        DbDataSet *created = frame->DataTable();
        DbField *same = created && created->state() == DbDataSetState::Insert && !fieldName.isEmpty()
                            ? created->findField(fieldName)
                            : nullptr;
        if (same) {
            same->setValue(text);
            frame->ShowFields();
        }
    } else if (kind == MASKWINDOW_LINKNEW && target)
        frame->Execute(QStringLiteral("ADD"), QStringLiteral("XDATALINK=(%1,%2)").arg(DataSetHandle(target), linkSpec),
                       ignored);
    else if (kind == MASKWINDOW_EDIT)
        frame->Execute(QStringLiteral("EDIT"), QString(), ignored);
    // A modal window returns whether it was accepted; any other returns true as soon as it is
    // shown, before it is finished.
    if (flags & MASKWINDOW_MODAL)
        return form->exec() == QDialog::Accepted;
    form->show();
    return true;
}
