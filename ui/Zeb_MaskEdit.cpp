/*
 * Line edits whose typing, pasting and display follow a picture mask, plus a variant bound to a
 * dataset field. TxMaskEdit first checks its own keys (history, default list, clear, insert
 * toggle), then passes editing keys to TypeKey. TypeKey hands each change to functions that return
 * a TPictureEdit of text, caret and accepted flag, which applyEdit commits. Text set by code goes
 * through SetText or SetValue, which format it and then fire Changed. History and default lists
 * are kept in text files, one entry per line. TXDbMaskEdit adds the default-list drop-down while
 * its dataset edits, writes the chosen value to the field and reads it back by picture kind.
 */
#include "ui/Zeb_MaskEdit.h"

#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "core/Zeb_ValueLists.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbField.h"
#include "ui/Zeb_DBFunctionsControls.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextStream>
#include <QTime>
#include <cmath>

namespace {

// The markers of predefined values that are not part of the value.
const QString kListMarkers = QStringLiteral("[]@&*");

// A missing or unreadable file gives an empty list. Blank lines are dropped, so empty entries
// never come back from a saved file.
QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// Truncates the file; if it cannot be opened, nothing is written and no error is reported.
void writeLines(const QString &fileName, const QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const QString &line : lines)
        out << line << '\n';
}

bool isTextKind(TPictureKind kind)
{
    return kind == TPictureKind::String || kind == TPictureKind::Char;
}

} // namespace

// ---------------------------------------------------------------- TxMaskEdit

TxMaskEdit::TxMaskEdit(QWidget *parent) : QLineEdit(parent), picture_(QString(), TPictureKind::String)
{
    // textEdited fires only for user edits, not for setText, so code paths that set text (SetText,
    // SetValue, applyEdit) call FireChanged themselves.
    connect(this, &QLineEdit::textEdited, this, [this] { FireChanged(); });
}

void TxMaskEdit::SetPicture(const QString &mask, TPictureKind kind)
{
    const QString shown = text();
    // Keeps the text shown before the switch and re-lays it out under the new mask. Numeric kinds
    // are right-aligned; the alignment is never reset here for other kinds.
    picture_ = TPictureMask(mask, kind);
    if (IsNumericKind(kind))
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetText(shown);
}

void TxMaskEdit::SetText(const QString &text)
{
    // settingText_ is true only for the duration of the setText call. Changed fires afterwards
    // even if the text did not change.
    settingText_ = true;
    setText(ShownText(text));
    settingText_ = false;
    FireChanged();
}

QString TxMaskEdit::ShownText(const QString &text) const
{
    // Free masks of non-numeric kinds show the text unchanged.
    if (picture_.IsFree() && !picture_.IsNumeric())
        return text;
    if (picture_.IsNumeric()) {
        const double number = PictureNumber(picture_, text);
        // Blank text, or text that is not a number, is returned trimmed rather than formatted, so
        // what the user typed is not replaced.
        return text.trimmed().isEmpty() || std::isnan(number) ? text.trimmed() : FormatPicture(picture_, number);
    }
    // A text already laid out under this mask keeps its places, even when it
    // is no valid value: the user sees what is there.
    bool laidOut = text.size() == picture_.Length();
    // Input positions accept any character; every other position must equal the mask's fixed
    // character. Example: for a hypothetical five-place mask with a fixed ':' at index 2, any
    // five-character text with ':' there is returned unchanged, whatever its digits.
    for (int i = 0; laidOut && i < picture_.Length(); ++i)
        laidOut = picture_.IsInput(i) || text.at(i) == picture_.FixedAt(i);
    if (laidOut)
        return text;
    if (HasDatePart(Kind())) {
        const TDateTime serial = DateFromText(text);
        // An unreadable date (negative serial) shows the empty mask rather than the raw text.
        return serial < 0 ? picture_.BlankText() : FormatPicture(picture_, FromDateSerial(serial));
    }
    if (Kind() == TPictureKind::Time) {
        const double seconds = TimeFromText(text.trimmed(), -1);
        // The -1 default marks unreadable input. Fractional seconds are truncated by int(), and
        // QTime::addSecs wraps past midnight.
        return seconds < 0 ? picture_.BlankText() : FormatPicture(picture_, QTime(0, 0).addSecs(int(seconds)));
    }
    if (Kind() == TPictureKind::Boolean || Kind() == TPictureKind::YesNo)
        return FormatPicture(picture_, text.trimmed().isEmpty() ? QVariant() : QVariant(TextToBool(text, false)));
    return FormatPicture(picture_, text);
}

void TxMaskEdit::FireChanged()
{
    // Guards against recursion when a Changed handler sets the text again; the nested call is
    // dropped, not queued.
    if (firing_)
        return;
    firing_ = true;
    emit Changed();
    firing_ = false;
}

TPictureValue TxMaskEdit::Value() const
{
    return ReadPicture(picture_, text());
}

void TxMaskEdit::SetValue(const QVariant &value)
{
    settingText_ = true;
    setText(FormatPicture(picture_, value));
    settingText_ = false;
    FireChanged();
}

double TxMaskEdit::AsFloat() const
{
    const double value = PictureNumber(picture_, text());
    // Text that is not a number reads as 0, so callers cannot tell it from a real 0.
    return std::isnan(value) ? 0.0 : value;
}

qint64 TxMaskEdit::AsInteger() const
{
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(AsFloat()));
}

void TxMaskEdit::SetNumber(double value)
{
    // Numeric masks format the value. Other masks get the rounded integer as text, for example 3.6
    // becomes "4".
    if (picture_.IsNumeric())
        SetValue(value);
    else
        SetText(QString::number(std::llround(value)));
}

void TxMaskEdit::SetInputStackSize(int size)
{
    // Negative sizes become 0, which empties the history. Entries are dropped from the end of the
    // list until it fits.
    inputStackSize_ = std::max(0, size);
    while (history_.size() > inputStackSize_)
        history_.removeLast();
}

void TxMaskEdit::SetAutoIncValue(int value)
{
    autoIncValue_ = value;
    // The value is always stored but shown only while xAutoIncEnable is set.
    if (xAutoIncEnable)
        SetNumber(value);
}

void TxMaskEdit::LoadHistory(const QString &fileName)
{
    history_ = readLines(fileName);
    // Re-applies the current size so a longer file is cut to the limit.
    SetInputStackSize(inputStackSize_);
}

void TxMaskEdit::SaveHistory(const QString &fileName) const
{
    writeLines(fileName, history_);
}

void TxMaskEdit::LoadDefaultList(const QString &fileName)
{
    defaultList_ = readLines(fileName);
}

void TxMaskEdit::SaveDefaultList(const QString &fileName) const
{
    writeLines(fileName, defaultList_);
}

void TxMaskEdit::PushHistory()
{
    // A password typed once must not be offered again.
    if (echoMode() != QLineEdit::Normal)
        return;
    // PushInputHistory builds the new list, bounded by inputStackSize_.
    history_ = PushInputHistory(history_, text(), inputStackSize_);
}

QLabel *TxMaskEdit::AttachedLabel() const
{
    if (!parentWidget())
        return nullptr;
    // Searches every QLabel below the parent, nested ones included, and returns the first whose
    // buddy is this edit.
    for (QLabel *label : parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy() == this)
            return label;
    }
    return nullptr;
}

bool TxMaskEdit::PickFrom(QStringList &items, TColor colour, QString &value)
{
    QString chosen;
    // The dialog works on a copy, so a cancelled choice leaves items untouched. On success, the
    // list as the dialog returns it replaces items, and the value is ChosenValue of the chosen
    // entry.
    QStringList shown = items;
    const int index = ChooseFromList(this, shown, 0, false, xFieldLabel, colour, chosen, kListMarkers);
    if (index < 0)
        return false;
    items = shown;
    value = ChosenValue(chosen);
    return true;
}

bool TxMaskEdit::ShowHistoryList()
{
    QString value;
    // Returns false for an empty history or a cancelled choice.
    if (history_.isEmpty() || !PickFrom(history_, kHistoryListColour, value))
        return false;
    SetText(value);
    return true;
}

bool TxMaskEdit::ShowDefaultListForText()
{
    QString value;
    // Returns false for an empty list, a disabled default stack or a cancelled choice.
    if (defaultList_.isEmpty() || xDisableDefaultStack || !PickFrom(defaultList_, kDefaultListColour, value))
        return false;
    SetText(value);
    return true;
}

void TxMaskEdit::applyEdit(const TPictureEdit &edit)
{
    // A rejected edit beeps and leaves both text and caret as they were.
    if (!edit.accepted) {
        QApplication::beep();
        return;
    }
    const bool changed = edit.text != text();
    settingText_ = true;
    setText(edit.text);
    setCursorPosition(edit.caret);
    settingText_ = false;
    // The caret is set in every case, but Changed fires only when the text really differs.
    if (changed)
        FireChanged();
}

void TxMaskEdit::pasteThroughMask()
{
    if (isReadOnly())
        return;
    TPictureEdit edit{text(), cursorPosition(), true};
    // A selection is cleared through the mask first, and the paste starts at the caret that
    // clearing leaves.
    if (hasSelectedText())
        edit = ClearPictureRange(picture_, text(), selectionStart(), selectionEnd());
    // Only the first line of the clipboard is pasted.
    const QString pasted = QApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0);
    const TPictureEdit result = PastePictureText(picture_, edit.text, edit.caret, pasted, insertMode_);
    // What fits is kept even when the rest was dropped.
    applyEdit({result.text, result.caret, true});
    if (!result.accepted)
        QApplication::beep();
}

bool TxMaskEdit::TypeKey(QKeyEvent *event)
{
    // Free text needs nothing of the mask: the line edit types it.
    if (picture_.IsFree() && !picture_.IsNumeric())
        return false;
    // Paste is consumed even on read-only fields, where pasteThroughMask changes nothing.
    // Returning true stops QLineEdit from pasting around the mask.
    if (event->matches(QKeySequence::Paste)) {
        pasteThroughMask();
        return true;
    }
    // On read-only fields all other keys go to QLineEdit, so navigation and copying still work.
    if (isReadOnly())
        return false;
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (hasSelectedText())
            applyEdit(ClearPictureRange(picture_, text(), selectionStart(), selectionEnd()));
        else
            applyEdit(DeletePictureChar(picture_, text(), cursorPosition(), key == Qt::Key_Backspace));
        return true;
    }
    const QString typed = event->text();
    // Only one printable character without Ctrl, Alt or Meta is typed through the mask; Shift is
    // allowed. Arrows, Home and shortcuts fall through to QLineEdit.
    if (typed.size() != 1 || !typed.at(0).isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    TPictureEdit edit{text(), cursorPosition(), true};
    if (hasSelectedText())
        edit = ClearPictureRange(picture_, text(), selectionStart(), selectionEnd());
    applyEdit(ApplyPictureKey(picture_, edit.text, edit.caret, typed.at(0), insertMode_));
    return true;
}

void TxMaskEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is masked out so keypad keys match the same checks as the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Down:
        // Ctrl+Down opens the history and Shift+Down opens the default list; with an empty or
        // disabled list the key falls through to normal handling.
        if (mods == Qt::ControlModifier && !history_.isEmpty()) {
            ShowHistoryList();
            return;
        }
        if (mods == Qt::ShiftModifier && !defaultList_.isEmpty() && !xDisableDefaultStack) {
            ShowDefaultListForText();
            return;
        }
        break;
    case Qt::Key_F4:
        // F4 clears the field unless Shift is held, whatever other modifiers are pressed.
        if (!(mods & Qt::ShiftModifier)) {
            SetText(QString());
            return;
        }
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            SetInsertMode(!insertMode_);
            return;
        }
        break;
    default:
        break;
    }
    // Only keys TypeKey does not handle reach QLineEdit.
    if (TypeKey(event))
        return;
    QLineEdit::keyPressEvent(event);
}

void TxMaskEdit::SetInsertMode(bool insert)
{
    insertMode_ = insert;
    update();
}

void TxMaskEdit::SetShapedCarets(bool on)
{
    shapedCarets_ = on;
    update();
}

void TxMaskEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // The shaped caret is drawn on top of QLineEdit's own painting, only with focus, on editable
    // fields and without a selection.
    if (!shapedCarets_ || !hasFocus() || isReadOnly() || hasSelectedText())
        return;
    // Drawn from the caret's centre, one '0' wide: a translucent block in insert mode, a two-pixel
    // bar at the bottom in overwrite mode.
    const QRect caret = cursorRect();
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int left = caret.center().x();
    QPainter painter(this);
    QColor colour = palette().color(QPalette::Text);
    if (insertMode_) {
        colour.setAlpha(90);
        painter.fillRect(QRect(left, caret.top(), width, caret.height()), colour);
    } else {
        painter.fillRect(QRect(left, caret.bottom() - 1, width, 2), colour);
    }
}

void TxMaskEdit::focusOutEvent(QFocusEvent *event)
{
    // Only non-blank text goes to the history.
    if (!text().trimmed().isEmpty())
        PushHistory();
    if (picture_.IsNumeric()) {
        // The number is shown complete (decimals, zero places) once typed.
        const TPictureValue value = Value();
        // Reformats only a valid, non-null value whose formatted form differs, so an already
        // complete number fires no extra Changed.
        if (value.valid && !value.value.isNull() && FormatPicture(picture_, value.value) != text())
            SetValue(value.value);
    }
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- TXDbMaskEdit

TXDbMaskEdit::TXDbMaskEdit(QWidget *parent) : TxMaskEdit(parent)
{
}

DbDataSet *TXDbMaskEdit::DataSet() const
{
    return GetControlDataSet(this);
}

DbField *TXDbMaskEdit::Field() const
{
    return GetControlField(this);
}

QString TXDbMaskEdit::getDatasetState() const
{
    const DbDataSet *dataSet = DataSet();
    // No dataset and the Inactive state both give "inactive".
    if (!dataSet)
        return QStringLiteral("inactive");
    switch (dataSet->state()) {
    case DbDataSetState::Browse:
        return QStringLiteral("browse");
    case DbDataSetState::Edit:
        return QStringLiteral("edit");
    case DbDataSetState::Insert:
        return QStringLiteral("insert");
    case DbDataSetState::Inactive:
        break;
    }
    return QStringLiteral("inactive");
}

bool TXDbMaskEdit::editing() const
{
    const DbDataSet *dataSet = DataSet();
    return dataSet && dataSet->isEditing();
}

bool TXDbMaskEdit::ShowDropDownList(const QString &)
{
    // The text argument is not used. The list opens only while the dataset is editing and the
    // default stack is enabled.
    if (!editing() || xDisableDefaultStack)
        return false;
    QStringList items = DefaultList();
    QString value;
    if (items.isEmpty() || !PickFrom(items, kDefaultListColour, value))
        return false;
    // Stores the list as the dialog left it. The value is written to the field and then read back,
    // so the edit shows the field's own formatting of it.
    SetDefaultList(items);
    SetText(value);
    WriteControlToField(this);
    RefreshFromField();
    return true;
}

bool TXDbMaskEdit::SetDefaultValue()
{
    const TPictureKind kind = Kind();
    // Only text, boolean and yes/no kinds take a default entry, and only while editing.
    if (!editing() || DefaultList().isEmpty() ||
        !(isTextKind(kind) || kind == TPictureKind::Boolean || kind == TPictureKind::YesNo))
        return false;
    // DefaultEntry picks the entry from the list using the "[]" markers; an empty result means
    // there is no default.
    const QString value = DefaultEntry(DefaultList(), QStringLiteral("[]"));
    if (value.isEmpty())
        return false;
    SetText(value);
    // Returns whether the write succeeded; the refresh from the field runs either way.
    const bool written = WriteControlToField(this);
    RefreshFromField();
    return written;
}

void TXDbMaskEdit::RefreshFromField()
{
    const DbField *field = Field();
    if (!field)
        return;
    // A null field shows the empty mask, not a zero or false.
    if (field->isNull()) {
        SetValue(QVariant());
        return;
    }
    switch (Kind()) {
    case TPictureKind::Date:
        SetValue(field->asDate());
        break;
    case TPictureKind::Time:
        SetValue(field->asTime());
        break;
    case TPictureKind::DateTime:
        SetValue(field->asDateTime());
        break;
    case TPictureKind::Boolean:
    case TPictureKind::YesNo:
        SetValue(field->asBoolean());
        break;
    default:
        // Other numeric kinds read the field as a float; everything else goes through SetText so
        // ShownText lays it out under the mask.
        if (IsNumericKind(Kind()))
            SetValue(field->asFloat());
        else
            SetText(field->asString());
        break;
    }
}

void TXDbMaskEdit::UpdateLabelCaption()
{
    QLabel *label = AttachedLabel();
    if (!label)
        return;
    const QString caption = label->text();
    // Replaces only an empty caption or one starting with the edit's object name. Underscores
    // become spaces, for example field "Street_No" gives "Street No".
    if (caption.isEmpty() || (!objectName().isEmpty() && caption.startsWith(objectName())))
        label->setText(GetControlFieldName(this).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

void TXDbMaskEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const TPictureValue value = Value();
    // The field counts as empty for blank text or for a valid value that is null or an empty
    // string.
    const bool empty =
        text().trimmed().isEmpty() || (value.valid && (value.value.isNull() || value.value.toString().isEmpty()));
    // The drop-down opens on Shift+Down, on F3 without Shift, and on Enter or Return in an empty
    // field.
    const bool opens = (key == Qt::Key_Down && mods == Qt::ShiftModifier) ||
                       (key == Qt::Key_F3 && !(mods & Qt::ShiftModifier)) ||
                       ((key == Qt::Key_Return || key == Qt::Key_Enter) && empty);
    // If these conditions fail, for example when not editing, Shift+Down reaches TxMaskEdit, which
    // can still open the text default list without writing the field.
    if (opens && !DefaultList().isEmpty() && !xDisableDefaultStack && editing()) {
        if (ShowDropDownList(text())) {
            // The value is taken: on to the next field, as Down would.
            focusNextChild();
        }
        // Returns even when the drop-down was cancelled, so Enter on an empty field is consumed
        // here.
        return;
    }
    TxMaskEdit::keyPressEvent(event);
}

void TXDbMaskEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (editing()) {
        // The mask's F3 (date picker, lookup) answers a double click.
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        // The synthetic F3 goes through this edit's own keyPressEvent, so it can open the default
        // list drop-down while editing.
        QApplication::sendEvent(this, &f3);
        return;
    }
    TxMaskEdit::mouseDoubleClickEvent(event);
}

void TXDbMaskEdit::showEvent(QShowEvent *event)
{
    TxMaskEdit::showEvent(event);
    // Label captions are refreshed on show and on move, when the buddy label is most likely in
    // place.
    UpdateLabelCaption();
}

void TXDbMaskEdit::moveEvent(QMoveEvent *event)
{
    TxMaskEdit::moveEvent(event);
    UpdateLabelCaption();
}

TPictureKind PictureKindOf(DbFieldType type)
{
    // Maps field types to picture kinds: AutoInc shares LongInt with Integer, Money shares Double
    // with Float, and every unlisted type becomes String.
    switch (type) {
    case DbFieldType::SmallInt:
        return TPictureKind::Integer;
    case DbFieldType::Integer:
    case DbFieldType::AutoInc:
        return TPictureKind::LongInt;
    case DbFieldType::LargeInt:
        return TPictureKind::Comp;
    case DbFieldType::Boolean:
        return TPictureKind::Boolean;
    case DbFieldType::Date:
        return TPictureKind::Date;
    case DbFieldType::Time:
        return TPictureKind::Time;
    case DbFieldType::DateTime:
        return TPictureKind::DateTime;
    case DbFieldType::Money:
    case DbFieldType::Float:
        return TPictureKind::Double;
    default:
        return TPictureKind::String;
    }
}
