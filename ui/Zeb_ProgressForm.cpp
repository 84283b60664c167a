/*
 * Keeps at most one progress window alive and reachable through a guarded static pointer.
 * OpenProgressWindow reuses that window or creates one under the main window, and Start resets its
 * bars, labels and timer. UpdateProgressWindow first pumps events so clicks can arrive, then
 * passes the positions and elapsed time to Update, which tells the caller whether to go on. The
 * window deletes itself when closed, so the pointer turns null and the next OpenProgressWindow
 * builds a fresh one. Updates are ignored, returning true, until a window exists whose first
 * maximum is non-zero.
 */
#include "ui/Zeb_ProgressForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <new>

namespace {

// A function-local static QPointer is cleared by Qt when the form is destroyed, so callers get
// null instead of a dangling pointer.
QPointer<TZeb_ProgressForm> &currentForm()
{
    static QPointer<TZeb_ProgressForm> form;
    return form;
}

} // namespace

TZeb_ProgressForm *ProgressForm()
{
    return currentForm().data();
}

TZeb_ProgressForm::TZeb_ProgressForm(QWidget *parent) : TBaseForm(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Zeb_ProgressForm"));
    // Closing destroys the form; together with the QPointer this makes ProgressForm() return null
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    SetCenteredByDefault(true);

    InfoLabel = new QLabel(this);
    InfoLabel->setWordWrap(true);
    Label1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    Label2 = new QLabel(this);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar1->setMinimumWidth(380);
    ProgressBar2->setMinimumWidth(380);
    ElapsedLabel = new QLabel(this);
    RemainingLabel = new QLabel(this);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    AbortButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    CloseButton = new QPushButton(QStringLiteral("schließen"), this);

    auto *times = new QHBoxLayout;
    times->addWidget(ElapsedLabel);
    times->addStretch();
    times->addWidget(RemainingLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AbortButton);
    buttons->addWidget(CloseButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(InfoLabel);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar2);
    layout->addLayout(times);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    // A fixed-size constraint lets the window follow its content, so hiding the second bar and
    // label shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only a flag is set here; the running work sees it at its next Update, which then closes the
    // window and returns false.
    connect(AbortButton, &QPushButton::clicked, this, [this] { abortRequested_ = true; });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // Each new instance replaces the registered one.
    currentForm() = this;
}

TZeb_ProgressForm::~TZeb_ProgressForm() = default;

void TZeb_ProgressForm::Start(const QString &caption, int maximum1, const QString &name1, int maximum2,
                              const QString &name2, const QString &info, bool autoClose)
{
    setWindowTitle(caption);
    InfoLabel->setText(info);
    InfoLabel->setVisible(!info.isEmpty());
    abortRequested_ = false;
    autoClose_ = autoClose;
    name1_ = name1;
    name2_ = name2;
    maximum1_ = maximum1;
    // A negative second maximum counts as 0, meaning no second bar, while maximum1 is stored as
    // given so that UpdateProgressWindow can skip a window started with 0.
    maximum2_ = std::max(0, maximum2);
    CloseButton->setEnabled(false);
    AbortButton->setEnabled(true);
    // The timer restarts on every Start, so elapsed and remaining times count from the latest
    // Start, not from construction.
    started_.start();
    // The range is at least 0..1 because a QProgressBar with minimum and maximum both 0 shows a
    // busy indicator instead of a value.
    ProgressBar1->setRange(0, std::max(1, maximum1));
    ProgressBar1->setValue(0);
    Label1->setText(QStringLiteral("%1: %2 (%3)").arg(name1).arg(0).arg(maximum1));
    const bool second = maximum2 > 0;
    ProgressBar2->setVisible(second);
    Label2->setVisible(second);
    if (second) {
        ProgressBar2->setRange(0, maximum2);
        ProgressBar2->setValue(0);
        Label2->setText(QStringLiteral("%1: %2 (%3)").arg(name2).arg(0).arg(maximum2));
    }
    ElapsedLabel->clear();
    RemainingLabel->clear();
    StatusBar->clearMessage();
}

double TZeb_ProgressForm::ElapsedSeconds() const
{
    // Before the first Start the timer is invalid and 0 seconds is reported.
    return started_.isValid() ? started_.elapsed() / 1000.0 : 0.0;
}

void TZeb_ProgressForm::showBar(QProgressBar *bar, QLabel *label, const QString &name, int position, int maximum,
                                double elapsedSeconds, bool showTimes)
{
    const ProgressFigures figures = ComputeProgress(name, position, maximum, elapsedSeconds);
    // Positions outside the range are clamped for the bar only; the label still gets the figures
    // computed from the raw position.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    label->setText(figures.label);
    // Only the first bar writes the time labels; the second bar is always shown with showTimes
    // false.
    if (!showTimes)
        return;
    ElapsedLabel->setText(QStringLiteral("Dauer: ") + DurationText(elapsedSeconds));
    // When no remaining time is offered, the label keeps its previous text rather than being
    // cleared.
    if (figures.showRemaining)
        RemainingLabel->setText(QStringLiteral("Rest: ") + DurationText(figures.remainingSeconds));
}

bool TZeb_ProgressForm::Update(int position1, const QString &status, int position2, double elapsedSeconds)
{
    showBar(ProgressBar1, Label1, name1_, position1, maximum1_, elapsedSeconds, true);
    AbortButton->setEnabled(true);
    StatusBar->showMessage(status);
    const bool second = maximum2_ > 0;
    if (second)
        showBar(ProgressBar2, Label2, name2_, position2, maximum2_, elapsedSeconds, false);

    bool result = true;
    // Elapsed time 0 is passed because only the complete flag is used here.
    const bool complete = ComputeProgress(name1_, position1, maximum1_, 0).complete &&
                          (!second || ComputeProgress(name2_, position2, maximum2_, 0).complete);
    // Example: complete with autoClose true gives result false, the window closes and the caller
    // stops; with autoClose false the close button is enabled, true is returned and the window
    // stays open.
    if (complete) {
        CloseButton->setEnabled(!autoClose_);
        AbortButton->setEnabled(false);
        result = !autoClose_;
    }
    // An abort request overrides everything, including a complete but non-auto-closing run.
    if (abortRequested_)
        result = false;
    if (!result)
        close();
    return result;
}

void OpenProgressWindow(const QString &caption, int maximum1, const QString &name1, int maximum2, const QString &name2,
                        const QString &info, bool autoClose)
{
    TZeb_ProgressForm *form = ProgressForm();
    if (!form) {
        // A failed allocation yields null here instead of throwing, so an error can be shown and
        // nothing is started.
        form = new (std::nothrow) TZeb_ProgressForm(MainWindowForm());
        if (!form) {
            ShowError(0, QStringLiteral("Error Creating Zeb_ProgressForm"));
            return;
        }
    }
    form->Start(caption, maximum1, name1, maximum2, name2, info, autoClose);
    // Changing window flags on a visible widget hides it, which is why show() follows; the window
    // stays on top except in developer mode.
    form->setWindowFlag(Qt::WindowStaysOnTopHint, !Identity().developerMode);
    form->show();
    form->raise();
    // Lets the window paint before the caller's blocking work continues.
    QCoreApplication::processEvents();
}

bool UpdateProgressWindow(int position1, const QString &status, int position2)
{
    // Events are processed before the pointer is fetched, since a pending close may delete the
    // window and an abort click must be seen by this update.
    QCoreApplication::processEvents();
    TZeb_ProgressForm *form = ProgressForm();
    if (!form || form->Maximum1() == 0)
        return true;
    return form->Update(position1, status, position2, form->ElapsedSeconds());
}

void CloseProgressWindow()
{
    if (TZeb_ProgressForm *form = ProgressForm())
        form->close();
}
