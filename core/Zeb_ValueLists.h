#pragma once

#include <QString>
#include <QStringList>

// Value lists of input fields: the items a field offers, one of them marked
// as the default by a marker character (for example "[Barzahlung]").

// The first item that begins with the first marker character, cut before the
// next marker character and expanded; empty when no item is marked.
QString DefaultEntry(const QStringList &items, const QString &markers);

// "$CURRENTUSER" gives the user key, "$DATE" today's date in the program's
// short date format, "$TIME" the current time as "hh:mm:ss" (letter case
// ignored); any other text is returned unchanged.
QString ExpandValue(const QString &text);

// The value a chosen list item stands for: without the markers "[]@&*", cut
// before its first "~" or "=", without trailing blanks and control
// characters, then expanded.
QString ChosenValue(const QString &item);

// The input history (newest first) after `text` was pushed onto a stack of at
// most `size` entries: while the stack is full the oldest entry is dropped
// first; the text loses trailing blanks and control characters; every entry
// equal to it (letter case ignored) is removed; the text goes on top. An empty
// text or a size of 0 leaves the stack as it is.
QStringList PushInputHistory(const QStringList &stack, const QString &text, int size);
