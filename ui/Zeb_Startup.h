#pragma once

#include "core/Zeb_Startup.h"

class QWidget;

// The password dialog behind AskPassword (which see), shown until its text is
// accepted or it is cancelled.
bool RunPasswordDialog(QWidget *owner, const QString &expectedPassword, const QString &prompt, const QString &caption);

// "CANCEL" closes a running countdown; a number of seconds other than 0 starts
// one (negative: cannot be cancelled); anything else posts EXIT to every handler.
void ExitWithCountdown(const QString &parameters, QWidget *owner = nullptr);

// ---- first instance

// In the first instance: brings its window to the front. In a later one: asks
// the first instance of this station to come to the front, sending `text`.
void ActivatePreviousInstance(const QString &text);
