/*
 * Turns text into modules for three barcode types: EAN-13, Code 128 and QR code. Each encoder
 * fills a BarcodeModules with one byte per module (1 dark, 0 light), its width and a readable
 * text. On bad input it sets *error and returns false. EAN-13 and Code 128 give a single row whose
 * width is its module count, while the QR encoder gives a square of width × width bytes through
 * libqrencode. For Code 128, code128Values first chooses symbol values and code-set switches, and
 * each value is then expanded through the pattern table.
 */
#include "reports/BarcodeEncoder.h"

#include <QList>
#include <algorithm>
#include <qrencode.h>

namespace {
const char *const eanLeftOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const eanLeftEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                     "0111001", "0000101", "0010001", "0001001", "0010111"};
const char *const eanRight[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                  "1001110", "1010000", "1000100", "1001000", "1110100"};
// The row is chosen by the first digit of the full number. Its six letters choose, for digits two
// to seven, eanLeftOdd for L and eanLeftEven otherwise.
const char *const eanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Bar and space widths of the 107 Code 128 symbols; 106 is the stop symbol.
const char *const code128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Symbol values for start codes and code-set switches; they index code128Patterns like any other
// value.
constexpr int startA = 103;
constexpr int startB = 104;
constexpr int startC = 105;
constexpr int codeA = 101; // in B: switch to A
constexpr int codeB = 100; // in A or C: switch to B
constexpr int codeC = 99;  // in A or B: switch to C

void appendBits(QByteArray *modules, const char *bits)
{
    for (const char *p = bits; *p; ++p)
        modules->append(*p == '1' ? 1 : 0);
}

// Counts the run of ASCII digits starting at from. isDigit alone would also accept other Unicode
// digits, which code set C cannot hold.
int digitRun(const QString &text, int from)
{
    int end = from;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    return end - from;
}

enum class CodeSet { A, B, C };

// Code 128 value of an ASCII character. In A, control characters 0–31 map to 64–95 and other
// characters lose 32; in B every character loses 32. For example, 'A' (65) gives 33 in both sets.
int valueIn(CodeSet set, ushort c)
{
    if (set == CodeSet::A)
        return c < 32 ? c + 64 : c - 32;
    return c - 32;
}

bool fitsB(ushort c)
{
    return c >= 32 && c < 128;
}
} // namespace

bool encodeEan13(const QString &text, BarcodeModules *out, QString *error)
{
    // Surrounding whitespace is ignored, and only the ASCII digits 0–9 are accepted.
    const QString digits = text.trimmed();
    const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c.unicode() >= '0' && c.unicode() <= '9';
    });
    if (!allDigits || (digits.size() != 12 && digits.size() != 13)) {
        *error = QStringLiteral("EAN-13 needs 12 or 13 digits: \"%1\"").arg(digits);
        return false;
    }
    const int check = ean13CheckDigit(digits);
    // When 13 digits are given, the last must equal the computed check digit.
    if (digits.size() == 13 && digits.at(12).digitValue() != check) {
        *error = QStringLiteral("EAN-13 check digit of \"%1\" should be %2").arg(digits, QString::number(check));
        return false;
    }
    // The 13-digit number, with the check digit appended when only 12 digits were given.
    const QString full = digits.left(12) + QString::number(check);
    QByteArray modules;
    // Layout: start guard, six left digits, centre guard, six right digits, end guard. At 7
    // modules per digit this gives 3 + 42 + 5 + 42 + 3 = 95 modules.
    appendBits(&modules, "101");
    // The first digit is not drawn as bars; it only chooses the parity pattern for the left six
    // digits.
    const char *parity = eanParity[full.at(0).digitValue()];
    for (int i = 1; i <= 6; ++i) {
        const int d = full.at(i).digitValue();
        appendBits(&modules, parity[i - 1] == 'L' ? eanLeftOdd[d] : eanLeftEven[d]);
    }
    appendBits(&modules, "01010");
    for (int i = 7; i <= 12; ++i)
        appendBits(&modules, eanRight[full.at(i).digitValue()]);
    appendBits(&modules, "101");
    out->modules = modules;
    out->width = static_cast<int>(modules.size());
    out->readableText = full;
    return true;
}

QList<int> code128Values(const QString &text, QString *error)
{
    QList<int> values;
    // Characters at or above 128 are rejected before the empty check, and the error names the
    // first such character.
    for (const QChar c : text) {
        if (c.unicode() >= 128) {
            *error = QStringLiteral("Code 128 cannot write \"%1\"").arg(c);
            return {};
        }
    }
    if (text.isEmpty()) {
        *error = QStringLiteral("Code 128 needs a text");
        return {};
    }
    const int leadingDigits = digitRun(text, 0);
    CodeSet set;
    // The code starts in set C when at least 4 digits lead, or when the whole text is an even
    // number of digits. So "12" starts in C, while "123" starts in B.
    if (leadingDigits >= 4 || (leadingDigits == text.size() && leadingDigits % 2 == 0)) {
        set = CodeSet::C;
        values << startC;
    } else if (text.at(0).unicode() < 32) {
        set = CodeSet::A;
        values << startA;
    } else {
        set = CodeSet::B;
        values << startB;
    }
    int i = 0;
    while (i < text.size()) {
        if (set == CodeSet::C) {
            // In C, each pair of digits is one value, so "42" gives 42. With fewer than two digits
            // left, the code switches to A when the next character is a control character,
            // otherwise to B, without advancing i.
            if (digitRun(text, i) >= 2) {
                values << text.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            set = text.at(i).unicode() < 32 ? CodeSet::A : CodeSet::B;
            values << (set == CodeSet::A ? codeA : codeB);
            continue;
        }
        const int run = digitRun(text, i);
        const bool atEnd = i + run == text.size();
        // The code switches to C for 6 or more digits, or for 4 or more at the end of the text.
        // With an odd run, the first digit is written in the current set first. For "A12345" this
        // gives 104, 33, then 17 for '1', 99, 23, 45.
        if (run >= 6 || (atEnd && run >= 4)) {
            if (run % 2 == 1) {
                values << valueIn(set, text.at(i).unicode());
                ++i;
            }
            set = CodeSet::C;
            values << codeC;
            continue;
        }
        const ushort c = text.at(i).unicode();
        // B cannot hold control characters, and A cannot hold characters from 96 up. The new set
        // stays in force until another character forces a change.
        if (set == CodeSet::B && !fitsB(c)) {
            set = CodeSet::A;
            values << codeA;
        } else if (set == CodeSet::A && c >= 96) {
            set = CodeSet::B;
            values << codeB;
        }
        values << valueIn(set, c);
        ++i;
    }
    // Checksum: the start value plus each following value times its position, modulo 103. For
    // start 104 followed by 33, it is (104 + 33) % 103 = 34.
    int sum = values.at(0);
    for (int k = 1; k < values.size(); ++k)
        sum += values.at(k) * k;
    values << sum % 103;
    return values;
}

bool encodeCode128(const QString &text, BarcodeModules *out, QString *error)
{
    const QList<int> values = code128Values(text, error);
    if (values.isEmpty())
        return false;
    QByteArray modules;
    // Pattern digits are widths that alternate bar and space, starting with a bar. "212222"
    // becomes 11, 0, 11, 00, 11, 00, which is 11 modules.
    auto appendPattern = [&modules](const char *pattern) {
        char bar = 1;
        for (const char *p = pattern; *p; ++p) {
            modules.append(*p - '0', bar);
            bar = bar ? 0 : 1;
        }
    };
    for (const int value : values)
        appendPattern(code128Patterns[value]);
    // The stop pattern is appended after the checksum, and it has seven widths where the others
    // have six.
    appendPattern(code128Patterns[106]);
    out->modules = modules;
    out->width = static_cast<int>(modules.size());
    out->readableText = text;
    return true;
}

bool encodeQrCode(const QString &text, BarcodeModules *out, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets libqrencode choose the smallest symbol that holds the bytes at
    // error-correction level M. It returns null when the data does not fit.
    QRcode *code = QRcode_encodeData(static_cast<int>(bytes.size()),
                                     reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M);
    if (!code) {
        *error = QStringLiteral("QR code cannot hold %1 bytes").arg(bytes.size());
        return false;
    }
    const int side = code->width;
    QByteArray modules(side * side, 0);
    // Each libqrencode byte carries further flags in its upper bits; only bit 0, dark or light, is
    // kept.
    for (int i = 0; i < side * side; ++i)
        modules[i] = static_cast<char>(code->data[i] & 1);
    QRcode_free(code);
    out->modules = modules;
    out->width = side;
    // QR codes get no readable text line.
    out->readableText.clear();
    return true;
}
