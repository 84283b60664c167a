#pragma once

#include "reports/ReportTypes.h"

#include <QFont>
#include <QPaintDevice>
#include <QStringList>

// Fonts and text measurement in report pixels. Text is measured on a
// high-resolution reference with hinting off, so that the line breaks found
// here hold on screen, on paper and in PDF alike.
namespace TextLayout {
// The font for drawing on a device at `scale` device pixels per report pixel
// (its size in device pixels is the report size times the scale; glyphs are
// laid out at that size, never scaled up from a small one).
QFont fontFor(const ReportFont &font, const QPaintDevice *device, double scale = 1.0);
// Ascent, descent (report pixels) of a font.
double lineHeight(const ReportFont &font);
double ascent(const ReportFont &font);
double textWidth(const ReportFont &font, const QString &text);
// Lines of a text: paragraphs at "\n", and with word wrap the words that fit
// into `width` (a word longer than the width is broken between characters).
// paragraphEnds, when given, gets one flag per line: true for the last line
// of a paragraph.
QStringList breakLines(const QString &text, const ReportFont &font, double width, bool wordWrap,
                       QList<bool> *paragraphEnds = nullptr);
} // namespace TextLayout
