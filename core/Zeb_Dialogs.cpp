#include "core/Zeb_Dialogs.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {

QString messageBody(int number, const QString &text)
{
    return number == 0 ? text : MessageText(number, text);
}

// The message without its options, as the log gets it.
QString logText(const QString &body)
{
    const qsizetype brace = body.indexOf(QLatin1Char('{'));
    return brace < 0 ? body : body.left(brace);
}

QWidget *boxParent(QWidget *control)
{
    return control ? control->window() : QApplication::activeWindow();
}

void beepIf(bool beep)
{
    if (beep && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

QString answerWord(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return QStringLiteral("Ja");
    case QMessageBox::Cancel:
        return QStringLiteral("Abbrechen");
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    default:
        return QStringLiteral("Nein");
    }
}

QMessageBox::StandardButton standardButton(MsgButton button)
{
    switch (button) {
    case MsgButton::Yes:
        return QMessageBox::Yes;
    case MsgButton::No:
        return QMessageBox::No;
    case MsgButton::OK:
        return QMessageBox::Ok;
    case MsgButton::Cancel:
        return QMessageBox::Cancel;
    case MsgButton::Abort:
        return QMessageBox::Abort;
    case MsgButton::Retry:
        return QMessageBox::Retry;
    case MsgButton::Ignore:
        return QMessageBox::Ignore;
    case MsgButton::All:
        return QMessageBox::YesToAll;
    }
    return QMessageBox::No;
}

QString titleFor(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStringLiteral("Fehler");
    case QMessageBox::Warning:
        return QStringLiteral("Warnung");
    case QMessageBox::Question:
        return QStringLiteral("Bestätigen");
    default:
        return QStringLiteral("Information");
    }
}

void setGermanButtonTexts(QMessageBox &box)
{
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Yes, "&Ja"},
        {QMessageBox::No, "&Nein"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Abbrechen"},
        {QMessageBox::Abort, "Abbruch"},
        {QMessageBox::Retry, "&Wiederholen"},
        {QMessageBox::Ignore, "&Ignorieren"},
        {QMessageBox::YesToAll, "&Alle"},
    };
    for (const auto &[which, text] : texts) {
        if (QAbstractButton *button = box.button(which))
            button->setText(QString::fromUtf8(text));
    }
}

bool isConfirmKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

QuestionAnswerHook &answerHook()
{
    static QuestionAnswerHook hook;
    return hook;
}

QMessageBox::StandardButton ask(int number, const QString &text, QWidget *control, QMessageBox::StandardButtons buttons)
{
    const QString body = messageBody(number, text);
    if (DialogsNeverBlock()) {
        QMessageBox::StandardButton answer = answerHook() ? answerHook()(number, text) : QMessageBox::NoButton;
        if (answer == QMessageBox::NoButton || !buttons.testFlag(answer))
            answer = DefaultButtonOf(LayoutMessageText(body), buttons);
        Log(number, logText(body) + QStringLiteral(" -> ") + answerWord(answer), LOG_INFO);
        return answer;
    }
    TZebMessageBox box(QMessageBox::Question, body, buttons, boxParent(control));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showBox(QMessageBox::Icon icon, const QString &text, QWidget *control)
{
    TZebMessageBox box(icon, text, QMessageBox::Ok, boxParent(control));
    box.exec();
}

} // namespace

void SetQuestionAnswerHook(QuestionAnswerHook hook)
{
    answerHook() = std::move(hook);
}

bool DialogsNeverBlock()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QMessageBox::StandardButton DefaultButtonOf(const MessageLayout &layout, QMessageBox::StandardButtons buttons)
{
    const QMessageBox::StandardButton named = standardButton(layout.defaultButton);
    if (buttons.testFlag(named))
        return named;
    if (buttons.testFlag(QMessageBox::No))
        return QMessageBox::No;
    for (int bit = 0; bit < 32; ++bit) {
        const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}

TZebMessageBox::TZebMessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                               QWidget *parent)
    : QMessageBox(icon, titleFor(icon), QString(), buttons, parent), layout_(LayoutMessageText(text))
{
    setObjectName(QStringLiteral("ZebMessageBox"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setTextFormat(Qt::PlainText);
    setText(layout_.lines.join(QLatin1Char('\n')));
    setGermanButtonTexts(*this);
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setAlignment(layout_.alignment | Qt::AlignVCenter);

    defaultAnswer_ = DefaultButtonOf(layout_, buttons);
    setDefaultButton(defaultAnswer_);

    if (!layout_.colourText.isEmpty()) {
        const QColor colour = ToQColor(ColourFromText(layout_.colourText, clBtnFace), palette());
        if (colour.isValid()) {
            QPalette pal = palette();
            pal.setColor(QPalette::Window, colour);
            setPalette(pal);
            setAutoFillBackground(true);
        }
    }

    refuseConfirmation_ = layout_.refuseImmediateEnter;
    installEventFilter(this);
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->installEventFilter(this);

    // Room for the lines as the box's height rule asks.
    const int wanted = MessageBoxHeight(fontMetrics().height(), int(layout_.lines.size()));
    const int natural = sizeHint().height();
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); label && wanted > natural)
        label->setMinimumHeight(label->sizeHint().height() + wanted - natural);
}

bool TZebMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (!refuseConfirmation_)
        return QMessageBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isConfirmKey(key->key())) {
            QApplication::beep();
            return true;
        }
        refuseConfirmation_ = false;
        break;
    }
    case QEvent::KeyRelease:
        // The release of a refused Space would still click the button.
        if (isConfirmKey(static_cast<QKeyEvent *>(event)->key()))
            return true;
        break;
    case QEvent::MouseButtonPress:
        refuseConfirmation_ = false;
        break;
    default:
        break;
    }
    return QMessageBox::eventFilter(watched, event);
}

void TZebMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString ErrorBoxText(int number, const QString &text)
{
    const QString body = messageBody(number, text);
    return number == 0 ? body : MessageText(2049, QString::number(number)) + QLatin1Char(';') + body;
}

void ShowError(int number, const QString &text, QWidget *control, bool beep)
{
    const QString body = messageBody(number, text);
    Log(number, logText(body), LOG_ERROR);
    beepIf(beep);
    if (DialogsNeverBlock())
        return;
    showBox(QMessageBox::Critical, ErrorBoxText(number, text), control);
}

void ShowWarning(int number, const QString &text, QWidget *control, bool beep)
{
    const QString body = messageBody(number, text);
    Log(number, logText(body), LOG_WARNING);
    beepIf(beep);
    if (DialogsNeverBlock())
        return;
    showBox(QMessageBox::Warning, body, control);
}

void ShowInfo(int number, const QString &text, QWidget *control, bool beep)
{
    const QString body = messageBody(number, text);
    const QString word = body.trimmed();
    if (word.compare(QLatin1String("<none>"), Qt::CaseInsensitive) == 0 ||
        word.compare(QLatin1String("<ohne>"), Qt::CaseInsensitive) == 0)
        return;
    beepIf(beep);
    if (DialogsNeverBlock()) {
        Log(number, logText(body), LOG_INFO);
        return;
    }
    showBox(QMessageBox::Information, body, control);
}

QMessageBox::StandardButton AskYesNo(int number, const QString &text, QWidget *control)
{
    return ask(number, text, control, QMessageBox::Yes | QMessageBox::No);
}

QMessageBox::StandardButton AskYesNoCancel(int number, const QString &text, QWidget *control)
{
    return ask(number, text, control, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

void InstallTraceBoxes()
{
    SetTraceBoxFunction([](int category, const QString &line) {
        if (category == TRACE_ERROR)
            ShowError(0, line, nullptr, true);
        else
            ShowWarning(0, line, nullptr, true);
    });
}
