#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Standard message boxes. A number other than 0 selects a message template of
// the message text files, filled with `text` as its ";"-separated arguments;
// number 0 shows the text as it is. Error and warning boxes also write their
// text to the log. On the "offscreen" and "minimal" platforms (and without a
// QApplication) no box is shown: the text goes to the log and questions
// answer with their default button.

void ShowError(int number, const QString &text, QWidget *control = nullptr, bool beep = true);
void ShowWarning(int number, const QString &text, QWidget *control = nullptr, bool beep = true);
// A text that is "<none>" or "<ohne>" shows nothing.
void ShowInfo(int number, const QString &text, QWidget *control = nullptr, bool beep = false);
// Yes/No question; the default button is No.
QMessageBox::StandardButton AskYesNo(int number, const QString &text, QWidget *control = nullptr);
// Yes/No/Cancel question; the default button is No.
QMessageBox::StandardButton AskYesNoCancel(int number, const QString &text, QWidget *control = nullptr);

// True when boxes must not wait for a user (no display to answer them).
bool DialogsNeverBlock();

// The text a box shows: lines separated by ";" or "^" (runs count as one,
// CR LF counts as ";") joined by line breaks.
QString BoxLines(const QString &text);

// Routes trace errors and warnings to error and warning boxes when the
// station's ShowTraceError options ask for it.
void InstallTraceBoxes();
