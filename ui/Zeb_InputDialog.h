#pragma once

#include "ui/Zeb_PopupForm.h"

#include <QMessageBox>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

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

// The Qt input mask for a picture mask: "9" a digit, "#" a digit or sign,
// "A"/"a"/"L"/"l" a letter, "X"/"x"/"!" any character; every other character
// is a fixed character of the mask.
QString PictureToInputMask(const QString &picture);

// Comma text as the settings files keep lists: items joined by ",", an item
// with a blank, comma or double quote enclosed in double quotes (inner quotes
// doubled).
QString ToCommaText(const QStringList &items);
QStringList FromCommaText(const QString &text);

// The input history after `entry` was accepted: the entry first, without
// repeats, at most `limit` entries.
QStringList PushHistory(const QStringList &history, const QString &entry, int limit = 20);

// The input window: one edit field of a data type with its label, history
// and for dates a calendar button.
class TInputDialog : public TPopupForm {
    Q_OBJECT
public:
    TInputDialog(QWidget *owner, TInputType type, const QString &message, const QString &text,
                 const QString &historyKey);

    QLabel *PromptLabel = nullptr;
    QLineEdit *Edit = nullptr;
    QToolButton *DateButton = nullptr; // dates only
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    QString Text() const;
    QStringList History() const { return history_; }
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
    QStringList history_;
    QMessageBox::StandardButton result_ = QMessageBox::Cancel;
};

// Asks for one value. `message` (or message `messageNumber` filled with it)
// gives caption, label and picture mask; with a history key the entries are
// kept in the main configuration file under [DIALOGINPUTSTACK]. Returns Ok
// with `text` set, or Cancel (also when no display can show the window).
QMessageBox::StandardButton AskInput(QWidget *owner, QString &text, TInputType type, int messageNumber,
                                     const QString &message, const QString &historyKey = QString());
