#pragma once

#include <QObject>

class QLineEdit;
class QWidget;

// True for the key combinations that show a password while held:
// Ctrl+Alt+Shift together, or Alt with F12. `key` is the key of the event
// (a modifier key counts as held itself).
bool RevealKeysHeld(int key, Qt::KeyboardModifiers modifiers);

// Shows the text of password edits in clear while the reveal keys are held;
// releasing any key hides it again.
class TPasswordReveal : public QObject {
    Q_OBJECT
public:
    // Watches every password edit inside `root` (edits already watched are skipped).
    static void Install(QWidget *root);
    // Watches one edit; it must be a password edit.
    static void Watch(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TPasswordReveal(QObject *parent);
};
