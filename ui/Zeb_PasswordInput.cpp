/*
 * Builds a password dialog with an icon, a prompt, a masked password field and OK/Cancel buttons
 * in a grid. Whenever the dialog closes through done, Accepted records whether EvaluatePassword
 * accepts the typed text against ExpectedPassword, so ExpectedPassword must be set before the
 * dialog closes.
 */
#include "ui/Zeb_PasswordInput.h"

#include "core/Zeb_Startup.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPasswordInput::TPasswordInput(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PasswordInput"));
    setWindowTitle(QStringLiteral("Passworteingabe"));

    Image = new QLabel(this);
    // Uses the owner window's icon when there is an owner, else the dialog's own icon, scaled to
    // 48 by 48.
    Image->setPixmap((owner ? owner->window()->windowIcon() : windowIcon()).pixmap(48, 48));
    PromptLabel = new QLabel(this);
    auto *label = new QLabel(QStringLiteral("Passwort"), this);
    ED_Password = new QLineEdit(this);
    ED_Password->setObjectName(QStringLiteral("ED_Password"));
    ED_Password->setEchoMode(QLineEdit::Password);
    label->setBuddy(ED_Password);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    // The icon spans all three rows of column 0; the prompt and the buttons span columns 1 and 2.
    layout->addWidget(Image, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(PromptLabel, 0, 1, 1, 2);
    layout->addWidget(label, 1, 1);
    layout->addWidget(ED_Password, 1, 2);
    layout->addWidget(buttons, 2, 1, 1, 2);
}

void TPasswordInput::SetPrompt(const QString &prompt)
{
    // The const prompt is copied before replacing, so "Falsch;Nochmal" becomes two lines.
    PromptLabel->setText(QString(prompt).replace(QLatin1Char(';'), QLatin1Char('\n')));
}

void TPasswordInput::done(int result)
{
    // Runs for OK and Cancel alike, because accept and reject both end in done; the result code is
    // passed on untouched.
    Accepted = EvaluatePassword(ED_Password->text(), ExpectedPassword).accepted;
    QDialog::done(result);
}
