/*
 * Converts barcode types to and from their names through one table, whose order must match the
 * order of the Type enum.
 */
#include "reports/ReportBarcode.h"

namespace {
const char *const typeNames[] = {"EAN13", "Code128", "QR", "SwissQR"};
}

QString barcodeTypeName(ReportBarcode::Type type)
{
    return QString::fromLatin1(typeNames[static_cast<int>(type)]);
}

ReportBarcode::Type barcodeTypeFromName(const QString &name, bool *ok)
{
    for (int i = 0; i < 4; ++i) {
        if (name.compare(QLatin1String(typeNames[i]), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return static_cast<ReportBarcode::Type>(i);
        }
    }
    if (ok)
        *ok = false;
    // An unmatched name yields Ean13, so a caller must check *ok to tell that result apart from a
    // real match.
    return ReportBarcode::Type::Ean13;
}
