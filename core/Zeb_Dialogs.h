#pragma once

#include "core/Zeb_Geometry.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QObject;

// Standard message boxes. A number other than 0 selects a message template of
// the message text files, filled with `text` as its ";"-separated arguments;
// number 0 shows the text as it is. Error and warning boxes also write their
// text to the log. Where no box can wait for a user (no user interface
// installed, or the "offscreen" and "minimal" platforms) no box is shown: the
// text goes to the log and questions answer with their default button.
//
// A text is split into lines at ";" or "^"; its first character may choose the
// alignment ("<" left, ">" right, "|" or a blank centred). Options follow in
// braces: "Color=<colour>" colours the box, and for questions the first letter
// in the first braces names the default button (J/Y Yes, N No, C Cancel, ...);
// a lower-case letter makes the box refuse an Enter or Space that comes before
// any other key or click.

void ShowError(int number, const QString &text, QObject *control = nullptr, bool beep = true);
void ShowWarning(int number, const QString &text, QObject *control = nullptr, bool beep = true);
// A text that is "<none>" or "<ohne>" shows nothing.
void ShowInfo(int number, const QString &text, QObject *control = nullptr, bool beep = false);
// Yes/No question; the default button comes from the text's options (else No).
MsgButton AskYesNo(int number, const QString &text, QObject *control = nullptr);
// Yes/No/Cancel question; the default button comes from the text's options (else No).
MsgButton AskYesNoCancel(int number, const QString &text, QObject *control = nullptr);

// Where no box can be shown, a question asks this function first (tests give
// the answers of a user this way); no answer, or a button the question does
// not have, leaves the default button. An empty function removes the hook.
using QuestionAnswerHook = std::function<std::optional<MsgButton>(int number, const QString &text)>;
void SetQuestionAnswerHook(QuestionAnswerHook hook);

// The text of an error box: with a number, message 2049 filled with the number
// as its first line, then the message; without one the text as it is.
QString ErrorBoxText(int number, const QString &text);

// True when boxes must not wait for a user (no display to answer them).
bool DialogsNeverBlock();

// The button a default-button letter stands for among `buttons`: the named one
// when the box has it, else No, else the first button of the box.
MsgButton DefaultButtonOf(const MessageLayout &layout, const QList<MsgButton> &buttons);

// Routes trace errors and warnings to error and warning boxes when the
// station's ShowTraceError options ask for it.
void InstallTraceBoxes();
