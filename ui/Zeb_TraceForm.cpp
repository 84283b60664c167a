/*
 * Shows trace lines from the command bus in a list that a short timer rebuilds. Execute handles
 * TRACE and TRACETIME on whatever thread dispatches them and passes them to AddLine, which appends
 * to a capped buffer under a mutex and calls requestRefresh. requestRefresh starts the timer only
 * when no refresh is pending. Refresh then copies the buffer, keeps the lines the compiled filter
 * passes, replaces the model and scrolls to the last row. The frame keeps its settings in the
 * desktop ini under its section and sends TRACEREF 1 to MSGCTRL when built and -1 when destroyed,
 * while OpenTraceWindow keeps one TTraceForm alive through a guarded pointer.
 */
#include "ui/Zeb_TraceForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Passed to SetInputStackSize of both the command and the filter edit.
constexpr int kTraceHistorySize = 40;
// AddLine calls that arrive before the timer fires share one Refresh, because requestRefresh
// starts the timer only while no refresh is pending.
constexpr int kRefreshInterval = 10; // ms
// Used as the grid cell width, so every row is this wide and the horizontal scrollbar can reach
// text far to the right.
constexpr int kScrollWidth = 20000;  // pixels: long lines scroll sideways
// Marks the program's own trace file; TraceFileName turns it into a real path, and InitFrame
// leaves saving unticked for it.
const QString kAppTraceFile = QStringLiteral("<app>");
// Dynamic property on each history edit holding the current history index; -1 means no entry has
// been picked yet.
const char *const kHistoryStep = "historyStep";

// The words of the category menu, after "Trace ".
const QStringList kCategoryWords = {QStringLiteral("ERROR"),      QStringLiteral("WARNING"), QStringLiteral("INFO"),
                                    QStringLiteral("DEBUG"),      QStringLiteral("INVOC"),   QStringLiteral("CMD"),
                                    QStringLiteral("Fastreport"), QStringLiteral("Import"),  QStringLiteral("USER")};

// Returns def when no desktop ini exists, so callers need no null check.
QString desktopString(const QString &section, const QString &key, const QString &def)
{
    tZeb_IniFile *desktop = DesktopIniFile();
    return desktop ? desktop->ReadString(section, key, def) : def;
}

// Writes nothing when no desktop ini exists.
void desktopWrite(const QString &section, const QString &key, const QString &value)
{
    if (tZeb_IniFile *desktop = DesktopIniFile())
        desktop->WriteString(section, key, value);
}

// Makes one list row of a trace text, so every entry fits a uniform single-line row; for example
// "a\r\nb" becomes "ab".
QString cleanLine(const QString &text)
{
    QString line = text;
    line.replace(QChar(0x1B), QStringLiteral("<ESC>"));
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line;
}

// "hh:mm:ss.zzz" of now; written by hand, as lines may come by the hundred thousand.
QString TimeStamp()
{
    const QTime now = QTime::currentTime();
    char text[16];
    // The 12 characters plus terminator fit the 16-byte buffer; 9:05:03 and 7 ms give
    // "09:05:03.007".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", now.hour(), now.minute(), now.second(), now.msec());
    return QString::fromLatin1(text);
}

QPointer<TTraceForm> &openWindow()
{
    // Shared by OpenTraceWindow and TraceWindow; QPointer becomes null once the window is deleted
    // on close, so the next open builds a new one.
    static QPointer<TTraceForm> window;
    return window;
}

} // namespace

// ---------------------------------------------------------------- model

int TTraceLineModel::rowCount(const QModelIndex &parent) const
{
    // A flat list, so only the invisible root has rows.
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant TTraceLineModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes beyond the current list.
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    if (role == Qt::DisplayRole)
        return lines_.at(index.row());
    return {};
}

void TTraceLineModel::SetLines(QStringList lines)
{
    // Each refresh replaces the whole list in one reset, which also drops the view's current
    // index; Refresh sets it again afterwards.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

// ---------------------------------------------------------------- frame

TTraceFrame::TTraceFrame(QWidget *parent, const QString &section, const QString &traceFile, const QString &handlerName)
    : TZebBaseFrame(parent), section_(section), traceFile_(traceFile),
      handlerName_(handlerName.isEmpty() ? QStringLiteral("TRACE") : handlerName)
{
    setObjectName(QStringLiteral("TraceFrame"));
    // Without a main ini the default of 500 stays; std::max turns 0 or negative settings into 1,
    // so the newest line is always kept.
    if (tZeb_IniFile *main = MainIniFile())
        maxItems_ = std::max(1, main->ReadInteger(QStringLiteral("DEBUG"), QStringLiteral("MaxTraceItems"), 500));
    // The edits must exist before their histories are loaded into them.
    buildControls();
    historyFile_ = desktopString(section_, QStringLiteral("HistoryFile"), QStringLiteral("TraceHistory.txt"));
    filterHistoryFile_ =
        desktopString(section_, QStringLiteral("HistoryFilterFile"), QStringLiteral("TraceFilterHistory.txt"));
    CommandEdit->LoadHistory(historyFile_);
    FilterEdit->LoadHistory(filterHistoryFile_);
    // Paired with the TRACEREF -1 sent by the destructor.
    SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("TRACEREF"), QStringLiteral("1"));
    RegisterHandler(handlerName_);
}

TTraceFrame::~TTraceFrame()
{
    ::UnregisterHandler(this);
    storeSettings();
    // Saves the shown, filtered lines from the model, not the whole buffer.
    if (SaveTraceBox->isChecked())
        SaveLines(TraceFileName());
    CommandEdit->SaveHistory(historyFile_);
    FilterEdit->SaveHistory(filterHistoryFile_);
    SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("TRACEREF"), QStringLiteral("-1"));
}

void TTraceFrame::buildControls()
{
    model_ = new TTraceLineModel(this);
    LineList = new QListView(this);
    LineList->setObjectName(QStringLiteral("LB_Trace"));
    LineList->setModel(model_);
    // All rows have the same size, so the view need not measure each of possibly thousands of
    // rows.
    LineList->setUniformItemSizes(true);
    LineList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LineList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    LineList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Row height is the font height plus 2 pixels, with the wide cell from kScrollWidth.
    LineList->setGridSize(QSize(kScrollWidth, LineList->fontMetrics().height() + 2));
    LogGroup = new QGroupBox(QStringLiteral("Trace Log"), this);
    auto *logLayout = new QVBoxLayout(LogGroup);
    logLayout->addWidget(LineList);

    auto *commandGroup = new QGroupBox(QStringLiteral("Command"), this);
    commandGroup->setObjectName(QStringLiteral("GB_Command"));
    CommandEdit = new TxMaskEdit(commandGroup);
    CommandEdit->setObjectName(QStringLiteral("ED_Command"));
    CommandEdit->SetInputStackSize(kTraceHistorySize);
    ExecuteButton = new QPushButton(QStringLiteral("Execute"), commandGroup);
    auto *commandLayout = new QHBoxLayout(commandGroup);
    commandLayout->addWidget(CommandEdit, 1);
    commandLayout->addWidget(ExecuteButton);

    auto *filterGroup = new QGroupBox(QStringLiteral("Filter"), this);
    StopButton = new QPushButton(QStringLiteral("Stop"), filterGroup);
    // While checked, Refresh returns early, so the view freezes while the buffer keeps filling;
    // unchecking asks for a refresh.
    StopButton->setCheckable(true);
    FilterEdit = new TxMaskEdit(filterGroup);
    FilterEdit->setObjectName(QStringLiteral("ED_Filter"));
    FilterEdit->setToolTip(QStringLiteral("Filter the trace output condition1 | condition2 & condition3"));
    FilterEdit->SetInputStackSize(kTraceHistorySize);
    ClearFilterButton = new QPushButton(QStringLiteral("Clear Filter"), filterGroup);
    auto *filterLayout = new QHBoxLayout(filterGroup);
    filterLayout->addWidget(StopButton);
    filterLayout->addWidget(FilterEdit, 1);
    filterLayout->addWidget(ClearFilterButton);

    SaveTraceBox = new QCheckBox(QStringLiteral("Save Traceinfo"), this);
    CommandLineBox = new QCheckBox(QStringLiteral("Commandline"), this);
    StayOnTopBox = new QCheckBox(QStringLiteral("Stay on Top"), this);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    SaveButton = new QPushButton(QStringLiteral("Save"), this);
    ClearButton = new QPushButton(QStringLiteral("Clear Trace"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveTraceBox);
    buttons->addWidget(CommandLineBox);
    buttons->addWidget(StayOnTopBox);
    buttons->addStretch();
    buttons->addWidget(ClearButton);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LogGroup, 1);
    layout->addWidget(commandGroup);
    layout->addWidget(filterGroup);
    layout->addLayout(buttons);
    // Hidden until CommandLineBox is ticked.
    commandGroup->setVisible(false);

    RefreshTimer = new QTimer(this);
    RefreshTimer->setInterval(kRefreshInterval);
    // The timer repeats, so Refresh stops it itself each time it runs.
    connect(RefreshTimer, &QTimer::timeout, this, &TTraceFrame::Refresh);

    CategoryMenu = new QMenu(this);
    // One checkable action per word, in the order of kCategoryWords; updateCategoryMenu matches
    // actions to words by this index.
    for (const QString &word : kCategoryWords) {
        QAction *item = CategoryMenu->addAction(QStringLiteral("Trace ") + word);
        item->setCheckable(true);
        // Ticking passes the word and unticking passes it with a minus sign; unticking "Trace
        // DEBUG" passes "-DEBUG".
        connect(item, &QAction::triggered, this,
                [word](bool checked) { SetTraceLevels(checked ? word : QStringLiteral("-") + word); });
    }
    // The ticks are synced with the current trace levels each time the menu opens.
    connect(CategoryMenu, &QMenu::aboutToShow, this, &TTraceFrame::updateCategoryMenu);
    connect(LineList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { CategoryMenu->popup(LineList->viewport()->mapToGlobal(at)); });

    connect(CommandEdit, &QLineEdit::returnPressed, this, [this] { ExecuteCommandLine(CommandEdit->text()); });
    connect(ExecuteButton, &QPushButton::clicked, this, [this] { ExecuteCommandLine(CommandEdit->text()); });
    connect(FilterEdit, &QLineEdit::returnPressed, this, [this] {
        FilterEdit->PushHistory();
        // The filter is pushed to the history before it is applied.
        ApplyFilter(FilterEdit->text());
    });
    connect(ClearFilterButton, &QPushButton::clicked, this, [this] {
        FilterEdit->SetText(QString());
        ApplyFilter(QString());
    });
    connect(StopButton, &QPushButton::toggled, this, [this](bool stopped) {
        if (!stopped)
            requestRefresh();
    });
    connect(ClearButton, &QPushButton::clicked, this, [this] {
        QString unused;
        // Goes through Execute so the button behaves exactly like a CLEAR command; the result is
        // not needed.
        Execute(QStringLiteral("CLEAR"), QString(), unused);
    });
    connect(CommandLineBox, &QCheckBox::toggled, commandGroup, &QWidget::setVisible);
    connect(StayOnTopBox, &QCheckBox::toggled, this, [](bool on) {
        // Sent to the TRACEFORM handler, whose Execute sets or clears the stay-on-top flag.
        SendCommand(QStringLiteral("TRACEFORM"), QStringLiteral("ONTOP"),
                    on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(CloseButton, &QPushButton::clicked, this,
            [] { SendCommand(QStringLiteral("TRACEFORM"), QStringLiteral("CLOSE"), QString()); });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        // No file dialog is opened when DialogsNeverBlock is true.
        if (DialogsNeverBlock())
            return;
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Trace speichern"), TraceFileName());
        if (!file.isEmpty())
            SaveLines(file);
    });
    for (TxMaskEdit *edit : {CommandEdit, FilterEdit}) {
        edit->installEventFilter(this);
        // Typing sets the step back to -1, so the next Up starts again at history entry 0.
        connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(kHistoryStep, -1); });
    }
}

void TTraceFrame::InitFrame()
{
    TZebBaseFrame::InitFrame();
    // Only the stored text "1" ticks the box.
    CommandLineBox->setChecked(desktopString(section_, QStringLiteral("CommandLine"), QStringLiteral("0")) ==
                               QLatin1String("1"));
    CommandEdit->SetText(desktopString(section_, QStringLiteral("Command"), QString()));
    // A named trace file is saved unless the user unticks it; the program's
    // own file only when ticked.
    SaveTraceBox->setChecked(!traceFile_.isEmpty() && traceFile_ != kAppTraceFile);
    // Without a trace file there is nothing to save to, so the box is disabled.
    SaveTraceBox->setEnabled(!traceFile_.isEmpty());
}

void TTraceFrame::storeSettings()
{
    // Called from the destructor, so these values are written when the frame goes away.
    desktopWrite(section_, QStringLiteral("CommandLine"),
                 CommandLineBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    desktopWrite(section_, QStringLiteral("StayOnTop"),
                 StayOnTopBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    desktopWrite(section_, QStringLiteral("Command"), CommandEdit->text());
}

QString TTraceFrame::TraceFileName() const
{
    // A named trace file, or an empty one, is returned unchanged.
    if (traceFile_ != kAppTraceFile)
        return traceFile_;
    // The program's name plus ".TRC" in the folder of the default log file; a log at
    // "logs/app.log" gives "logs/<programName>.TRC".
    return QFileInfo(DefaultLogFileName()).path() + QLatin1Char('/') + Identity().programName + QStringLiteral(".TRC");
}

bool TTraceFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Command names match in any case.
    const QString cmd = command.toUpper();
    if (cmd == QLatin1String("TRACE")) {
        AddLine(parameters);
    } else if (cmd == QLatin1String("TRACETIME")) {
        AddLine(TimeStamp() + QStringLiteral("  ") + parameters);
    } else if (cmd == QLatin1String("CLEAR")) {
        {
            // The inner block releases the lock before requestRefresh.
            QMutexLocker lock(&bufferLock_);
            buffer_.clear();
        }
        requestRefresh();
    } else if (cmd == QLatin1String("CLOSEBTN")) {
        // Only "1" after trimming enables the button; any other text disables it.
        CloseButton->setEnabled(parameters.trimmed() == QLatin1String("1"));
    } else {
        // Commands not listed here go to the base frame, whose answer is passed on.
        return TZebBaseFrame::Execute(command, parameters, result);
    }
    return false;
}

void TTraceFrame::AddLine(const QString &text)
{
    const QString line = cleanLine(text);
    {
        QMutexLocker lock(&bufferLock_);
        buffer_.append(line);
        // With 500 allowed lines, the 501st append drops the oldest, and the buffer stays at 500.
        while (buffer_.size() > maxItems_)
            buffer_.removeFirst();
    }
    requestRefresh();
}

void TTraceFrame::requestRefresh()
{
    // exchange returns the previous flag, so only the first caller after a Refresh starts the
    // timer.
    if (refreshPending_.exchange(true))
        return;
    // A QTimer must be started from its own thread, so other threads queue the start onto the
    // timer's thread.
    if (QThread::currentThread() == thread())
        RefreshTimer->start();
    else
        QMetaObject::invokeMethod(RefreshTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void TTraceFrame::SetMaxTraceItems(int count)
{
    QMutexLocker lock(&bufferLock_);
    // Trims the buffer at once; the view only changes on the next refresh.
    maxItems_ = std::max(1, count);
    while (buffer_.size() > maxItems_)
        buffer_.removeFirst();
}

QStringList TTraceFrame::BufferedLines() const
{
    QMutexLocker lock(&bufferLock_);
    // Returns a copy so Refresh can filter without holding the lock.
    return buffer_;
}

void TTraceFrame::Refresh()
{
    // The flag is cleared before the buffer is read, so lines that arrive during this refresh
    // schedule another one.
    RefreshTimer->stop();
    refreshPending_.store(false);
    // The pending flag is already clear, so after Stop is released the next line or the toggle
    // starts the timer again.
    if (StopButton->isChecked() || QCoreApplication::closingDown())
        return;
    const QStringList lines = BufferedLines();
    QStringList shown;
    // At most maxItems_ lines can pass the filter, because the buffer never holds more.
    shown.reserve(std::min(lines.size(), qsizetype(maxItems_)));
    for (const QString &line : lines) {
        if (compiledFilter_.Passes(line))
            shown.append(line);
    }
    model_->SetLines(std::move(shown));
    const int count = model_->rowCount();
    LogGroup->setTitle(QStringLiteral("Trace Log [%1]").arg(count));
    // Selects and scrolls to the newest row; an empty list is left unselected.
    if (count > 0) {
        const QModelIndex last = model_->index(count - 1);
        LineList->setCurrentIndex(last);
        LineList->scrollTo(last);
    }
}

void TTraceFrame::ApplyFilter(const QString &typed)
{
    // The normalised text is kept for Filter(), and the compiled form is tested on each line.
    filter_ = NormalizeTraceFilter(typed);
    compiledFilter_ = TTraceFilter(filter_);
    Trace(QStringLiteral("Filter:<") + filter_ + QLatin1Char('>'), objectName(), TRACE_INFO);
    requestRefresh();
}

bool TTraceFrame::mayExecute()
{
    // Once the password was answered correctly, the frame does not ask again for its lifetime.
    if (adminUnlocked_ || IsAdmin())
        return true;
    const QString password = Unscramble(Security().adminPasswordScrambled, SecretKeyFor(QStringLiteral("ADMINPW")));
    adminUnlocked_ =
        AskPassword(this, password, 0, QStringLiteral("Administrator Passwort:"), QStringLiteral("DEFAULT"));
    return adminUnlocked_;
}

bool TTraceFrame::ExecuteCommandLine(const QString &text)
{
    // Blank input is rejected before any password prompt.
    if (text.trimmed().isEmpty())
        return false;
    const QString who =
        QStringLiteral(" User=") + Identity().userName + QStringLiteral(" Station=") + Identity().stationText;
    // A refusal is logged with user and station and shown as a warning.
    if (!mayExecute()) {
        Log(0, QStringLiteral("Tracer: Befehl abgelehnt (kein Administrator):") + who, LOG_WARNING, true, true);
        ShowWarning(0, QStringLiteral("Befehle im Tracer dürfen nur Administratoren ausführen."), this);
        return false;
    }
    // The command reaches the history only once it is allowed.
    CommandEdit->PushHistory();
    CommandEdit->setProperty(kHistoryStep, -1);
    // Written whatever the log levels say: who ran what must stay traceable.
    for (const QString &line : WordList(text, QStringLiteral("|")))
        Log(0, QStringLiteral("Tracer-Befehl: ") + line + who, LOG_INFO, true, true);
    // The result is whatever PostLines returns for the text split at "|".
    return PostLines(text, false, QStringLiteral("|"));
}

bool TTraceFrame::SaveLines(const QString &fileName) const
{
    QFile file(fileName);
    // Truncates an existing file; false only when it cannot be opened. Text mode writes each '\n'
    // as the platform's line ending.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const QString &line : model_->Lines())
        out << line << '\n';
    return true;
}

void TTraceFrame::updateCategoryMenu()
{
    const QString current = GetTraceLevelText();
    const QList<QAction *> items = CategoryMenu->actions();
    // Ticks the action at index i when its word is in the comma-separated list of current trace
    // levels.
    for (int i = 0; i < items.size() && i < kCategoryWords.size(); ++i)
        items.at(i)->setChecked(IsIncluded(kCategoryWords.at(i), current, QStringLiteral(","), true));
}

void TTraceFrame::stepHistory(TxMaskEdit *edit, int step)
{
    const QStringList history = edit->History();
    if (history.isEmpty())
        return;
    // Starting at -1 with three entries, Up gives 0, then 1, then 2 and stays at 2; Down from 0
    // gives -1, which is clamped back to 0.
    const int at = std::clamp(edit->property(kHistoryStep).toInt() + step, 0, int(history.size()) - 1);
    edit->setProperty(kHistoryStep, at);
    edit->SetText(history.at(at));
}

bool TTraceFrame::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<TxMaskEdit *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // On the first Up or Down the property does not exist yet, so it starts at -1.
            if (!edit->property(kHistoryStep).isValid())
                edit->setProperty(kHistoryStep, -1);
            // Up goes back to older entries, Down forward to newer ones.
            stepHistory(edit, key->key() == Qt::Key_Up ? 1 : -1);
            // Consumes the key so the line edit does not handle it too.
            return true;
        }
    }
    return TZebBaseFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- window

TTraceForm::TTraceForm(const QString &handlerName, const QString &traceFile, QWidget *parent)
    : TBaseForm(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TraceForm"));
    setWindowTitle(QStringLiteral("Tracing..."));
    // Closing deletes the form and its frame, whose destructor stores the settings; the guarded
    // pointer then becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    Frame = new TTraceFrame(this, QStringLiteral("TRACEFORM"), traceFile, handlerName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Frame);
    resize(760, 520);
    // Receives the ONTOP and CLOSE commands that the frame's buttons send.
    RegisterHandler(QStringLiteral("TRACEFORM"));
}

bool TTraceForm::Execute(const QString &command, const QString &parameters, QString &result)
{
    const QString cmd = command.toUpper();
    if (cmd == QLatin1String("CAPTION")) {
        // Each call appends again: "Tracing..." with "DB" becomes "Tracing... DB".
        setWindowTitle(windowTitle() + QLatin1Char(' ') + parameters);
        return true;
    }
    if (cmd == QLatin1String("ONTOP")) {
        setWindowFlag(Qt::WindowStaysOnTopHint, parameters.trimmed() == QLatin1String("1"));
        // Changing window flags hides a visible window, so it is shown again.
        show();
        return true;
    }
    if (cmd == QLatin1String("CLOSE")) {
        close();
        return true;
    }
    return TBaseForm::Execute(command, parameters, result);
}

TTraceForm *OpenTraceWindow(const QString &caption, const QString &handlerName, int, bool stayOnTop,
                            const QString &traceFile)
{
    QPointer<TTraceForm> &window = openWindow();
    // Caption, handler name, stay-on-top and trace file take effect only when a window is created;
    // later calls only bring it to the front.
    if (!window) {
        window = new TTraceForm(handlerName, traceFile);
        if (!caption.isEmpty())
            window->setWindowTitle(caption);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
        // Reads the desktop settings once the frame exists inside its window.
        window->Frame->InitFrame();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TTraceForm *TraceWindow()
{
    // Null once the window has been closed.
    return openWindow();
}
