/*
 * A log viewer panel with filter controls on the left and, on the right, a grid of log lines over
 * an info pane. start() loads the log directory and stored level tokens from the main ini file and
 * fills the station and user pick lists. Apply checks the dates, builds a TLogViewFilter and runs
 * ReadLogViewFiles on a worker thread; progress is posted back to the window's thread through
 * QPointer-guarded lambdas, and showResult fills the grid. Purge runs PurgeLogFile over the same
 * files and then calls Apply. Only one worker runs at a time, and worker_ doubles as the busy
 * flag. TZebLogViewForm hosts the frame, and OpenLogViewer keeps a single instance of it.
 */
#include "ui/Zeb_LogViewFrame.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "ui/Zeb_ColumnGrid.h"
#include "ui/Zeb_MaskEdit.h"
#include "ui/Zeb_StatusBar.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Ini section used to translate this frame's captions.
const QString kSection = QStringLiteral("ZebLogViewForm");
const QString kDatePicture = QStringLiteral("dd,mm,yyyy");
// Status bar panel indices, in the order the panels are added in buildControls.
constexpr int kStatusPanel = 0;
constexpr int kCountPanel = 1;
// Number of entries kept in the input history of each choice edit.
constexpr int kHistorySize = 20;

// The QPointer becomes null when the window deletes itself on close, so OpenLogViewer then builds
// a new one.
QPointer<TZebLogViewForm> g_viewer;

TxMaskEdit *choiceEdit(QWidget *parent, const QString &name, const QString &hint)
{
    auto *edit = new TxMaskEdit(parent);
    edit->setObjectName(name);
    edit->SetInputStackSize(kHistorySize);
    edit->setToolTip(hint);
    return edit;
}

TxMaskEdit *dateEdit(QWidget *parent, const QString &name, const QDate &date)
{
    auto *edit = new TxMaskEdit(parent);
    edit->setObjectName(name);
    edit->SetPicture(kDatePicture, TPictureKind::Date);
    edit->SetValue(date);
    edit->setToolTip(QStringLiteral("F9 oder Doppelklick: Kalender"));
    return edit;
}

QString mainString(const QString &section, const QString &key, const QString &def)
{
    // With no main ini file, the default is returned.
    tZeb_IniFile *main = MainIniFile();
    return main ? main->ReadString(section, key, def) : def;
}

} // namespace

TZebLogViewFrame::TZebLogViewFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    setObjectName(QStringLiteral("ZebLogViewFrame"));
    // The controls must exist before start() fills them from the ini file.
    buildControls();
    start();
}

TZebLogViewFrame::~TZebLogViewFrame()
{
    // Set before waiting, so the worker, which holds a pointer to cancel_, can stop early.
    cancel_ = true;
    if (worker_) {
        // The reading stops at its next 5000 lines; a purge ends its file.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
}

QString TZebLogViewFrame::caption(const QString &text) const
{
    return TranslateCaptionPlain(kSection, text, text);
}

void TZebLogViewFrame::buildControls()
{
    StationChoice = choiceEdit(this, QStringLiteral("StationChoice"),
                               QStringLiteral("Stationen durch Komma getrennt; Umschalt+Pfeil runter: Auswahl, "
                                              "Strg+Pfeil runter: zuletzt eingegeben"));
    UserChoice = choiceEdit(this, QStringLiteral("UserChoice"),
                            QStringLiteral("Benutzer durch Komma getrennt; Umschalt+Pfeil runter: Auswahl, "
                                           "Strg+Pfeil runter: zuletzt eingegeben"));
    const QDate today = QDate::currentDate();
    DateFrom = dateEdit(this, QStringLiteral("DateFrom"), LogViewStartDate(today));
    DateTo = dateEdit(this, QStringLiteral("DateTo"), today);

    auto *choices = new QFormLayout();
    choices->addRow(QStringLiteral("Station:"), StationChoice);
    choices->addRow(QStringLiteral("Benutzer:"), UserChoice);
    choices->addRow(QStringLiteral("Von:"), DateFrom);
    choices->addRow(QStringLiteral("Bis:"), DateTo);

    auto *levels = new QGroupBox(QStringLiteral("Meldungsart"), this);
    auto *levelGrid = new QGridLayout(levels);
    const QList<TLogViewBox> &boxes = LogViewBoxes();
    // Three boxes per grid row: box 4 goes to row 1, column 1; Alle and Standard sit in row 3.
    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = new QCheckBox(boxes.at(i).caption, levels);
        box->setToolTip(boxes.at(i).tokens.join(QLatin1Char(',')));
        levelGrid->addWidget(box, i / 3, i % 3);
        // Capturing i tells levelToggled which box's tokens to change.
        connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { levelToggled(i, checked); });
        LevelBoxes << box;
    }
    BtnAll = new QPushButton(QStringLiteral("Alle"), levels);
    BtnStandard = new QPushButton(QStringLiteral("Standard"), levels);
    levelGrid->addWidget(BtnAll, 3, 0);
    levelGrid->addWidget(BtnStandard, 3, 1);

    auto *textGroup = new QGroupBox(QStringLiteral("Textfilter"), this);
    TextFilter = choiceEdit(textGroup, QStringLiteral("TextFilter"),
                            QStringLiteral("Begriffe durch Komma getrennt; Strg+Pfeil runter: zuletzt eingegeben"));
    (new QVBoxLayout(textGroup))->addWidget(TextFilter);

    BtnApply = new QPushButton(QStringLiteral("Anwenden"), this);
    BtnApply->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Enabled only while a worker runs; see setBusy.
    BtnCancel->setEnabled(false);
    auto *applyRow = new QHBoxLayout();
    applyRow->addWidget(BtnApply);
    applyRow->addWidget(BtnCancel);

    PurgeGroup = new QGroupBox(QStringLiteral("Debug-Log bereinigen"), this);
    PurgeDate = dateEdit(PurgeGroup, QStringLiteral("PurgeDate"), LogViewPurgeDate(today));
    BtnPurge = new QPushButton(QStringLiteral("Löschen"), PurgeGroup);
    auto *purgeLayout = new QVBoxLayout(PurgeGroup);
    purgeLayout->addWidget(new QLabel(QStringLiteral("Lösche Einträge älter als"), PurgeGroup));
    auto *purgeRow = new QHBoxLayout();
    purgeRow->addWidget(PurgeDate);
    purgeRow->addWidget(BtnPurge);
    purgeLayout->addLayout(purgeRow);

    BtnClose = new QPushButton(QStringLiteral("Schliessen"), this);

    auto *side = new QVBoxLayout();
    side->addLayout(choices);
    side->addWidget(levels);
    side->addWidget(textGroup);
    side->addLayout(applyRow);
    side->addWidget(PurgeGroup);
    side->addStretch(1);
    side->addWidget(BtnClose);
    auto *sidePanel = new QWidget(this);
    sidePanel->setLayout(side);
    sidePanel->setFixedWidth(300);

    Grid = new TColumnGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    SetGridStandardOptions(Grid);
    // showResult refills the grid with the same spec, and showSelection reads columns 0, 4 and 5.
    SetGridColumns(Grid, kLogViewColumnSpec, QLatin1Char(','));
    Info = new QPlainTextEdit(this);
    Info->setReadOnly(true);
    Info->setMaximumHeight(90);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Grid);
    splitter->addWidget(Info);
    splitter->setStretchFactor(0, 1);

    StatusBar = new TZebStatusBar(this);
    StatusBar->addPanel(300, 3);
    StatusBar->addPanel(160, 1);

    auto *body = new QHBoxLayout();
    body->addWidget(sidePanel);
    body->addWidget(splitter, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar);

    connect(BtnAll, &QPushButton::clicked, this, &TZebLogViewFrame::CheckAllLevels);
    connect(BtnStandard, &QPushButton::clicked, this, &TZebLogViewFrame::SetStandard);
    connect(BtnApply, &QPushButton::clicked, this, &TZebLogViewFrame::Apply);
    connect(BtnCancel, &QPushButton::clicked, this, &TZebLogViewFrame::CancelReading);
    connect(BtnPurge, &QPushButton::clicked, this, &TZebLogViewFrame::Purge);
    connect(BtnClose, &QPushButton::clicked, this, &TZebLogViewFrame::CloseRequested);
    // Any selection change refreshes both the info pane and the marked count.
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        showSelection();
        showRowCount();
    });
    for (TxMaskEdit *edit : {StationChoice, UserChoice, DateFrom, DateTo, TextFilter})
        connect(edit, &QLineEdit::returnPressed, this, &TZebLogViewFrame::Apply);
    // Lets eventFilter catch F9 and double clicks on the three date fields.
    for (TxMaskEdit *edit : {DateFrom, DateTo, PurgeDate})
        edit->installEventFilter(this);
}

bool TZebLogViewFrame::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<TxMaskEdit *>(watched);
    // Other watched objects and events go on to the base class.
    if (edit && (edit == DateFrom || edit == DateTo || edit == PurgeDate)) {
        const bool f9 = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F9;
        if (f9 || event->type() == QEvent::MouseButtonDblClick) {
            pickDate(edit);
            return true;
        }
    }
    return TZebBaseFrame::eventFilter(watched, event);
}

void TZebLogViewFrame::pickDate(TxMaskEdit *edit)
{
    const TPictureValue shown = edit->Value();
    // An empty or invalid field opens the calendar on today.
    QDate date = shown.valid && shown.value.toDate().isValid() ? shown.value.toDate() : QDate::currentDate();
    if (PickDate(edit, date))
        edit->SetValue(date);
}

bool TZebLogViewFrame::readDate(TxMaskEdit *edit, QDate *date)
{
    const TPictureValue shown = edit->Value();
    *date = shown.valid ? shown.value.toDate() : QDate();
    if (date->isValid())
        return true;
    ShowWarning(2202, edit->text().trimmed(), edit);
    edit->setFocus();
    return false;
}

void TZebLogViewFrame::start()
{
    logDir_ =
        NormalizePath(mainString(QStringLiteral("DEFAULT"), QStringLiteral("LOGPATHNAME"), QStringLiteral("Debug")));
    if (logDir_.isEmpty())
        logDir_ = QStringLiteral(".");
    const QString stored =
        mainString(QStringLiteral("DEBUG"), QStringLiteral("LogViewTokens"), LogViewAllTokens().join(QLatin1Char(',')));
    // Stored tokens are upper-cased before the split, so the comparisons below match upper-case
    // tokens.
    tokens_ = WordList(stored.toUpper(), QStringLiteral(", "));
    // While settingBoxes_ is set, levelToggled ignores the toggles, so loading the boxes does not
    // write the tokens back.
    settingBoxes_ = true;
    const QList<TLogViewBox> &boxes = LogViewBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        // A box is checked if any one of its tokens is stored; for a box with tokens A,B, storing
        // only B checks it.
        const bool on = std::any_of(boxes.at(i).tokens.cbegin(), boxes.at(i).tokens.cend(),
                                    [this](const QString &token) { return tokens_.contains(token); });
        LevelBoxes.at(i)->setChecked(on);
    }
    settingBoxes_ = false;

    // The "<...>" entry stands for every station or user; filesToRead and Apply compare the text
    // with it.
    allEntry_ = QLatin1Char('<') +
                TranslateCaptionPlain(QStringLiteral("DEFAULT"), QStringLiteral("Alle"), QStringLiteral("Alle")) +
                QLatin1Char('>');
    UserChoice->SetDefaultList({allEntry_});
    UserChoice->SetText(allEntry_);
    QStringList stations{allEntry_};
    if (QFileInfo(logDir_).isDir()) {
        // The station pick list is built from the file names in the log directory.
        for (const QString &name : LogViewFileNames(logDir_, Identity().programName))
            stations << LogViewStationOf(name);
    }
    StationChoice->SetDefaultList(stations);
    StationChoice->SetText(allEntry_);
    const bool admin = IsAdmin();
    // Purge checks IsAdmin again, so the disabled group is not the only guard.
    PurgeGroup->setEnabled(admin);
    showRowCount();
}

void TZebLogViewFrame::levelToggled(int box, bool checked)
{
    if (settingBoxes_)
        return;
    // Removing first and re-adding only when checked keeps each token in tokens_ once.
    for (const QString &token : LogViewBoxes().at(box).tokens) {
        tokens_.removeAll(token);
        if (checked)
            tokens_ << token;
    }
    // Each toggle writes the ini, so CheckAllLevels writes once per box that changes.
    storeTokens();
}

void TZebLogViewFrame::storeTokens()
{
    if (tZeb_IniFile *main = MainIniFile())
        main->WriteString(QStringLiteral("DEBUG"), QStringLiteral("LogViewTokens"), tokens_.join(QLatin1Char(',')));
}

void TZebLogViewFrame::CheckAllLevels()
{
    for (QCheckBox *box : LevelBoxes)
        box->setChecked(true);
}

void TZebLogViewFrame::SetStandard()
{
    TextFilter->SetText(QString());
    for (int i = 0; i < LevelBoxes.size(); ++i)
        LevelBoxes.at(i)->setChecked(i < 2);
}

QStringList TZebLogViewFrame::filesToRead() const
{
    const QString stations = StationChoice->text().trimmed();
    // An empty station field counts the same as the all entry.
    const bool all = stations.isEmpty() || stations == allEntry_;
    // A missing log directory gives no files, and the reading then shows an empty grid.
    if (!QFileInfo(logDir_).isDir())
        return {};
    return LogViewFilesToRead(logDir_, Identity().programName, stations, all);
}

void TZebLogViewFrame::setStatus(const QString &text)
{
    StatusBar->panel(kStatusPanel)->setText(text);
}

void TZebLogViewFrame::setBusy(bool busy)
{
    BtnApply->setEnabled(!busy);
    BtnCancel->setEnabled(busy);
    BtnPurge->setEnabled(!busy);
    if (busy)
        StatusBar->panel(kCountPanel)->setProgress(0, 100);
    else
        StatusBar->panel(kCountPanel)->setProgress(0, 0);
}

// Callers check IsBusy first, because a second call would overwrite worker_ while the first thread
// still runs.
void TZebLogViewFrame::runInWorker(std::function<void()> work, std::function<void()> done)
{
    // Reset here, so a cancel left over from an earlier run cannot stop the new one.
    cancel_ = false;
    setBusy(true);
    worker_ = QThread::create(std::move(work));
    // The lambda runs on the frame's thread; done is called only after worker_ is cleared and
    // setBusy(false), so a done that calls Apply passes the IsBusy check.
    connect(worker_, &QThread::finished, this, [this, done = std::move(done)] {
        // The signal was queued: the thread has left its function; wait for its own end.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        setBusy(false);
        done();
    });
    worker_->start();
}

void TZebLogViewFrame::Apply()
{
    if (IsBusy())
        return;
    TLogViewFilter filter;
    // Both dates are checked before anything else changes, so an invalid date leaves history and
    // timer untouched.
    if (!readDate(DateFrom, &filter.from) || !readDate(DateTo, &filter.to))
        return;
    // The timer covers reading, sorting and filling the grid; showResult reports it.
    clock_.start();
    for (TxMaskEdit *edit : {StationChoice, UserChoice, TextFilter}) {
        if (!edit->text().trimmed().isEmpty())
            edit->PushHistory();
    }
    filter.tokens = tokens_;
    const QString users = UserChoice->text().trimmed();
    if (users != allEntry_)
        filter.users = LogViewUsers(users);
    filter.words = LogViewTextWords(TextFilter->text());
    const QStringList files = filesToRead();

    // Captions are translated here on the window's thread, because the callbacks run on the worker
    // thread.
    const QString reading = caption(QStringLiteral("Lese Datei: "));
    const QString sorting = caption(QStringLiteral("Sortiere Liste:"));
    const QString lines = caption(QStringLiteral("Zeilen"));
    // Each posted lambda checks self, so updates queued after the frame is gone do nothing.
    QPointer<TZebLogViewFrame> self(this);
    TLogViewCallbacks callbacks;
    // The reader polls this atomic flag, which CancelReading sets.
    callbacks.cancel = &cancel_;
    callbacks.fileStarted = [self, reading](const QString &file) {
        // With self as context, invokeMethod queues the lambda to the frame's thread.
        QMetaObject::invokeMethod(self, [self, text = reading + QFileInfo(file).fileName()] {
            if (self)
                self->setStatus(text);
        });
    };
    callbacks.progress = [self](int percent) {
        QMetaObject::invokeMethod(self, [self, percent] {
            if (self)
                self->StatusBar->panel(kCountPanel)->setProgress(percent, 100);
        });
    };
    callbacks.sorting = [self, sorting, lines](qsizetype rows) {
        QMetaObject::invokeMethod(
            self, [self, text = sorting + QStringLiteral(": ") + QString::number(rows) + QLatin1Char(' ') + lines] {
                if (self)
                    self->setStatus(text);
            });
    };
    // The result is shared by the worker lambda, which writes it, and the done lambda, which reads
    // it after the thread has finished.
    auto result = std::make_shared<TLogViewResult>();
    runInWorker([result, files, filter, callbacks] { *result = ReadLogViewFiles(files, filter, callbacks); },
                [this, result] { showResult(*result); });
}

void TZebLogViewFrame::showResult(TLogViewResult &result)
{
    setStatus(caption(QStringLiteral("Anzeigeliste füllen..")));
    QStringList users = UserChoice->DefaultList();
    // Users found in the log are added to the user pick list without duplicates.
    for (const QString &user : result.users) {
        if (!users.contains(user))
            users << user;
    }
    UserChoice->SetDefaultList(users);
    std::vector<TGridRowCells> rows;
    rows.reserve(result.rows.size());
    // The cells are moved, not copied, and the result's rows are then freed, so the log lines are
    // not held twice.
    for (TLogViewRow &row : result.rows)
        rows.push_back(std::move(row.cells));
    result.rows.clear();
    result.rows.shrink_to_fit();
    // An empty FillGrid clears the grid and sets its columns before the rows are appended.
    FillGrid(Grid, {}, QLatin1Char(','), true, kLogViewColumnSpec);
    Grid->GridModel()->AppendRows(std::move(rows));
    Grid->AutoSizeColumns();
    QString info;
    for (const QString &error : result.errors) {
        Log(0, error, LOG_ERROR);
        info += error + QLatin1Char('\n');
    }
    Info->setPlainText(info);
    const double seconds = clock_.elapsed() / 1000.0;
    // Decimal comma: 1234 ms shows as "1,23 s", with "(abgebrochen)" added after a cancelled
    // reading.
    setStatus(caption(QStringLiteral("Benötigte Zeit:")) + QLatin1Char(' ') +
              QString::number(seconds, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" s") +
              (result.cancelled ? QStringLiteral("  (") + caption(QStringLiteral("abgebrochen")) + QLatin1Char(')')
                                : QString()));
    showRowCount();
    emit Finished();
}

void TZebLogViewFrame::showRowCount()
{
    // The grid may not have a selection model yet when start() calls this.
    const int marked = Grid->selectionModel() ? static_cast<int>(Grid->selectionModel()->selectedRows().size()) : 0;
    StatusBar->panel(kCountPanel)
        ->setText(caption(QStringLiteral("Zeilen/markiert:")) + QString::asprintf(" %d/%d", Grid->RowCount(), marked));
}

void TZebLogViewFrame::showSelection()
{
    const QModelIndexList selected = Grid->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const TColumnGridModel *model = Grid->GridModel();
    // Only the first selected row is shown: column 5 text, then the column 0 time with
    // milliseconds, then column 4.
    const int row = selected.first().row();
    const QDateTime when = model->Cell(row, 0).toDateTime();
    Info->setPlainText(model->CellText(row, 5) + QLatin1Char('\n') +
                       when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")) + QStringLiteral("   ") +
                       model->CellText(row, 4));
}

void TZebLogViewFrame::CancelReading()
{
    // Only sets the flag; the reading stops when the worker next checks it.
    cancel_ = true;
}

void TZebLogViewFrame::Purge()
{
    // Refused while a worker runs; non-administrators get a log warning only.
    if (IsBusy())
        return;
    if (!IsAdmin()) {
        Log(0, QStringLiteral("Logfile Viewer: Bereinigen nur für Administratoren"), LOG_WARNING);
        return;
    }
    QDate before;
    if (!readDate(PurgeDate, &before))
        return;
    // Purges the files chosen by the station field, the same set that Apply reads.
    const QStringList files = filesToRead();
    const QString purging = caption(QStringLiteral("Lösche alte Einträge aus")) + QLatin1Char(':');
    QPointer<TZebLogViewFrame> self(this);
    // Written only by the worker and read in done after the thread has finished, so the two never
    // touch it at the same time.
    auto errors = std::make_shared<QStringList>();
    runInWorker(
        [self, files, before, purging, errors] {
            for (const QString &file : files) {
                QMetaObject::invokeMethod(self, [self, text = purging + QFileInfo(file).fileName()] {
                    if (self)
                        self->setStatus(text);
                });
                const TLogPurgeResult result = PurgeLogFile(file, before);
                if (!result.ok)
                    *errors << file + QStringLiteral(": ") + result.error;
            }
        },
        [this, errors] {
            for (const QString &error : *errors)
                Log(0, error, LOG_ERROR);
            // Reads again so the grid matches the purged files.
            Apply();
        });
}

// ---- Window -------------------------------------------------------------------

TZebLogViewForm::TZebLogViewForm(QWidget *parent) : TBaseForm(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ZebLogViewForm"));
    // Closing deletes the window, which clears g_viewer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 680);
    Frame = new TZebLogViewFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame);
    connect(Frame, &TZebLogViewFrame::CloseRequested, this, &QWidget::close);
    setWindowTitle(QStringLiteral("Logfile Viewer") + QStringLiteral(":  ") + SetMainCaption(QString()));
    // The window opens with the lines of the default window already read.
    QTimer::singleShot(0, Frame, &TZebLogViewFrame::Apply);
}

TZebLogViewForm::~TZebLogViewForm() = default;

TZebLogViewForm *LogViewerForm()
{
    return g_viewer.data();
}

// Non-administrators get a warning naming their station and null. Otherwise the single window is
// created without a parent if needed, then shown, raised and activated.
TZebLogViewForm *OpenLogViewer()
{
    if (!IsAdmin()) {
        Log(0,
            QStringLiteral("Logfile Viewer: nur für Administratoren (Station ") + Identity().stationText +
                QStringLiteral(")"),
            LOG_WARNING);
        return nullptr;
    }
    if (!g_viewer)
        g_viewer = new TZebLogViewForm();
    g_viewer->show();
    g_viewer->raise();
    g_viewer->activateWindow();
    return g_viewer.data();
}
