#pragma once

#include <QString>
#include <QStringList>

// Colours as the settings and commands of the program write them: a 32-bit
// value in blue-green-red byte order (0x00BBGGRR). Values with the high byte
// 0xFF name a system colour (its low byte is the system colour index);
// clNone and clDefault are markers, not colours.
using TColor = quint32;

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clCyan = 0xFFE6CC;
constexpr TColor clLightCyan = 0xFFFF80;
constexpr TColor clLightRed = 0xFF4040;

// The text as a colour: a colour name (letter case ignored), or a number by the
// program's integer rule (decimal; hexadecimal with "$", "0x" or a trailing
// "H"); anything else gives `def`.
TColor ColourFromText(const QString &text, TColor def);

// The name of the first colour with this value, else "$" and 8 hex digits.
QString ColourToText(TColor colour);

// Every colour name in list order.
QStringList ColourNames();
