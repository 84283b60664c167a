#pragma once

#include "ui/Zeb_BaseForm.h"

// A window that is used like a modal dialog: it finishes exactly once
// (accepted, chosen or cancelled), closing it counts as cancelling, and
// RunModal waits for the end in a local event loop so that the caller reads
// the result right after the call.
class TPopupForm : public TBaseForm {
    Q_OBJECT
public:
    using TBaseForm::TBaseForm;

    bool Finished() const { return finished_; }

signals:
    void Done();

protected:
    // Ends the window; false (and nothing happens) when it already ended.
    bool Finish();
    // Shows the window, focuses `focus` and waits until it ends.
    void RunModal(QWidget *focus);
    // Called when the window is closed before it ended.
    virtual void ClosedUnfinished() {}
    void closeEvent(QCloseEvent *event) override;

private:
    bool finished_ = false;
};
