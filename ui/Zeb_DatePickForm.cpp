/*
 * Shows a calendar window below a control, lets the user pick a date and reports whether one was
 * accepted. The event filter on the calendar and all its children turns Enter into Accept and
 * Escape into Cancel, and activating a date also accepts. RunDatePickForm builds the form, runs it
 * modally and copies the date back only on acceptance.
 */
#include "ui/Zeb_DatePickForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

// Parented to the control's window, or to the main window without a control; the calendar opens at
// startDate, else today.
TDatePickForm::TDatePickForm(QWidget *control, const QString &caption, const QDate &startDate)
    : TPopupForm(control ? control->window() : MainWindowForm(), Qt::Tool)
{
    setObjectName(QStringLiteral("DatePickForm"));
    SetFormSavePosition(false);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Datum auswählen") : caption);

    Calendar = new QCalendarWidget(this);
    Calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    Calendar->setFirstDayOfWeek(Qt::Monday);
    Calendar->setGridVisible(true);
    Calendar->setSelectedDate(startDate.isValid() ? startDate : QDate::currentDate());
    Calendar->installEventFilter(this);
    // The filter also goes onto the calendar's inner widgets, since key events reach whichever of
    // them has focus.
    for (QWidget *child : Calendar->findChildren<QWidget *>())
        child->installEventFilter(this);
    connect(Calendar, &QCalendarWidget::activated, this, [this](const QDate &) { Accept(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Calendar);
    adjustSize();

    if (control)
        move(control->mapToGlobal(QPoint(0, control->height())));
}

QDate TDatePickForm::SelectedDate() const
{
    return Calendar->selectedDate();
}

void TDatePickForm::Accept()
{
    // A form already finished ignores further accepts.
    if (Finished())
        return;
    accepted_ = true;
    Finish();
}

void TDatePickForm::Cancel()
{
    Finish();
}

bool TDatePickForm::ExecModal()
{
    RunModal(Calendar);
    // accepted_ stays false when the form ends by Cancel or any other way that skips Accept.
    return accepted_;
}

bool TDatePickForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Accept();
            return true;
        case Qt::Key_Escape:
            Cancel();
            return true;
        default:
            break;
        }
    }
    return TPopupForm::eventFilter(watched, event);
}

bool RunDatePickForm(QWidget *control, QDate &date, const QString &caption, const QDate &startDate)
{
    // An invalid startDate falls back to the date passed in, and the constructor falls back to
    // today if that is invalid too; date is left unchanged on cancel.
    TDatePickForm form(control, caption, startDate.isValid() ? startDate : date);
    if (!form.ExecModal())
        return false;
    date = form.SelectedDate();
    return true;
}
