#pragma once

#include "core/Zeb_UserInterface.h"
#include "ui/Zeb_PopupForm.h"

#include <QDate>

class QCalendarWidget;

// The date picker "Datum auswählen": a calendar opened at the lower left
// corner of a control. Enter or a double click accepts, Escape cancels, the
// arrow keys move by a day (left/right) or a week (up/down).
class TDatePickForm : public TPopupForm {
    Q_OBJECT
public:
    TDatePickForm(QWidget *control, const QString &caption, const QDate &startDate);

    QCalendarWidget *Calendar = nullptr;

    QDate SelectedDate() const;
    bool Accepted() const { return accepted_; }
    void Accept();
    void Cancel();

    // Shows the window modally; true when a date was accepted.
    bool ExecModal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool accepted_ = false;
};

// The window behind PickDate of core/Zeb_UserInterface.h (which see).
bool RunDatePickForm(QWidget *control, QDate &date, const QString &caption, const QDate &startDate);
