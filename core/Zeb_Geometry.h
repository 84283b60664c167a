#pragma once

#include <QChar>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Window placement and layout rules of the program's forms and dialogs, as
// plain functions of rectangles so that they are tested without a display.

// ---- Snapping of forms to the main window -------------------------------

enum SnapSide : int { SnapNone = 0, SnapLeft = 1, SnapRight = 2 };

// How close (in pixels) a form must come to the main window to snap.
constexpr int kSnapDistance = 70;

struct SnapResult {
    int side = SnapNone;
    QPoint topLeft; // the form's new position; unchanged without snap
};

// Where a form ends up after the user moved it to `form`: against the left
// or right side of `main` at the main window's top when its top is within the
// snap distance of the main window's top and the facing edges are closer than
// the snap distance; else where it is.
SnapResult SnapToMainWindow(const QRect &form, const QRect &main);

// The position of a form kept on `side` of the main window (FORMSNAPIN);
// the form's own position for SnapNone.
QPoint SnappedPosition(const QRect &form, const QRect &main, int side);

// ---- Position memory -----------------------------------------------------

// The form rectangle fitted to the desktop: a form wider or taller than the
// desktop becomes one pixel smaller than it; a form reaching past the right
// or bottom edge is moved back (but not left of or above 1); a negative
// position becomes 0.
QRect FitToDesktop(const QRect &form, const QRect &desktop);

// ---- Main window ----------------------------------------------------------

// The scroll ranges for a main window of this size (width - 29, height - 37).
QSize ScrollRangesFor(const QSize &windowSize);

// ---- List choice window ---------------------------------------------------

struct ListPlacement {
    QRect control;       // the owner control in screen coordinates
    int fontSize = 8;    // the control's font size in points
    int longestItem = 0; // characters of the longest item
    int lineHeight = 14; // tallest item text + 1
    int itemCount = 0;
    QRect screen; // the available screen area
    int mainWindowBottom = 0;
};

// The list window under the owner control's lower left corner, grown to the
// widest of 40 pixels, the control and the longest item; shortened to end two
// lines above the screen's bottom (and then 20 pixels wider) when it would
// reach past it, and opened above the control when its bottom lies below the
// main window's bottom.
QRect ListWindowRect(const ListPlacement &placement);

// ---- Message boxes -----------------------------------------------------------

enum class MsgButton { Yes, No, OK, Cancel, Abort, Retry, Ignore, All };

struct MessageLayout {
    QStringList lines; // padded to the longest line
    Qt::Alignment alignment = Qt::AlignHCenter;
    QString colourText;                      // the value of a Color= option, empty when none
    MsgButton defaultButton = MsgButton::No; // from the first letter in the first braces
    bool hasButtonLetter = false;
    bool refuseImmediateEnter = false; // the letter was lower case
};

// Splits a message text into the lines of a box and reads its options in braces.
MessageLayout LayoutMessageText(const QString &text);

// The default button a letter names (letter case ignored).
MsgButton ButtonForLetter(QChar letter);

// The box height for the given font height and number of lines.
int MessageBoxHeight(int fontHeight, int lineCount);
