/*
 * Builds Swiss QR bill references. The check digit is a carry run through a fixed table for each
 * digit, and an invoice number's digits are padded and given that digit. The grouping splits a
 * reference into fives from the right.
 */
#include "reports/QrReference.h"

int QrReferenceCheckDigit(const QString &digits)
{
    static constexpr int carryTable[10] = {0, 9, 4, 6, 8, 2, 7, 1, 3, 5};
    int carry = 0;
    int count = 0;
    for (const QChar c : digits) {
        if (c == QLatin1Char(' '))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        carry = carryTable[(carry + (c.unicode() - '0')) % 10];
        ++count;
    }
    return count == 0 ? -1 : (10 - carry) % 10;
}

QString QrReferenceOfInvoice(const QString &invoiceNumber)
{
    QString digits;
    for (const QChar c : invoiceNumber) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    if (digits.isEmpty() || digits.size() > 26)
        return QString();
    digits = digits.rightJustified(26, QLatin1Char('0'));
    return digits + QString::number(QrReferenceCheckDigit(digits));
}

QString QrReferenceGrouped(const QString &reference)
{
    QString grouped;
    // Example: "1234567" takes "34567" (end 7), then "12" (end 2, start clamped to 0), giving "12
    // 34567". An empty reference gives an empty string.
    for (qsizetype end = reference.size(); end > 0; end -= 5) {
        const qsizetype start = std::max<qsizetype>(0, end - 5);
        grouped.prepend(reference.mid(start, end - start));
        if (start > 0)
            grouped.prepend(QLatin1Char(' '));
    }
    return grouped;
}
