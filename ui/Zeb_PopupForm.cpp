/*
 * Runs the popup modally in a local event loop until Done, which Finish or closeEvent emits;
 * finished_ ensures Done fires only once.
 */
#include "ui/Zeb_PopupForm.h"

#include <QEventLoop>

bool TPopupForm::Finish()
{
    if (finished_)
        return false;
    finished_ = true;
    // close reaches closeEvent, but finished_ is already set, so ClosedUnfinished does not run.
    close();
    emit Done();
    return true;
}

void TPopupForm::RunModal(QWidget *focus)
{
    QEventLoop loop;
    connect(this, &TPopupForm::Done, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    if (focus)
        focus->setFocus();
    // If the form finished while being shown, the loop is skipped, since it would never be quit.
    if (!finished_)
        loop.exec();
}

void TPopupForm::closeEvent(QCloseEvent *event)
{
    TBaseForm::closeEvent(event);
    // A close from outside, such as the title bar, calls the ClosedUnfinished hook and still ends
    // RunModal.
    if (!finished_) {
        finished_ = true;
        ClosedUnfinished();
        emit Done();
    }
}
