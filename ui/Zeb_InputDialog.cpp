#include "ui/Zeb_InputDialog.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "ui/Zeb_DatePickForm.h"
#include "ui/Zeb_ListBoxForm.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

const QString kHistorySection = QStringLiteral("DIALOGINPUTSTACK");

QString shortDateFormat()
{
    const QString format = Settings().shortDateFormat;
    return format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format;
}

QValidator *validatorFor(TInputType type, QObject *parent)
{
    switch (type) {
    case TInputType::Integer:
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?\\d*")), parent);
    case TInputType::Decimal:
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?[\\d .]*[,.]?\\d*")), parent);
    case TInputType::Time:
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d:.]*")), parent);
    default:
        return nullptr;
    }
}

} // namespace

InputPrompt ParseInputPrompt(const QString &message)
{
    InputPrompt prompt;
    QString text = message;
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

QString PictureToInputMask(const QString &picture)
{
    static const QString kQtMaskChars = QStringLiteral("AaNnXx90DdhHBb#><!{}[]\\;");
    QString mask;
    for (const QChar c : picture) {
        switch (c.unicode()) {
        case '9':
            mask += QLatin1Char('0');
            break;
        case '#':
            mask += QLatin1Char('#');
            break;
        case 'A':
        case 'a':
        case 'L':
        case 'l':
            mask += QLatin1Char('a');
            break;
        case 'X':
        case 'x':
        case '!':
            mask += QLatin1Char('x');
            break;
        default:
            if (kQtMaskChars.contains(c))
                mask += QLatin1Char('\\');
            mask += c;
            break;
        }
    }
    return mask;
}

QString ToCommaText(const QStringList &items)
{
    QStringList parts;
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

QStringList PushHistory(const QStringList &history, const QString &entry, int limit)
{
    QStringList result;
    if (!entry.isEmpty())
        result << entry;
    for (const QString &old : history) {
        if (result.size() >= limit)
            break;
        if (!old.isEmpty() && old != entry)
            result << old;
    }
    return result;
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
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("ED_Input"));
    if (!prompt.picture.isEmpty())
        Edit->setInputMask(PictureToInputMask(prompt.picture));
    if (QValidator *validator = validatorFor(type, Edit))
        Edit->setValidator(validator);
    Edit->setText(text);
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

    if (!historyKey_.isEmpty() && MainIniFile())
        history_ = FromCommaText(MainIniFile()->ReadString(kHistorySection, historyKey_, QString()));
}

QString TInputDialog::Text() const
{
    return Edit->text();
}

bool TInputDialog::Accept()
{
    if (Finished())
        return true;
    const QString text = Edit->text().trimmed();
    if (type_ == TInputType::Date && !text.isEmpty() && DateFromText(text) < 0) {
        ShowWarning(2202, text, Edit);
        Edit->setFocus();
        return false;
    }
    if (!historyKey_.isEmpty() && MainIniFile()) {
        history_ = PushHistory(history_, Edit->text());
        MainIniFile()->WriteString(kHistorySection, historyKey_, ToCommaText(history_));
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
    if (Finished())
        return;
    result_ = result;
    Finish();
}

void TInputDialog::OpenHistory()
{
    QString chosen;
    QStringList items = history_;
    if (ChooseFromList(Edit, items, 0, false, windowTitle(), clWindow, chosen) >= 0) {
        history_ = items;
        Edit->setText(chosen);
    }
}

void TInputDialog::OpenCalendar()
{
    const double serial = DateFromText(Edit->text().trimmed());
    QDate date = serial >= 0 ? FromDateSerial(serial).date() : QDate::currentDate();
    if (PickDate(Edit, date))
        Edit->setText(date.toString(shortDateFormat()));
}

QMessageBox::StandardButton TInputDialog::ExecModal()
{
    RunModal(Edit);
    return result_;
}

bool TInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OkButton->setFocus();
            return true;
        case Qt::Key_Escape:
            Cancel();
            return true;
        case Qt::Key_F4:
            Edit->clear();
            return true;
        case Qt::Key_F9:
            if (type_ == TInputType::Date) {
                OpenCalendar();
                return true;
            }
            break;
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
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    TPopupForm::keyPressEvent(event);
}

QMessageBox::StandardButton AskInput(QWidget *owner, QString &text, TInputType type, int messageNumber,
                                     const QString &message, const QString &historyKey)
{
    const QString prompt = messageNumber != 0 ? MessageText(messageNumber, message) : message;
    if (DialogsNeverBlock()) {
        Log(messageNumber, QStringLiteral("AskInput ohne Bildschirm: ") + prompt, LOG_INFO);
        return QMessageBox::Cancel;
    }
    TInputDialog dialog(owner, type, prompt, text, historyKey);
    const QMessageBox::StandardButton result = dialog.ExecModal();
    if (result == QMessageBox::Ok)
        text = dialog.Text();
    return result;
}
