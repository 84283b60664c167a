/*
 * Builds the pack window and the database information window, and registers a handler that opens
 * them by command. InstallMaintenanceWindows creates the handler as a child of the given owner.
 * The handler answers PACKDATABASE by calling OpenPackWindow and DBSHOWINFO by showing an
 * information form that deletes itself on close. OpenPackWindow holds the automatic backup, runs
 * the pack form modally and releases the hold afterwards. Start hands the checked tables to
 * RunPack and updates the list and status through callbacks while RunPack works.
 */
#include "maintenance/ui/Zeb_PackForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DB_DataModul.h"
#include "maintenance/Zeb_DatabaseInfo.h"
#include "maintenance/Zeb_PackRun.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Database maintenance Pack and Rebuild");

// As a QObject child of the owner, the handler lives as long as the owner; its constructor
// registers it under the name DBMAINTENANCE.
class MaintenanceHandler : public QObject, public TAbstractHandler {
public:
    explicit MaintenanceHandler(QObject *owner) : QObject(owner) { RegisterHandler(QStringLiteral("DBMAINTENANCE")); }
    // Commands are matched without regard to case. Any other command returns false, as does
    // DBSHOWINFO when DBM() gives no module, so the command counts as not handled. The result
    // string is never written.
    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        if (command.compare(QLatin1String("PACKDATABASE"), Qt::CaseInsensitive) == 0) {
            // Only a parameter that is exactly AUTORUN after trimming, in any case, asks for an
            // unattended run; any other parameter opens the window for the user. True is returned
            // even when OpenPackWindow refuses.
            OpenPackWindow(DBM(), parameters.trimmed().compare(QLatin1String("AUTORUN"), Qt::CaseInsensitive) == 0);
            return true;
        }
        if (command.compare(QLatin1String("DBSHOWINFO"), Qt::CaseInsensitive) == 0 && DBM()) {
            auto *form = new TZeb_DatabaseInfoForm(DBM(), DBM()->ServerVersion(), MainWindowForm());
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->show();
            return true;
        }
        return false;
    }
};

} // namespace

TZeb_PackForm::TZeb_PackForm(TDBM *database, QWidget *parent) : QDialog(parent), database_(database)
{
    setObjectName(QStringLiteral("PackForm"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    tables_ = new QListWidget(this);
    // Adds one unchecked, user-checkable row per table name, in the order the database reports
    // them; Start keeps this order when it passes the tables to RunPack.
    for (const QString &table : database_->DataBase->tableNames()) {
        auto *item = new QListWidgetItem(table, tables_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(tables_);
    auto *buttons = new QHBoxLayout;
    auto *selectAll = new QPushButton(QStringLiteral("Select all"), this);
    auto *deselectAll = new QPushButton(QStringLiteral("Deselect all"), this);
    start_ = new QPushButton(QStringLiteral("Start"), this);
    auto *stop = new QPushButton(QStringLiteral("Stop"), this);
    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    // Shared by Select all and Deselect all. It is copied into both slots and captures only this,
    // so it stays valid after the constructor returns.
    const auto checkAll = [this](bool on) {
        for (int i = 0; i < tables_->count(); ++i)
            tables_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(selectAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(deselectAll, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(start_, &QPushButton::clicked, this, &TZeb_PackForm::Start);
    connect(stop, &QPushButton::clicked, this, &TZeb_PackForm::Stop);
    // Accepting ends exec() in OpenPackWindow.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton *button : {selectAll, deselectAll, start_, stop, exit})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    resize(460, 480);
}

QStringList TZeb_PackForm::CheckedTables() const
{
    QStringList checked;
    for (int i = 0; i < tables_->count(); ++i)
        if (tables_->item(i)->checkState() == Qt::Checked)
            checked << tables_->item(i)->text();
    return checked;
}

QString TZeb_PackForm::StatusText() const
{
    return status_->text();
}

void TZeb_PackForm::Start()
{
    // Stays disabled until RunPack returns, so Start cannot be clicked again during a run; Stop
    // only sets the flag that the stopRequested callback reads.
    start_->setEnabled(false);
    stopRequested_ = false;
    // items and tables are filled in the same order, so a row index from RunPack points into both.
    // With tables A, B and C, and only A and C checked, row 1 means C.
    QList<QListWidgetItem *> items;
    QStringList tables;
    for (int i = 0; i < tables_->count(); ++i)
        if (tables_->item(i)->checkState() == Qt::Checked) {
            items << tables_->item(i);
            tables << tables_->item(i)->text();
        }
    TPackCallbacks callbacks;
    // These callbacks capture locals by reference, so they may only be called while RunPack runs
    // inside this call.
    callbacks.started = [&](int row, const QString &table) {
        tables_->setCurrentItem(items.at(row));
        status_->setText(table);
        setWindowTitle(kCaption + QStringLiteral(" - ") + table);
    };
    // Each table is unchecked once it is packed. After a stopped run, only the unpacked tables
    // stay checked, and the next Start continues with them.
    callbacks.packed = [&](int row) { items.at(row)->setCheckState(Qt::Unchecked); };
    callbacks.stopRequested = [this] { return stopRequested_; };
    RunPack(database_, tables, callbacks);
    setWindowTitle(kCaption);
    status_->setText(QStringLiteral("done"));
    start_->setEnabled(true);
}

// Start runs synchronously, so accept() comes only after it returns, and it closes the dialog
// whether or not Stop was pressed.
void TZeb_PackForm::RunAll()
{
    for (int i = 0; i < tables_->count(); ++i)
        tables_->item(i)->setCheckState(Qt::Checked);
    Start();
    accept();
}

bool OpenPackWindow(TDBM *database, bool autoRun, int)
{
    if (!database)
        return false;
    // When the automatic backup cannot be held, warning 4020 is shown and no form is built.
    if (!HoldAutoBackupForPack()) {
        ShowWarning(4020, QStringLiteral("Pack"));
        return false;
    }
    TZeb_PackForm form(database, MainWindowForm());
    // A zero-delay timer runs RunAll inside exec()'s event loop. If RunAll were called directly,
    // its accept() would come before exec(), and the window would then open and wait for the user.
    if (autoRun)
        QTimer::singleShot(0, &form, &TZeb_PackForm::RunAll);
    form.exec();
    // Runs once exec() returns, whether the user pressed Exit or RunAll accepted.
    ReleaseAutoBackupAfterPack();
    return true;
}

TZeb_DatabaseInfoForm::TZeb_DatabaseInfoForm(TDBM *database, const QString &serverVersion, QWidget *parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("DatabaseInfoForm"));
    setWindowTitle(QStringLiteral("Database Information"));
    auto *layout = new QFormLayout(this);
    // Adds one row per caption/value pair. lines_ keeps the value labels in the same order, so
    // LineText(i) gives the i-th value.
    for (const auto &[caption, value] : DatabaseInfoLines(database, serverVersion)) {
        auto *label = new QLabel(value, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addRow(caption + QLatin1Char(':'), label);
        lines_ << label;
    }
    auto *addresses = new QPlainTextEdit(MachineAddresses(), this);
    addresses->setReadOnly(true);
    addresses->setMaximumHeight(90);
    layout->addRow(QStringLiteral("IP-Adressen:"), addresses);
    resize(560, 360);
}

QString TZeb_DatabaseInfoForm::LineText(int index) const
{
    // For an index out of range, value() yields null, so the result is an empty string.
    return lines_.value(index) ? lines_.value(index)->text() : QString();
}

int TZeb_DatabaseInfoForm::LineCount() const
{
    return int(lines_.size());
}

void InstallMaintenanceWindows(QObject *owner)
{
    new MaintenanceHandler(owner);
}
