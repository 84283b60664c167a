/*
 * Converts the report enums, flag sets and colours to and from text: each enum value is an index
 * into a name table, each flag bit i stands for names[i], and parsing ignores letter case and
 * falls back to a default.
 */
#include "reports/ReportTypes.h"

#include <QStringList>
#include <array>

namespace {
template <typename E, std::size_t N> QString nameOf(E value, const std::array<const char *, N> &names)
{
    // Relies on the enums counting from 0 in table order; a value past the table gives an empty
    // name.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

template <typename E, std::size_t N>
E valueOf(const QString &name, const std::array<const char *, N> &names, E fallback)
{
    // The first case-insensitive match wins; an unknown or empty name gives the fallback, e.g.
    // hAlignFromName("CENTER") gives HAlign::Center and "middle" gives HAlign::Left.
    for (std::size_t i = 0; i < N; ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return static_cast<E>(i);
    }
    return fallback;
}

constexpr std::array<const char *, 4> hAlignNames{"left", "right", "center", "justify"};
constexpr std::array<const char *, 3> vAlignNames{"top", "center", "bottom"};
constexpr std::array<const char *, 3> stretchNames{"none", "actualHeight", "maxHeight"};
constexpr std::array<const char *, 3> shiftNames{"never", "always", "whenOverlapped"};

// Bit i selects names[i]; bits above the fourth are dropped. Example: frame flags 5 give
// "left,top".
QString flagsText(int flags, const std::array<const char *, 4> &names)
{
    QStringList parts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (flags & (1 << i))
            parts << QString::fromLatin1(names[i]);
    }
    return parts.join(QLatin1Char(','));
}

int flagsFromText(const QString &text, const std::array<const char *, 4> &names)
{
    int flags = 0;
    // Unknown words are ignored and words may carry blanks, so "Left, bottom" gives 9 with
    // frameNames.
    const QStringList words = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (word.trimmed().compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                flags |= 1 << i;
        }
    }
    return flags;
}

constexpr std::array<const char *, 4> frameNames{"left", "right", "top", "bottom"};
// The anchor bits put top before right, unlike the frame bits, hence a second table.
constexpr std::array<const char *, 4> anchorNames{"left", "top", "right", "bottom"};
} // namespace

QString hAlignName(HAlign align)
{
    return nameOf(align, hAlignNames);
}
HAlign hAlignFromName(const QString &name)
{
    return valueOf(name, hAlignNames, HAlign::Left);
}
QString vAlignName(VAlign align)
{
    return nameOf(align, vAlignNames);
}
VAlign vAlignFromName(const QString &name)
{
    return valueOf(name, vAlignNames, VAlign::Top);
}
QString stretchModeName(StretchMode mode)
{
    return nameOf(mode, stretchNames);
}
StretchMode stretchModeFromName(const QString &name)
{
    return valueOf(name, stretchNames, StretchMode::None);
}
QString shiftModeName(ShiftMode mode)
{
    return nameOf(mode, shiftNames);
}
ShiftMode shiftModeFromName(const QString &name)
{
    return valueOf(name, shiftNames, ShiftMode::Never);
}
QString frameLinesText(int lines)
{
    return flagsText(lines, frameNames);
}
int frameLinesFromText(const QString &text)
{
    return flagsFromText(text, frameNames);
}
QString anchorsText(int anchors)
{
    return flagsText(anchors, anchorNames);
}
int anchorsFromText(const QString &text)
{
    return flagsFromText(text, anchorNames);
}

QString colorText(const QColor &color)
{
    if (!color.isValid())
        return QString();
    // Opaque colours omit the alpha part, so the common case stays short.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

QColor colorFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QColor();
    // Text QColor cannot parse gives an invalid colour, the same as empty text.
    return QColor::fromString(trimmed);
}
