#pragma once

#include <QColor>
#include <QString>

enum class HAlign { Left, Right, Center, Justify };
enum class VAlign { Top, Center, Bottom };

// How an object's height follows its content when its band is laid out.
enum class StretchMode { None, ActualHeight, MaxHeight };
// Whether an object moves down when an object above it grows.
enum class ShiftMode { Never, Always, WhenOverlapped };

enum FrameLine { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8, FrameAll = 15 };

enum AnchorFlag { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

struct ReportFrame {
    int lines = 0; // FrameLine flags
    QColor color = Qt::black;
    double width = 1.0; // pixels

    bool operator==(const ReportFrame &other) const = default;
};

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const ReportFont &other) const = default;
};

QString hAlignName(HAlign align);
HAlign hAlignFromName(const QString &name);
QString vAlignName(VAlign align);
VAlign vAlignFromName(const QString &name);
QString stretchModeName(StretchMode mode);
StretchMode stretchModeFromName(const QString &name);
QString shiftModeName(ShiftMode mode);
ShiftMode shiftModeFromName(const QString &name);
QString frameLinesText(int lines);
int frameLinesFromText(const QString &text);
QString anchorsText(int anchors);
int anchorsFromText(const QString &text);
// "#rrggbb", "#aarrggbb" or empty for an invalid (transparent) colour.
QString colorText(const QColor &color);
QColor colorFromText(const QString &text);
