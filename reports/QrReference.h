#pragma once

#include <QString>

// The 27-digit QR reference of a Swiss QR bill: 26 digits and a check digit.
// Banks and payment files carry it back, so the payment import can find the
// invoice again.

// The modulo-10-recursive check digit of a text of digits (blanks are
// ignored); -1 when the text holds anything else or no digit at all.
int QrReferenceCheckDigit(const QString &digits);

// The QR reference of an invoice number: its digits (other characters are
// dropped, so "RE-250003" gives the reference of 250003) right-aligned in 26
// digits padded with "0", then the check digit. Empty when the number has no
// digit or more than 26.
QString QrReferenceOfInvoice(const QString &invoiceNumber);

// The reference in groups of five digits from the right, as printed on the
// payment part ("00 00000 00000 00000 00025 00031").
QString QrReferenceGrouped(const QString &reference);
