#pragma once

#include "core/Zeb_Dialogs.h"

#include <QMessageBox>

// The standard button of a box button, and back (NoButton gives No).
QMessageBox::StandardButton ToStandardButton(MsgButton button);
MsgButton FromStandardButton(QMessageBox::StandardButton button);

// A message box built from a message text as core/Zeb_Dialogs.h describes it.
class TZebMessageBox : public QMessageBox {
    Q_OBJECT
public:
    TZebMessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                   QWidget *parent = nullptr);

    const MessageLayout &Layout() const { return layout_; }
    QMessageBox::StandardButton DefaultAnswer() const { return defaultAnswer_; }
    // True until the user has clicked or pressed a key other than Enter and Space
    // in a box whose default-button letter was lower case.
    bool RefusesConfirmation() const { return refuseConfirmation_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    MessageLayout layout_;
    QMessageBox::StandardButton defaultAnswer_ = QMessageBox::NoButton;
    bool refuseConfirmation_ = false;
};
