/*
 * Implements a modal single-value input window and the AskInput entry point around it.
 * ParseInputPrompt splits the prompt text into window caption, label and picture mask. The mask
 * and the input type configure a TxMaskEdit, whose history is loaded from and saved to the main
 * INI file as comma text under the caller's key. Accept, Cancel and closing all go through finish
 * and Finished, so the result is set once. When dialogs must not block, AskInput skips the window,
 * asks a replaceable hook instead, logs the outcome and keeps the history as an OK would.
 */
#include "ui/Zeb_InputDialog.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_ValueLists.h"
#include "ui/Zeb_DatePickForm.h"
#include "ui/Zeb_ListBoxForm.h"
#include "ui/Zeb_MaskEdit.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kHistorySection = QStringLiteral("DIALOGINPUTSTACK");

// Text falls through to the plain string kind.
TPictureKind kindOf(TInputType type)
{
    switch (type) {
    case TInputType::Integer:
        return TPictureKind::LongInt;
    case TInputType::Decimal:
        return TPictureKind::Double;
    case TInputType::Date:
        return TPictureKind::Date;
    case TInputType::Time:
        return TPictureKind::Time;
    case TInputType::Text:
        break;
    }
    return TPictureKind::String;
}

// A function-local static, created on first use. It starts empty, and AskInput treats an empty
// hook as Cancel.
InputAnswerHook &inputHook()
{
    static InputAnswerHook hook;
    return hook;
}

QStringList storedHistory(const QString &key)
{
    // Without a key or a main INI file there is no history: reading gives an empty list and
    // storing writes nothing.
    if (key.isEmpty() || !MainIniFile())
        return {};
    return FromCommaText(MainIniFile()->ReadString(kHistorySection, key, QString()));
}

void storeHistory(const QString &key, const QStringList &history)
{
    if (!key.isEmpty() && MainIniFile())
        MainIniFile()->WriteString(kHistorySection, key, ToCommaText(history));
}

} // namespace

InputPrompt ParseInputPrompt(const QString &message)
{
    InputPrompt prompt;
    QString text = message;
    // A picture in braces is cut out, and the text is truncated at "{". Without a closing brace,
    // the picture runs to the end. Example: "Count;per box {999}" gives caption "Count", label
    // "Count\nper box" and picture "999".
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        prompt.picture = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        text.truncate(open);
    }
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    prompt.caption = (semicolon < 0 ? text : text.left(semicolon)).trimmed();
    prompt.label = text.trimmed().replace(QLatin1Char(';'), QLatin1Char('\n'));
    return prompt;
}

QString ToCommaText(const QStringList &items)
{
    QStringList parts;
    // Empty items are quoted too, so a list holding one empty item comes back as one item, not as
    // an empty list. Example: "a b" and "x" give "a b",x (the first item in quotes).
    for (const QString &item : items) {
        const bool quote = item.isEmpty() || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char(' ')) ||
                           item.contains(QLatin1Char('"'));
        if (!quote) {
            parts << item;
            continue;
        }
        QString quoted = item;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        parts << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // A quoted item turns a doubled quote into one quote, and skips anything between its closing
    // quote and the next comma. An unquoted item is taken as it is, spaces included. An empty text
    // gives an empty list, and a trailing comma adds no item because the loop stops at the end.
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            while (i < n && text.at(i) != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && text.at(i) != QLatin1Char(','))
                item += text.at(i++);
        }
        items << item;
        ++i; // the comma
    }
    return items;
}

TInputDialog::TInputDialog(QWidget *owner, TInputType type, const QString &message, const QString &text,
                           const QString &historyKey)
    : TPopupForm(owner ? owner->window() : MainWindowForm(), Qt::Dialog), type_(type), historyKey_(historyKey)
{
    setObjectName(QStringLiteral("InputDialog"));
    SetCenteredByDefault(true);
    setWindowModality(Qt::ApplicationModal);
    const InputPrompt prompt = ParseInputPrompt(message);
    setWindowTitle(prompt.caption);

    PromptLabel = new QLabel(prompt.label, this);
    PromptLabel->setTextFormat(Qt::PlainText);
    Edit = new TxMaskEdit(this);
    Edit->setObjectName(QStringLiteral("ED_Input"));
    Edit->xFieldLabel = prompt.caption;
    Edit->SetPicture(prompt.picture, kindOf(type));
    // Without a history key the stack size is zero, so no entries are kept.
    Edit->SetInputStackSize(historyKey.isEmpty() ? 0 : kInputHistorySize);
    Edit->SetHistory(storedHistory(historyKey));
    Edit->SetText(text);
    // Selecting the start text lets the first keystroke replace it.
    Edit->selectAll();
    Edit->installEventFilter(this);
    PromptLabel->setBuddy(Edit);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    OkButton->setAutoDefault(true);
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, [this] { Accept(); });
    connect(CancelButton, &QPushButton::clicked, this, &TInputDialog::Cancel);

    auto *field = new QHBoxLayout;
    field->addWidget(Edit, 1);
    if (type == TInputType::Date) {
        DateButton = new QToolButton(this);
        DateButton->setText(QStringLiteral("..."));
        DateButton->setToolTip(QStringLiteral("Datum auswählen (F9)"));
        connect(DateButton, &QToolButton::clicked, this, &TInputDialog::OpenCalendar);
        field->addWidget(DateButton);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PromptLabel);
    layout->addLayout(field);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

QStringList TInputDialog::History() const
{
    return Edit->History();
}

QString TInputDialog::Text() const
{
    return Edit->text();
}

bool TInputDialog::Accept()
{
    // A call after finishing reports success without storing the history a second time.
    if (Finished())
        return true;
    if (type_ == TInputType::Date && !Edit->Value().valid) {
        ShowWarning(2202, Edit->text().trimmed(), Edit);
        Edit->setFocus();
        return false;
    }
    if (!historyKey_.isEmpty()) {
        // The entered text is pushed onto the history before the list is saved under the key.
        Edit->PushHistory();
        storeHistory(historyKey_, Edit->History());
    }
    finish(QMessageBox::Ok);
    return true;
}

void TInputDialog::Cancel()
{
    finish(QMessageBox::Cancel);
}

void TInputDialog::finish(QMessageBox::StandardButton result)
{
    // Keeps the first result; later calls from keys or buttons change nothing.
    if (Finished())
        return;
    result_ = result;
    Finish();
}

void TInputDialog::OpenHistory()
{
    Edit->ShowHistoryList();
}

void TInputDialog::OpenCalendar()
{
    const double serial = DateFromText(Edit->text().trimmed());
    // A negative serial is treated as no date, and the calendar opens on today. The edit changes
    // only when a date is picked.
    QDate date = serial >= 0 ? FromDateSerial(serial).date() : QDate::currentDate();
    if (PickDate(Edit, date))
        Edit->SetValue(date);
}

QMessageBox::StandardButton TInputDialog::ExecModal()
{
    // result_ starts as Cancel, so anything other than a successful Accept returns Cancel.
    RunModal(Edit);
    return result_;
}

bool TInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        // Return moves focus to the auto-default OK button instead of accepting, so a second
        // Return presses OK.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OkButton->setFocus();
            return true;
        case Qt::Key_Escape:
            Cancel();
            return true;
        case Qt::Key_F9:
            if (type_ == TInputType::Date) {
                OpenCalendar();
                return true;
            }
            break;
        // Down opens the history list, and the key is consumed.
        case Qt::Key_Down:
            OpenHistory();
            return true;
        default:
            break;
        }
    }
    return TPopupForm::eventFilter(watched, event);
}

void TInputDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape pressed outside the edit field also cancels, instead of reaching the base form.
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    TPopupForm::keyPressEvent(event);
}

QMessageBox::StandardButton AskInput(QWidget *owner, QString &text, TInputType type, int messageNumber,
                                     const QString &message, const QString &historyKey)
{
    // A nonzero number takes the message text from the message table, filled with `message`.
    const QString prompt = messageNumber != 0 ? MessageText(messageNumber, message) : message;
    if (DialogsNeverBlock()) {
        // With no hook, the answer is nothing, so the request is logged as cancelled and Cancel is
        // returned.
        const std::optional<QString> answer = inputHook() ? inputHook()(messageNumber, prompt, text) : std::nullopt;
        Log(messageNumber,
            QStringLiteral("AskInput ohne Bildschirm: ") + prompt +
                (answer ? QStringLiteral(" -> OK") : QStringLiteral(" -> abgebrochen")),
            LOG_INFO);
        if (!answer)
            return QMessageBox::Cancel;
        text = *answer;
        // Pushes the answer onto the stored history with the same size limit the window uses, then
        // saves it. With no key, both calls do nothing.
        storeHistory(historyKey, PushInputHistory(storedHistory(historyKey), text, kInputHistorySize));
        return QMessageBox::Ok;
    }
    TInputDialog dialog(owner, type, prompt, text, historyKey);
    const QMessageBox::StandardButton result = dialog.ExecModal();
    // `text` is changed only on OK; on Cancel the caller keeps its value.
    if (result == QMessageBox::Ok)
        text = dialog.Text();
    return result;
}

void SetInputAnswerHook(InputAnswerHook hook)
{
    inputHook() = std::move(hook);
}
