#pragma once

#include "core/Zeb_Startup.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The password dialog. Closing it with OK sets Accepted when the entered text
// is the expected password (any letter case) or the master password.
class TPasswordInput : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordInput(QWidget *owner = nullptr);

    // Each ";" of the prompt becomes a line break.
    void SetPrompt(const QString &prompt);
    void done(int result) override;

    QString ExpectedPassword;
    bool Accepted = false;
    QLineEdit *ED_Password = nullptr;
    QLabel *PromptLabel = nullptr;
    QLabel *Image = nullptr;
};
