/*
 * Puts up message boxes with German titles and button texts, a text laid out by LayoutMessageText,
 * and a default button chosen among the buttons present. A box can refuse confirming keys until
 * the user does something else, take a background colour named in the text, grow to the height
 * MessageBoxHeight asks, and centre itself on its screen when shown. ToStandardButton and
 * FromStandardButton translate between the program's buttons and Qt's.
 */
#include "ui/Zeb_Dialogs.h"

#include "ui/Zeb_Colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {

// In the order of the standard buttons, so that a box without the named
// default and without No defaults to the same button as before.
constexpr MsgButton allButtons[] = {MsgButton::OK,    MsgButton::Yes,   MsgButton::All,    MsgButton::No,
                                    MsgButton::Abort, MsgButton::Retry, MsgButton::Ignore, MsgButton::Cancel};

// The title follows the icon; every icon other than Critical, Warning and Question gives
// "Information".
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

// Only the buttons present in the box are renamed, so this must run after the box has made its
// buttons from the standard flags.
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

// Return, Enter and Space all confirm a button, so all three are refused together.
bool isConfirmKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

QMessageBox::StandardButton ToStandardButton(MsgButton button)
{
    // MsgButton::All maps to YesToAll; a value outside the switch gives No.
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

MsgButton FromStandardButton(QMessageBox::StandardButton button)
{
    // Reverses ToStandardButton by trying each button in turn; a Qt button none of them maps to,
    // such as NoButton, gives No.
    for (MsgButton candidate : allButtons) {
        if (ToStandardButton(candidate) == button)
            return candidate;
    }
    return MsgButton::No;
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

    // The present buttons are listed in allButtons order for DefaultButtonOf to pick from; a box
    // without buttons has no default.
    QList<MsgButton> boxButtons;
    for (MsgButton button : allButtons) {
        if (buttons.testFlag(ToStandardButton(button)))
            boxButtons.append(button);
    }
    defaultAnswer_ =
        boxButtons.isEmpty() ? QMessageBox::NoButton : ToStandardButton(DefaultButtonOf(layout_, boxButtons));
    setDefaultButton(defaultAnswer_);

    // A colour text in the message paints the box background; an invalid colour leaves the palette
    // as it was.
    if (!layout_.colourText.isEmpty()) {
        const QColor colour = ToQColor(ColourFromText(layout_.colourText, clBtnFace), palette());
        if (colour.isValid()) {
            QPalette pal = palette();
            pal.setColor(QPalette::Window, colour);
            setPalette(pal);
            setAutoFillBackground(true);
        }
    }

    // While refusing, the filter on the box and on every button swallows confirming keys; the
    // first other key or a mouse press ends the refusal.
    refuseConfirmation_ = layout_.refuseImmediateEnter;
    installEventFilter(this);
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->installEventFilter(this);

    // Room for the lines as the box's height rule asks.
    const int wanted = MessageBoxHeight(fontMetrics().height(), int(layout_.lines.size()));
    const int natural = sizeHint().height();
    // Only the text label grows, by the missing difference, e.g. a wanted 200 against a natural
    // 160 adds 40 to the label's own height.
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); label && wanted > natural)
        label->setMinimumHeight(label->sizeHint().height() + wanted - natural);
}

bool TZebMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    // Once the refusal has ended, the box behaves like a plain QMessageBox.
    if (!refuseConfirmation_)
        return QMessageBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A refused key beeps and is swallowed without ending the refusal, so holding Enter never
        // confirms.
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
    // Centred on the box's own screen, or on the primary screen when it has none, after the base
    // class has shown it and its size is set.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
