/*
 * Runs a countdown window that ends the program. On its first show it starts a one-second timer;
 * each tick shows the remaining time as mm:ss and beeps. When the count runs out, or on exit now,
 * it posts the EXIT line and closes. Cancel only logs the user and the note, then closes. The form
 * deletes itself on close, and a file-level pointer tracks the open form for Zeb_ExitForm().
 */
#include "ui/Zeb_ExitForm.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// The open form or null. The constructor sets it, and close or destruction clears it.
TZeb_ExitForm *currentExitForm = nullptr;

void beep()
{
    // Sounds only in a widget application; under a plain core application nothing happens.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

} // namespace

TZeb_ExitForm::TZeb_ExitForm(int seconds, QWidget *owner) : TBaseForm(owner, Qt::Window), Seconds(seconds)
{
    setObjectName(QStringLiteral("Zeb_ExitForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kalvorix beenden"));

    auto *reason = new QLabel(QStringLiteral("Kalvorix soll zur Wartungszwecken beendet werden"), this);
    CountdownLabel = new QLabel(QStringLiteral("00:00"), this);
    QFont big = CountdownLabel->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    CountdownLabel->setFont(big);
    auto *infoLabel = new QLabel(QStringLiteral("Hinweis an den Administrator senden"), this);
    ED_Info = new QLineEdit(this);
    ED_Info->setObjectName(QStringLiteral("ED_Info"));
    CancelButton = new QPushButton(QStringLiteral("Beenden abbrechen"), this);
    ExitNowButton = new QPushButton(QStringLiteral("jetzt beenden"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CancelButton);
    buttons->addWidget(ExitNowButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(reason);
    layout->addWidget(CountdownLabel, 0, Qt::AlignHCenter);
    layout->addWidget(infoLabel);
    layout->addWidget(ED_Info);
    layout->addLayout(buttons);

    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TZeb_ExitForm::Tick);
    connect(CancelButton, &QPushButton::clicked, this, &TZeb_ExitForm::CancelExit);
    connect(ExitNowButton, &QPushButton::clicked, this, &TZeb_ExitForm::ExitNow);

    currentExitForm = this;
}

TZeb_ExitForm::~TZeb_ExitForm()
{
    if (currentExitForm == this)
        currentExitForm = nullptr;
}

void TZeb_ExitForm::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Later shows neither reset the count nor restart the timer.
    if (started_)
        return;
    started_ = true;
    // A zero or negative count makes the exit uncancellable, then the sign is dropped: -30 counts
    // from 30 with cancel disabled.
    if (Seconds <= 0)
        CancelButton->setEnabled(false);
    Seconds = std::abs(Seconds);
    CountdownLabel->setText(CountdownText(Seconds));
    Timer->start();
}

void TZeb_ExitForm::closeEvent(QCloseEvent *event)
{
    Timer->stop();
    if (currentExitForm == this)
        currentExitForm = nullptr;
    TBaseForm::closeEvent(event);
}

void TZeb_ExitForm::Tick()
{
    // The value is shown before it drops, so 2 shows 00:02, 00:01, 00:00 and exits on the third
    // tick.
    if (Seconds >= 0) {
        CountdownLabel->setText(CountdownText(Seconds));
        beep();
        --Seconds;
    }
    if (Seconds >= 0)
        return;
    Timer->stop();
    ResultOk = true;
    Trace(QStringLiteral("Kalvorix wird beendet ") + ED_Info->text(), objectName(), TRACE_INFO);
    PostLine(QStringLiteral("EXIT"), true);
    close();
}

void TZeb_ExitForm::CancelExit()
{
    // Also blocks direct calls when the exit was made uncancellable.
    if (!CancelButton->isEnabled())
        return;
    const QString user = Identity().userName;
    Trace(QStringLiteral("Das beenden des Programms wurde vom Benutzer <") + user + QStringLiteral("> abgebrochen "),
          objectName(), TRACE_INFO);
    if (!ED_Info->text().isEmpty())
        Trace(QStringLiteral("Antwort von <") + user + QStringLiteral(">: ") + ED_Info->text(), objectName(),
              TRACE_INFO);
    // No EXIT is posted; closing stops the timer and deletes the form.
    close();
}

void TZeb_ExitForm::ExitNow()
{
    Timer->stop();
    PostLine(QStringLiteral("EXIT"), true);
    close();
}

TZeb_ExitForm *Zeb_ExitForm()
{
    return currentExitForm;
}

QString CountdownText(int seconds)
{
    const int value = std::abs(seconds);
    // Each part is padded to two digits: 125 gives "02:05", and minutes over 99 take more digits.
    return QStringLiteral("%1:%2").arg(value / 60, 2, 10, QLatin1Char('0')).arg(value % 60, 2, 10, QLatin1Char('0'));
}
