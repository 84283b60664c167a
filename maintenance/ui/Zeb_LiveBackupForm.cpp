/*
 * The Live Backup and Restore window. The frame talks to the backup module only through command
 * text: through SendCommand when the module lives in this process, otherwise through the station
 * network to a station with the role "BackupServer". It registers with REGISTERGUI, and the module
 * answers ACCEPTGUI or REJECTGUI. After acceptance the frame requests infos, settings and table
 * and backup lists, whose answers come back to Execute as SET… commands. Start sends the chosen
 * tables and flags, and the progress and status commands drive the shared progress dialog. The
 * form wraps the frame and reads the words AUTOCLOSE and SILENT, and the installed opener keeps at
 * most one form open.
 */
#include "maintenance/ui/Zeb_LiveBackupForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UDP_DataModul.h"
#include "core/Zeb_UserInterface.h"
#include "maintenance/Zeb_BackupPlan.h"
#include "maintenance/Zeb_DB_BackupDatamodul.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("DBBACKUPDATAMODUL");
const QString kFrameHandler = QStringLiteral("BACKUPGUI");
const QString kFormHandler = QStringLiteral("LOCALGUI");
const QString kOwner = QStringLiteral("BACKUPGUI");

// The QPointer turns null once the form is deleted on close, and that lets the opener build a new
// one.
QPointer<TZeb_LiveBackupForm> g_openForm;

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The progress titles and texts of "Backup", "Restore", "Save" and "Load".
int progressOffset(const QString &kind)
{
    const QStringList kinds = {QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Save"),
                               QStringLiteral("Load")};
    // An unknown kind gives indexOf −1, which is clamped to 0 and treated as "Backup". For
    // example, "Load" gives 3, so the title is message 4009 and the text is 4010+3.
    return std::max<int>(0, kinds.indexOf(kind));
}

} // namespace

TZeb_DB_BackupFrame::TZeb_DB_BackupFrame(bool restoreMode, TZeb_UDP_DataModul *stations, QWidget *parent)
    : TZebBaseFrame(parent), restoreMode_(restoreMode), stations_(stations)
{
    setObjectName(QStringLiteral("DB_BackupFrame"));
    auto *layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    if (restoreMode_) {
        history_ = new QTreeWidget(this);
        history_->setHeaderLabel(QStringLiteral("Sicherungen"));
        connect(history_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { SelectBackup(item); });
        layout->addWidget(history_, 2);
    } else {
        source_ = new QLabel(this);
        target_ = new QLabel(this);
        layout->addWidget(source_);
        layout->addWidget(target_);
    }
    tables_ = new QListWidget(this);
    // itemChanged also fires when a check box toggles, which keeps the count and the Start button
    // current.
    connect(tables_, &QListWidget::itemChanged, this, &TZeb_DB_BackupFrame::updateCount);
    layout->addWidget(tables_, 3);
    overwrite_ = new QCheckBox(QStringLiteral("&Overwrite Tables"), this);
    layout->addWidget(overwrite_);
    if (!restoreMode_) {
        keepIndexes_ = new QCheckBox(QStringLiteral("&Keep Indexes in Backup Tables"), this);
        compress_ = new QCheckBox(QStringLiteral("&Compress Backup Files"), this);
        layout->addWidget(keepIndexes_);
        layout->addWidget(compress_);
    }
    auto *buttons = new QHBoxLayout;
    auto *selectAll = new QPushButton(QStringLiteral("Select All"), this);
    auto *deselectAll = new QPushButton(QStringLiteral("Deselect All"), this);
    start_ = new QPushButton(QStringLiteral("Start"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    const auto checkAll = [this](bool on) {
        for (int i = 0; i < tables_->count(); ++i)
            tables_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(selectAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(deselectAll, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(start_, &QPushButton::clicked, this, &TZeb_DB_BackupFrame::Start);
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    buttons->addWidget(selectAll);
    buttons->addWidget(deselectAll);
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    count_ = new QLabel(this);
    layout->addWidget(count_);
    // The frame stays disabled until the module answers ACCEPTGUI.
    setEnabled(false);
    updateCount();
    RegisterHandler(kFrameHandler);
}

TZeb_DB_BackupFrame::~TZeb_DB_BackupFrame()
{
    // REJECTGUI clears registered_, so a rejected frame sends no UNREGISTERGUI.
    if (registered_)
        sendToModule(QStringLiteral("UNREGISTERGUI"), kFrameHandler + QLatin1Char('=') + location());
    if (stations_)
        stations_->Unregister(kOwner);
}

QString TZeb_DB_BackupFrame::location() const
{
    // The registration entry tells the module where to answer: the local form handler when the
    // module is in this process, otherwise this station's ident key so replies travel back over
    // the network.
    return serverKey_.isEmpty() || !stations_ ? kFormHandler : stations_->AppIdentKey();
}

void TZeb_DB_BackupFrame::Connect(int searchMs)
{
    // With no module in this process, the frame searches the network for a BackupServer station
    // for up to searchMs. Without a station network it stops at the first status message.
    if (!BackupModule()) {
        setStatus(4003);
        if (!stations_)
            return;
        setStatus(4005);
        const TUDPConnectionInfo *server =
            stations_->Connect(QStringLiteral("<ALL>"), QStringLiteral("BackupServer"), searchMs);
        if (!server) {
            setStatus(4004);
            return;
        }
        serverKey_ = server->AppIdentKey;
        // Only the disconnect of the chosen server disables the frame; the owner name is the key
        // Unregister removes in the destructor.
        stations_->RegisterOnDisconnect(kOwner, [this](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
            if (connection->AppIdentKey == serverKey_) {
                setStatus(4016);
                setEnabled(false);
            }
        });
    }
    // Set before sending, so the destructor unregisters even if no answer ever comes.
    registered_ = true;
    sendToModule(QStringLiteral("REGISTERGUI"), kFrameHandler + QLatin1Char('=') + location());
}

void TZeb_DB_BackupFrame::sendToModule(const QString &command, const QString &arguments)
{
    // An empty serverKey_ means the module is local. A remote module gets the command and its
    // arguments joined by one space into a single text.
    if (serverKey_.isEmpty())
        SendCommand(kModule, command, arguments);
    else if (stations_)
        stations_->SendCommand(serverKey_, kModule,
                               arguments.isEmpty() ? command : command + QLatin1Char(' ') + arguments);
}

void TZeb_DB_BackupFrame::setStatus(int number, const QString &arguments)
{
    status_->setText(QStringLiteral("Status: ") + MessageText(number, arguments));
}

QString TZeb_DB_BackupFrame::StatusText() const
{
    return status_->text();
}

QStringList TZeb_DB_BackupFrame::CheckedTables() const
{
    QStringList checked;
    for (int i = 0; i < tables_->count(); ++i)
        if (tables_->item(i)->checkState() == Qt::Checked)
            checked << tables_->item(i)->text();
    return checked;
}

void TZeb_DB_BackupFrame::updateCount()
{
    const int checked = int(CheckedTables().size());
    count_->setText(QStringLiteral("%1 selected Datatables").arg(checked));
    // Start is usable only while at least one table is checked.
    start_->setEnabled(checked > 0);
}

void TZeb_DB_BackupFrame::fillTables(const QString &list)
{
    // Exclusions are "|"-separated and compared without case, and they come from the last
    // SETBACKUPSETTINGS.
    const QStringList excluded = exclude_.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Blocking itemChanged avoids a recount for every added item; updateCount runs once at the
    // end.
    QSignalBlocker block(tables_);
    tables_->clear();
    for (const QString &table : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        auto *item = new QListWidgetItem(table, tables_);
        // A set onlyTable_ checks just that table. Otherwise restore checks all, and backup checks
        // all but the excluded ones. With exclusion "LOG|TEMP" and list "ADR,log", ADR is checked
        // and log is not.
        const bool checked = onlyTable_.isEmpty() ? restoreMode_ || !excluded.contains(table, Qt::CaseInsensitive)
                                                  : table.compare(onlyTable_, Qt::CaseInsensitive) == 0;
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    updateCount();
}

void TZeb_DB_BackupFrame::fillHistory(const QString &list)
{
    history_->clear();
    const QLocale locale = QLocale::system();
    for (const QString &path : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = QFileInfo(path).fileName();
        // Names that yield a valid time are grouped under year and then month nodes, and the rest
        // go to the top level under their file name.
        const QDateTime time = BackupNameTime(name);
        QTreeWidgetItem *parent = nullptr;
        QString text = name;
        if (time.isValid()) {
            // Finds a node with this label under the parent (or at the top level), or creates it,
            // so each year and month appears once.
            const auto child = [](QTreeWidgetItem *under, QTreeWidget *tree, const QString &label) {
                const int count = under ? under->childCount() : tree->topLevelItemCount();
                for (int i = 0; i < count; ++i) {
                    QTreeWidgetItem *item = under ? under->child(i) : tree->topLevelItem(i);
                    if (item->text(0) == label)
                        return item;
                }
                return under ? new QTreeWidgetItem(under, {label}) : new QTreeWidgetItem(tree, {label});
            };
            QTreeWidgetItem *year = child(nullptr, history_, QString::number(time.date().year()));
            parent = child(year, history_, locale.monthName(time.date().month()));
            text = locale.toString(time, QLocale::ShortFormat);
        }
        auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(history_, {text});
        // Only leaf entries carry a path; year and month nodes have none.
        item->setData(0, Qt::UserRole, path);
    }
    history_->expandAll();
}

void TZeb_DB_BackupFrame::SelectBackup(QTreeWidgetItem *item)
{
    const QString path = item ? item->data(0, Qt::UserRole).toString() : QString();
    // Clicks on year or month nodes end here.
    if (path.isEmpty())
        return;
    sendToModule(QStringLiteral("LOADBACKUP"), path);
    // The answer, SETDATABASEBKTABLELIST, also closes the load's progress.
    sendToModule(QStringLiteral("GETDATABASEBKTABLELIST"), kFrameHandler);
}

void TZeb_DB_BackupFrame::Start()
{
    QString tables;
    // Every table gets a trailing comma. With A and B checked, overwrite on, indexes off and
    // compress on, the backup text is "A,B,;TRUE;FALSE;TRUE".
    for (const QString &table : CheckedTables())
        tables += table + QLatin1Char(',');
    if (restoreMode_)
        sendToModule(QStringLiteral("RESTOREDATABASE"), tables + QLatin1Char(';') + boolText(overwrite_->isChecked()));
    else
        sendToModule(QStringLiteral("BACKUPDATABASE"), tables + QLatin1Char(';') + boolText(overwrite_->isChecked()) +
                                                           QLatin1Char(';') + boolText(keepIndexes_->isChecked()) +
                                                           QLatin1Char(';') + boolText(compress_->isChecked()));
}

void TZeb_DB_BackupFrame::showProgress(const QString &arguments)
{
    // The first field picks the kind and the second is the progress maximum; a missing field reads
    // as 0.
    const QStringList parts = arguments.split(QLatin1Char(';'));
    const int offset = progressOffset(parts.value(0));
    ::ShowProgress(MessageText(4006 + offset, QString()), parts.value(1).toInt(),
                   MessageText(4010 + offset, QString()));
}

bool TZeb_DB_BackupFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    const QString word = command.toUpper();
    if (word == QLatin1String("ACCEPTGUI")) {
        accepted_ = true;
        setEnabled(true);
        // Locally there is no server to name; remotely the status message gets the server's
        // station and port.
        if (serverKey_.isEmpty()) {
            setStatus(4015);
        } else if (const TUDPConnectionInfo *server = stations_ ? stations_->Connection(serverKey_) : nullptr) {
            setStatus(4014, server->Station + QLatin1Char(';') + QString::number(server->Port));
        }
        sendToModule(QStringLiteral("GETGUIINFOS"));
        // Settings are requested before the table list so that exclude_ is already set when that
        // list is filled, provided the answers arrive in order.
        sendToModule(QStringLiteral("GETBACKUPSETTINGS"), kFrameHandler);
        sendToModule(QStringLiteral("CLEANUPBACKUPFOLDER"), QStringLiteral("False"));
        if (restoreMode_) {
            sendToModule(QStringLiteral("GETDATABASEBKTABLELIST"), kFrameHandler);
            sendToModule(QStringLiteral("GETBACKUPLIST"));
        } else {
            sendToModule(QStringLiteral("GETDATABASETABLELIST"), kFrameHandler);
        }
    } else if (word == QLatin1String("REJECTGUI")) {
        registered_ = false;
        rejected_ = true;
        const TUDPConnectionInfo *server = stations_ ? stations_->Connection(serverKey_) : nullptr;
        setStatus(4017, server ? server->Station + QLatin1Char(';') + QString::number(server->Port) : QString());
        setEnabled(false);
    } else if (word == QLatin1String("DISABLEBACKUPGUI")) {
        setEnabled(false);
    } else if (word == QLatin1String("ENABLEBACKUPGUI")) {
        ::CloseProgress();
        // A rejected or not yet accepted frame stays disabled even after a run ends.
        setEnabled(accepted_);
    } else if (word == QLatin1String("SHOWPROGRESS")) {
        if (!silent_)
            showProgress(parameters);
    } else if (word == QLatin1String("UPDATEPROGRESS")) {
        if (!silent_)
            ::UpdateProgress(parameters.section(QLatin1Char(';'), 0, 0).toInt(),
                             parameters.section(QLatin1Char(';'), 2));
    } else if (word == QLatin1String("SHOWSTATUS")) {
        ::CloseProgress();
        // Shown once the module's run has ended: a box open inside the run
        // would hold it (and its lock) until the user answers.
        if (!silent_)
            QMetaObject::invokeMethod(
                this, [this, parameters] { ShowInfo(0, parameters, this); }, Qt::QueuedConnection);
    } else if (word == QLatin1String("SETBACKUPSETTINGS")) {
        // A fresh settings object is filled from the text, and only the exclusions, overwrite,
        // indexes and compress flags are taken from it.
        TBackupSettings settings;
        ApplyBackupSettingsText(parameters, settings);
        exclude_ = settings.BackupExclude;
        overwrite_->setChecked(settings.OverwriteTable);
        // The index and compress boxes exist only in backup mode.
        if (keepIndexes_) {
            keepIndexes_->setChecked(settings.KeepIndexes);
            compress_->setChecked(settings.Compress);
        }
    } else if (word == QLatin1String("SETBACKUPLIST")) {
        if (history_)
            fillHistory(parameters);
    } else if (word == QLatin1String("SETDATABASETABLELIST")) {
        if (!restoreMode_)
            fillTables(parameters);
    } else if (word == QLatin1String("SETDATABASEBKTABLELIST")) {
        // The table list follows a load: its progress is over.
        ::CloseProgress();
        if (restoreMode_)
            fillTables(parameters);
    } else if (word == QLatin1String("SETGUIINFOS")) {
        const QStringList parts = parameters.split(QLatin1Char(';'));
        // The four fields are source, its detail, target and its detail, and only the backup
        // layout has labels for them.
        if (source_) {
            source_->setText(QStringLiteral("Quelle: ") + parts.value(0) + QStringLiteral("    (") + parts.value(1) +
                             QLatin1Char(')'));
            target_->setText(QStringLiteral("Ziel: ") + parts.value(2) + QStringLiteral("    (") + parts.value(3) +
                             QLatin1Char(')'));
        }
    } else {
        // Any other command goes to the base frame, whose result is returned.
        return TZebBaseFrame::Execute(command, parameters, result);
    }
    return true;
}

TZeb_LiveBackupForm::TZeb_LiveBackupForm(bool restoreMode, const QString &words, TZeb_UDP_DataModul *stations,
                                         QWidget *parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("LiveBackupForm"));
    setWindowTitle(restoreMode ? QStringLiteral("Restore") : QStringLiteral("Live Backup"));
    // Words are upper-cased and split at spaces or commas, so "autoclose, silent" sets both flags.
    const QStringList flags = words.toUpper().split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts);
    autoClose_ = flags.contains(QStringLiteral("AUTOCLOSE"));
    frame_ = new TZeb_DB_BackupFrame(restoreMode, stations, this);
    // SILENT suppresses the progress dialog and the status box.
    frame_->SetSilent(flags.contains(QStringLiteral("SILENT")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame_);
    resize(520, 560);
    TBaseForm::RegisterHandler(kFormHandler);
}

bool TZeb_LiveBackupForm::Execute(const QString &command, const QString &parameters, QString &result)
{
    if (command.compare(QLatin1String("CLOSEBACKUPFORM"), Qt::CaseInsensitive) == 0) {
        // The close is queued because WA_DeleteOnClose would delete the form while its own Execute
        // is still running.
        if (autoClose_)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
    return TBaseForm::Execute(command, parameters, result);
}

void InstallBackupWindows(TZeb_UDP_DataModul *stations)
{
    // The QPointer keeps the opener from handing over a deleted station module; once it is gone,
    // data() is null and the frame can only use a local module.
    QPointer<TZeb_UDP_DataModul> network(stations);
    SetBackupDialogOpener([network](bool restoreMode, const QString &words) {
        // A second request just raises the open form, and its restore mode and words are ignored.
        if (g_openForm) {
            g_openForm->raise();
            g_openForm->activateWindow();
            return;
        }
        auto *form = new TZeb_LiveBackupForm(restoreMode, words, network.data(), MainWindowForm());
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowFlag(Qt::Window);
        g_openForm = form;
        form->show();
        // Connect runs after show so that its status messages appear in a visible window.
        form->Frame()->Connect();
    });
}
