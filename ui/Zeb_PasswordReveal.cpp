/*
 * Shows the text of a password QLineEdit in clear while the reveal keys are pressed, and hides it
 * again on any key release or loss of focus. Install walks a widget tree and hands each password
 * edit to Watch. Watch marks the edit with a dynamic property and gives it its own filter object.
 * RevealKeysHeld decides which key combinations count.
 */
#include "ui/Zeb_PasswordReveal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Dynamic property that marks an edit as watched, so repeated Install calls add no second filter.
const char *const kWatchedProperty = "zebPasswordReveal";

// Maps a modifier key to its flag, so the key being pressed counts as held even when the event's
// modifiers do not list it.
Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

bool RevealKeysHeld(int key, Qt::KeyboardModifiers modifiers)
{
    // Example: with Ctrl+Alt held, pressing Shift gives key Shift and modifiers Ctrl|Alt; adding
    // Shift makes all three held, so the result is true.
    const Qt::KeyboardModifiers held = modifiers | modifierOfKey(key);
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    if ((held & all) == all)
        return true;
    // Alt+F12 also reveals; Alt+Shift without Ctrl and without F12 gives false.
    return key == Qt::Key_F12 && (held & Qt::AltModifier);
}

TPasswordReveal::TPasswordReveal(QObject *parent) : QObject(parent)
{
}

void TPasswordReveal::Install(QWidget *root)
{
    if (!root)
        return;
    // findChildren searches the whole subtree, but only edits already in password mode at this
    // moment are watched.
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->echoMode() == QLineEdit::Password)
            Watch(edit);
    }
}

void TPasswordReveal::Watch(QLineEdit *edit)
{
    if (!edit || edit->property(kWatchedProperty).toBool())
        return;
    edit->setProperty(kWatchedProperty, true);
    // The filter is parented to the edit, so it is deleted along with the edit and only sees that
    // edit's events.
    edit->installEventFilter(new TPasswordReveal(edit));
}

bool TPasswordReveal::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Events of any object that is not a QLineEdit pass through untouched.
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (RevealKeysHeld(key->key(), key->modifiers())) {
            edit->setEchoMode(QLineEdit::Normal);
            // Alt+F12 must not reach the edit as input.
            return key->key() == Qt::Key_F12;
        }
        break;
    }
    // Any key release hides the text, not only the release of a reveal key, and so does losing
    // focus.
    case QEvent::KeyRelease:
    case QEvent::FocusOut:
        edit->setEchoMode(QLineEdit::Password);
        break;
    default:
        break;
    }
    // Returning false lets the edit handle every event it gets here as usual.
    return false;
}
