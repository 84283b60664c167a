/*
 * Shows message boxes and asks questions through the user interface, with a fallback for when
 * dialogs must not block. The fallback applies when there is no interface or the interface never
 * blocks. In that case errors and warnings are only logged, information texts are logged instead
 * of shown, and questions are answered by an optional hook or the message's default button, with
 * the answer logged. A message number other than 0 takes its text from MessageText; number 0 uses
 * the given text as it is. InstallTraceBoxes sends error and warning traces through this same
 * path.
 */
#include "core/Zeb_Dialogs.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"

namespace {

QString messageBody(int number, const QString &text)
{
    // Number 0 means the caller's text is already the finished message.
    return number == 0 ? text : MessageText(number, text);
}

// The message without its options, as the log gets it.
QString logText(const QString &body)
{
    const qsizetype brace = body.indexOf(QLatin1Char('{'));
    // Everything from the first "{" on is dropped, so "A{B" is logged as "A".
    return brace < 0 ? body : body.left(brace);
}

void beepIf(bool beep)
{
    if (beep)
        Beep();
}

QString answerWord(MsgButton button)
{
    switch (button) {
    case MsgButton::Yes:
        return QStringLiteral("Ja");
    case MsgButton::Cancel:
        return QStringLiteral("Abbrechen");
    case MsgButton::OK:
        return QStringLiteral("OK");
    default:
        // No, and any button not listed above, logs as "Nein".
        return QStringLiteral("Nein");
    }
}

QuestionAnswerHook &answerHook()
{
    // A single hook for the whole process. It stays empty until SetQuestionAnswerHook sets it.
    static QuestionAnswerHook hook;
    return hook;
}

MsgButton ask(int number, const QString &text, QObject *control, const QList<MsgButton> &buttons)
{
    const QString body = messageBody(number, text);
    if (DialogsNeverBlock()) {
        std::optional<MsgButton> answer = answerHook() ? answerHook()(number, text) : std::nullopt;
        // An answer from the hook is used only when it is one of the offered buttons. Otherwise
        // the message layout's default button decides.
        if (!answer || !buttons.contains(*answer))
            answer = DefaultButtonOf(LayoutMessageText(body), buttons);
        Log(number, logText(body) + QStringLiteral(" -> ") + answerWord(*answer), LOG_INFO);
        return *answer;
    }
    return UserInterface()->ShowBox(BoxKind::Question, body, buttons, control);
}

void showBox(BoxKind kind, const QString &text, QObject *control)
{
    UserInterface()->ShowBox(kind, text, {MsgButton::OK}, control);
}

} // namespace

void SetQuestionAnswerHook(QuestionAnswerHook hook)
{
    answerHook() = std::move(hook);
}

bool DialogsNeverBlock()
{
    const TUserInterface *ui = UserInterface();
    // Having no user interface at all counts as never blocking.
    return !ui || ui->NeverBlocks();
}

MsgButton DefaultButtonOf(const MessageLayout &layout, const QList<MsgButton> &buttons)
{
    // Examples: a default of Cancel with Yes/No offered gives No. A default of Yes with only OK
    // offered gives OK. An empty button list gives No.
    if (buttons.contains(layout.defaultButton))
        return layout.defaultButton;
    if (buttons.contains(MsgButton::No) || buttons.isEmpty())
        return MsgButton::No;
    return buttons.first();
}

QString ErrorBoxText(int number, const QString &text)
{
    const QString body = messageBody(number, text);
    // For numbered messages, the text of message 2049 for that number is put in front, joined to
    // the body with ";".
    return number == 0 ? body : MessageText(2049, QString::number(number)) + QLatin1Char(';') + body;
}

void ShowError(int number, const QString &text, QObject *control, bool beep)
{
    const QString body = messageBody(number, text);
    // The log entry is written before the beep and the box, and also when no box follows.
    Log(number, logText(body), LOG_ERROR);
    beepIf(beep);
    if (DialogsNeverBlock())
        return;
    showBox(BoxKind::Error, ErrorBoxText(number, text), control);
}

void ShowWarning(int number, const QString &text, QObject *control, bool beep)
{
    const QString body = messageBody(number, text);
    Log(number, logText(body), LOG_WARNING);
    beepIf(beep);
    if (DialogsNeverBlock())
        return;
    showBox(BoxKind::Warning, body, control);
}

void ShowInfo(int number, const QString &text, QObject *control, bool beep)
{
    const QString body = messageBody(number, text);
    const QString word = body.trimmed();
    if (word.compare(QLatin1String("<none>"), Qt::CaseInsensitive) == 0 ||
        word.compare(QLatin1String("<ohne>"), Qt::CaseInsensitive) == 0)
        return;
    beepIf(beep);
    if (DialogsNeverBlock()) {
        // Information texts are logged only when no box is shown. Errors and warnings, by
        // contrast, are always logged.
        Log(number, logText(body), LOG_INFO);
        return;
    }
    showBox(BoxKind::Information, body, control);
}

MsgButton AskYesNo(int number, const QString &text, QObject *control)
{
    return ask(number, text, control, {MsgButton::Yes, MsgButton::No});
}

MsgButton AskYesNoCancel(int number, const QString &text, QObject *control)
{
    return ask(number, text, control, {MsgButton::Yes, MsgButton::No, MsgButton::Cancel});
}

void InstallTraceBoxes()
{
    // TRACE_ERROR becomes an error box, and every other category becomes a warning. Both beep and
    // use number 0, so the trace line is shown as it is.
    SetTraceBoxFunction([](int category, const QString &line) {
        if (category == TRACE_ERROR)
            ShowError(0, line, nullptr, true);
        else
            ShowWarning(0, line, nullptr, true);
    });
}
