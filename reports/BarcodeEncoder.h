#pragma once

#include "core/Zeb_Ean.h"

#include <QByteArray>
#include <QString>

// Bar code symbols as modules: one byte per module, 1 dark and 0 light.
// Linear codes give one row; a QR code gives side × side modules row by row.
struct BarcodeModules {
    QByteArray modules;
    int width = 0; // modules per row
    QString readableText;
};

// 12 digits (the check digit is added) or 13 digits (the check digit must be
// right). False with *error for anything else.
bool encodeEan13(const QString &text, BarcodeModules *out, QString *error);
// Code 128 with code sets A, B and C chosen per run (C for runs of digits).
// Characters beyond 127 cannot be written.
bool encodeCode128(const QString &text, BarcodeModules *out, QString *error);
// The symbol values (start, data, check, without stop) of a Code 128 encoding.
QList<int> code128Values(const QString &text, QString *error);
// A QR code (error correction M, text as UTF-8 bytes) through libqrencode.
bool encodeQrCode(const QString &text, BarcodeModules *out, QString *error);
