#include "core/Zeb_Dialogs.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

QString messageBody(int number, const QString &text)
{
    return number == 0 ? text : MessageText(number, text);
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
    default:
        return QStringLiteral("Nein");
    }
}

QMessageBox::StandardButton ask(int number, const QString &text, QWidget *control,
                                QMessageBox::StandardButtons buttons)
{
    const QString body = messageBody(number, text);
    const QMessageBox::StandardButton fallback = QMessageBox::No;
    if (DialogsNeverBlock()) {
        Log(number, body + QStringLiteral(" -> ") + answerWord(fallback), LOG_INFO);
        return fallback;
    }
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), BoxLines(body), buttons,
                    boxParent(control));
    box.setDefaultButton(fallback);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showBox(QMessageBox::Icon icon, const QString &text, QWidget *control)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), BoxLines(text), QMessageBox::Ok,
                    boxParent(control));
    box.exec();
}

} // namespace

bool DialogsNeverBlock()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString BoxLines(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("(\\r\\n|[;^])+"));
    return QString(text).replace(separators, QStringLiteral("\n"));
}

void ShowError(int number, const QString &text, QWidget *control, bool beep)
{
    const QString body = messageBody(number, text);
    Log(number, body, LOG_ERROR);
    beepIf(beep);
    if (DialogsNeverBlock())
        return;
    const QString shown = number == 0 ? body : MessageText(2049, QString::number(number)) + QLatin1Char(';') + body;
    showBox(QMessageBox::Critical, shown, control);
}

void ShowWarning(int number, const QString &text, QWidget *control, bool beep)
{
    const QString body = messageBody(number, text);
    Log(number, body, LOG_WARNING);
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
        Log(number, body, LOG_INFO);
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
