/*
 * Holds prepared pages with shared font and image lists. Items refer to fonts and images by index,
 * and the private hashes map a content key to that index, so equal fonts or keyed images are
 * stored once.
 */
#include "reports/PreparedReport.h"

namespace {
QString fontKey(const ReportFont &font)
{
    // Every attribute goes into the key, so fonts that differ in any one of them get separate
    // entries.
    return QStringLiteral("%1|%2|%3%4%5%6|%7")
        .arg(font.family, QString::number(font.size), QString::number(int(font.bold)),
             QString::number(int(font.italic)), QString::number(int(font.underline)),
             QString::number(int(font.strikeOut)), QString::number(font.color.rgba()));
}
} // namespace

void PreparedReport::clear()
{
    pages.clear();
    fonts.clear();
    images.clear();
    fontKeys.clear();
    imageKeys.clear();
}

quint16 PreparedReport::fontIndex(const ReportFont &font)
{
    const QString key = fontKey(font);
    const auto it = fontKeys.constFind(key);
    if (it != fontKeys.constEnd())
        return it.value();
    const auto index = static_cast<quint16>(fonts.size());
    fonts.append(font);
    fontKeys.insert(key, index);
    return index;
}

int PreparedReport::imageIndex(const QImage &image, const QString &key)
{
    if (!key.isEmpty()) {
        const auto it = imageKeys.constFind(key);
        if (it != imageKeys.constEnd())
            return it.value();
    }
    const int index = static_cast<int>(images.size());
    images.append(image);
    // Without a key an image is never shared: each call appends a new copy.
    if (!key.isEmpty())
        imageKeys.insert(key, index);
    return index;
}
