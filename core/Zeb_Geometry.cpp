/*
 * Computes window positions and message box layouts from plain rectangles and numbers. Forms snap
 * to the main window's sides and saved rectangles are fitted to the desktop. List windows open
 * below or above their control. Message texts are split into padded lines, with options read from
 * braces.
 */
#include "core/Zeb_Geometry.h"

#include "core/Zeb_TextUtils.h"

#include <algorithm>
#include <cstdlib>

SnapResult SnapToMainWindow(const QRect &form, const QRect &main)
{
    SnapResult result;
    result.topLeft = form.topLeft();
    // A form whose top is more than kSnapDistance from the main window's top never snaps and keeps
    // its position.
    if (std::abs(form.top() - main.top()) > kSnapDistance)
        return result;
    const int formRight = form.x() + form.width();
    const int mainRight = main.x() + main.width();
    // Example: a form at x 500 and 300 wide ends at 800; a main window at x 850 is 50 away, so the
    // form snaps left and moves to (550, main's top).
    if (std::abs(main.x() - formRight) < kSnapDistance)
        result.side = SnapLeft;
    else if (std::abs(form.x() - mainRight) < kSnapDistance)
        result.side = SnapRight;
    result.topLeft = SnappedPosition(form, main, result.side);
    return result;
}

QPoint SnappedPosition(const QRect &form, const QRect &main, int side)
{
    switch (side) {
    case SnapLeft:
        return QPoint(main.x() - form.width(), main.y());
    case SnapRight:
        return QPoint(main.x() + main.width(), main.y());
    default:
        return form.topLeft();
    }
}

QRect FitToDesktop(const QRect &form, const QRect &desktop)
{
    int width = form.width();
    int height = form.height();
    // A form wider than the desktop is made one pixel narrower than it, so 2000 on a 1920 desktop
    // becomes 1919.
    if (width > desktop.width())
        width = desktop.width() - 1;
    if (height > desktop.height())
        height = desktop.height() - 1;
    int left = form.x() - desktop.x();
    int top = form.y() - desktop.y();
    // Positions are relative to the desktop here; a 400-wide form at 1800 on a 1920 desktop moves
    // back to 1520.
    if (left + width > desktop.width())
        left = std::max(1, desktop.width() - width);
    if (top + height > desktop.height())
        top = std::max(1, desktop.height() - height);
    left = std::max(0, left);
    top = std::max(0, top);
    return QRect(desktop.x() + left, desktop.y() + top, width, height);
}

QSize ScrollRangesFor(const QSize &windowSize)
{
    // Example: an 800 by 600 window gives ranges of 771 by 563.
    return QSize(windowSize.width() - 29, windowSize.height() - 37);
}

QRect ListWindowRect(const ListPlacement &p)
{
    const QRect &c = p.control;
    // Example: an 8-point font and a 20-character item give 160, wider than a 100-pixel control,
    // so the list is 160 wide.
    int width = std::max({40, c.width(), p.fontSize * p.longestItem});
    // The list gets one line more than it has items, plus 3 pixels: 5 items at 14 pixels give 87.
    int height = p.lineHeight * (p.itemCount + 1) + 3;
    const int left = c.x() - 1;
    int top = c.y() + c.height();
    const int screenBottom = p.screen.y() + p.screen.height();
    if (top + height > screenBottom) {
        width += 20;
        height = std::max(p.lineHeight, screenBottom - 2 * p.lineHeight - top);
    }
    if (top + height > p.mainWindowBottom)
        top = top - height - c.height() - 2;
    // A list taller than the room above the control would open off screen.
    top = std::max(top, p.screen.y());
    return QRect(left, top, width, height);
}

MsgButton ButtonForLetter(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case 'A':
        return MsgButton::All;
    case 'B':
        return MsgButton::Abort;
    case 'C':
        return MsgButton::Cancel;
    case 'I':
        return MsgButton::Ignore;
    case 'J':
    case 'Y':
        return MsgButton::Yes;
    case 'O':
        return MsgButton::OK;
    case 'R':
        return MsgButton::Retry;
    default:
        // N and every unknown letter give No.
        return MsgButton::No;
    }
}

namespace {

QString padded(const QString &line, int width, Qt::Alignment alignment)
{
    const int missing = width - int(line.size());
    if (missing <= 0)
        return line;
    if (alignment & Qt::AlignLeft)
        return line + QString(missing, QLatin1Char(' '));
    if (alignment & Qt::AlignRight)
        return QString(missing, QLatin1Char(' ')) + line;
    // Centred text puts the odd blank after the line: "ab" in width 7 gets 2 blanks before and 3
    // after.
    const int before = missing / 2;
    return QString(before, QLatin1Char(' ')) + line + QString(missing - before, QLatin1Char(' '));
}

void readOptions(const QString &options, MessageLayout &layout)
{
    const qsizetype open = options.indexOf(QLatin1Char('{'));
    if (open < 0)
        return;
    if (open + 1 < options.size() && options.at(open + 1) != QLatin1Char('}')) {
        const QChar letter = options.at(open + 1);
        layout.hasButtonLetter = true;
        layout.defaultButton = ButtonForLetter(letter);
        layout.refuseImmediateEnter = letter.isLower();
    }
    static const QString kColourKey = QStringLiteral("Color=");
    const qsizetype colour = options.indexOf(kColourKey, open, Qt::CaseInsensitive);
    if (colour < 0)
        return;
    const QString rest = options.mid(colour + kColourKey.size());
    // The colour is the first word after Color=, ending at a brace, comma, semicolon or blank.
    layout.colourText = ExtractWord(1, rest, QStringLiteral("},; "));
}

} // namespace

MessageLayout LayoutMessageText(const QString &text)
{
    MessageLayout layout;
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String(";"));
    const qsizetype brace = body.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
        readOptions(body.mid(brace), layout);
        // Everything from the first brace on is options and is never shown.
        body.truncate(brace);
    }
    if (!body.isEmpty()) {
        const QChar first = body.at(0);
        if (first == QLatin1Char('<'))
            layout.alignment = Qt::AlignLeft;
        else if (first == QLatin1Char('>'))
            layout.alignment = Qt::AlignRight;
        // The alignment character is removed even when it is "|" or a blank, and both of these
        // keep the text centred.
        if (first == QLatin1Char('<') || first == QLatin1Char('>') || first == QLatin1Char('|') ||
            first == QLatin1Char(' '))
            body.remove(0, 1);
    }
    const QStringList lines = WordList(body, QStringLiteral(";^"));
    int longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, int(line.size()));
    for (const QString &line : lines)
        layout.lines << padded(line, longest, layout.alignment);
    return layout;
}

int MessageBoxHeight(int fontHeight, int lineCount)
{
    // Ten lines of room are added to the text lines, plus one more from ten lines on; 10 lines at
    // font height 13 give 21 * 13 = 273.
    const int lines = lineCount + 10 + (lineCount > 9 ? 1 : 0);
    return fontHeight * lines;
}
