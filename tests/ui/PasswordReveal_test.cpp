/*
 * Checks that a password edit shows its text only while a reveal key combination is held. The
 * first test checks the RevealKeysHeld predicate alone against a table of keys and modifiers. The
 * fixture builds a parent widget with one password edit and one normal edit, installs
 * TPasswordReveal on the parent, and sends synthetic key events to the child edits. It then reads
 * each edit's echo mode after every event.
 */
#include "ui/Zeb_PasswordReveal.h"

#include "support/BusTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TEST(PasswordReveal, KeyCombinations)
{
    // One row: the key being pressed or released, the modifiers already down at that moment, and
    // whether the reveal combination counts as held.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool held;
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // The pressed key counts together with the modifiers. Shift with Ctrl+Alt completes the
    // triple, and so does Control with Alt+Shift. A letter counts only when all three modifiers
    // are down. Alt+F12 counts on its own, while F12 without Alt and F11 with Alt do not.
    const Case cases[] = {
        {Qt::Key_Shift, ctrlAlt, true},
        {Qt::Key_Control, Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_A, ctrlAlt | Qt::ShiftModifier, true},
        {Qt::Key_Shift, Qt::ControlModifier, false},
        {Qt::Key_F12, Qt::AltModifier, true},
        {Qt::Key_F12, Qt::NoModifier, false},
        {Qt::Key_F11, Qt::AltModifier, false},
        {Qt::Key_Alt, Qt::NoModifier, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RevealKeysHeld(c.key, c.modifiers), c.held) << c.key << " " << int(c.modifiers);
}

class PasswordRevealWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(root.get());
        secret = new QLineEdit(root.get());
        secret->setEchoMode(QLineEdit::Password);
        plain = new QLineEdit(root.get());
        layout->addWidget(secret);
        layout->addWidget(plain);
        // Installed on the root, while the tests send events to the child edits, so the reveal has
        // to reach edits below the widget it was installed on.
        TPasswordReveal::Install(root.get());
    }
    void send(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        // sendEvent delivers synchronously, so the echo mode can be checked as soon as send
        // returns.
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(target, &event);
    }
    std::unique_ptr<QWidget> root;
    QLineEdit *secret = nullptr;
    QLineEdit *plain = nullptr;
};

TEST_F(PasswordRevealWidget, CtrlAltShiftShowsUntilAKeyIsReleased)
{
    // Ctrl and then Alt are down, but two of the three keys are not enough, so the field stays
    // masked.
    send(secret, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    send(secret, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    send(secret, QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Normal);
    // Releasing any one key of the triple masks the field again, even though the other two are
    // still down.
    send(secret, QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordRevealWidget, AltF12ShowsWithoutTypingIntoTheField)
{
    secret->setText("geheim");
    send(secret, QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Normal);
    // The text is compared to show that the F12 press leaves the field's contents as they were.
    EXPECT_EQ(secret->text(), "geheim");
    send(secret, QEvent::KeyRelease, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordRevealWidget, OtherEditsAreNotTouched)
{
    // An edit in normal mode stays normal when the combination is held.
    send(plain, QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(plain->echoMode(), QLineEdit::Normal);
    // Even switched to password mode after Install, this edit is not revealed by Alt+F12.
    plain->setEchoMode(QLineEdit::Password);
    send(plain, QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(plain->echoMode(), QLineEdit::Password);
}
