#pragma once

#include "ui/Zeb_PopupForm.h"

#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class TxMaskEdit;

enum class TInputType { Text, Integer, Decimal, Date, Time };

// The parts of an input request text: the caption is the text before the
// first ";", the label the whole text with ";" as line breaks, and a picture
// mask may follow in braces.
struct InputPrompt {
    QString caption;
    QString label;
    QString picture;
};
InputPrompt ParseInputPrompt(const QString &message);

// Comma text as the settings files keep lists: items joined by ",", an item
// with a blank, comma or double quote enclosed in double quotes (inner quotes
// doubled).
QString ToCommaText(const QStringList &items);
QStringList FromCommaText(const QString &text);

// Entries the input window keeps in its history.
constexpr int kInputHistorySize = 20;

// The input window: one edit field of a data type with its label, history
// and for dates a calendar button.
class TInputDialog : public TPopupForm {
    Q_OBJECT
public:
    TInputDialog(QWidget *owner, TInputType type, const QString &message, const QString &text,
                 const QString &historyKey);

    QLabel *PromptLabel = nullptr;
    TxMaskEdit *Edit = nullptr;
    QToolButton *DateButton = nullptr; // dates only
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    QString Text() const;
    QStringList History() const;
    QMessageBox::StandardButton Result() const { return result_; }

    // OK: a date that is not valid is refused with warning 2202; otherwise
    // the history is stored and the window closes. Returns whether accepted.
    bool Accept();
    void Cancel();
    void OpenHistory();
    void OpenCalendar();

    QMessageBox::StandardButton ExecModal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void ClosedUnfinished() override { result_ = QMessageBox::Cancel; }

private:
    void finish(QMessageBox::StandardButton result);

    TInputType type_;
    QString historyKey_;
    QMessageBox::StandardButton result_ = QMessageBox::Cancel;
};

// Asks for one value. `message` (or message `messageNumber` filled with it)
// gives caption, label and picture mask; with a history key the entries are
// kept in the main configuration file under [DIALOGINPUTSTACK]. Returns Ok
// with `text` set, or Cancel (also when no display can show the window).
QMessageBox::StandardButton AskInput(QWidget *owner, QString &text, TInputType type, int messageNumber,
                                     const QString &message, const QString &historyKey = QString());

// Where no window can wait for a user, AskInput asks this function first
// (tests and scripted runs answer it this way): it gets the message number,
// the prompt and the current text and answers the entered text, or nothing
// for Cancel. An answer counts as OK (the history is kept as after OK). An
// empty function removes the hook; without one AskInput answers Cancel.
using InputAnswerHook = std::function<std::optional<QString>(int number, const QString &prompt, const QString &text)>;
void SetInputAnswerHook(InputAnswerHook hook);
