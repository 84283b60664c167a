#pragma once

#include "core/Zeb_Geometry.h"

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Standard message boxes. A number other than 0 selects a message template of
// the message text files, filled with `text` as its ";"-separated arguments;
// number 0 shows the text as it is. Error and warning boxes also write their
// text to the log. On the "offscreen" and "minimal" platforms (and without a
// QApplication) no box is shown: the text goes to the log and questions
// answer with their default button.
//
// A text is split into lines at ";" or "^"; its first character may choose the
// alignment ("<" left, ">" right, "|" or a blank centred). Options follow in
// braces: "Color=<colour>" colours the box, and for questions the first letter
// in the first braces names the default button (J/Y Yes, N No, C Cancel, ...);
// a lower-case letter makes the box refuse an Enter or Space that comes before
// any other key or click.

void ShowError(int number, const QString &text, QWidget *control = nullptr, bool beep = true);
void ShowWarning(int number, const QString &text, QWidget *control = nullptr, bool beep = true);
// A text that is "<none>" or "<ohne>" shows nothing.
void ShowInfo(int number, const QString &text, QWidget *control = nullptr, bool beep = false);
// Yes/No question; the default button comes from the text's options (else No).
QMessageBox::StandardButton AskYesNo(int number, const QString &text, QWidget *control = nullptr);
// Yes/No/Cancel question; the default button comes from the text's options (else No).
QMessageBox::StandardButton AskYesNoCancel(int number, const QString &text, QWidget *control = nullptr);

// Where no box can be shown, a question asks this function first (tests give
// the answers of a user this way); NoButton, or a button the question does not
// have, leaves the default button. An empty function removes the hook.
using QuestionAnswerHook = std::function<QMessageBox::StandardButton(int number, const QString &text)>;
void SetQuestionAnswerHook(QuestionAnswerHook hook);

// The text of an error box: with a number, message 2049 filled with the number
// as its first line, then the message; without one the text as it is.
QString ErrorBoxText(int number, const QString &text);

// True when boxes must not wait for a user (no display to answer them).
bool DialogsNeverBlock();

// The standard button a default-button letter stands for among `buttons`: the
// named one when the box has it, else No, else the first button of the box.
QMessageBox::StandardButton DefaultButtonOf(const MessageLayout &layout, QMessageBox::StandardButtons buttons);

// A message box built from a message text as described above.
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

// Routes trace errors and warnings to error and warning boxes when the
// station's ShowTraceError options ask for it.
void InstallTraceBoxes();
