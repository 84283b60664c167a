/*
 * Reads and writes the program's text files and resolves their paths. Decoding falls back from
 * UTF-8 to Windows-1252, and writes go through QSaveFile. Path lookup accepts backslashes and
 * wrong letter case.
 */
#include "core/Zeb_FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Files of old installations were written in the Windows code page; anything
// that is not valid UTF-8 is read that way.
QString decodeWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    // A UTF-8 byte-order mark is dropped before decoding, so it neither becomes text nor reaches
    // the Windows-1252 fallback.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // A stateless decoder judges these bytes alone; any invalid sequence sets hasError, and then
    // the whole text is decoded again as Windows-1252, not just the bad part.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(body);
}

bool ReadTextFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // A null text pointer only tests that the file can be read.
    if (text)
        *text = DecodeText(bytes);
    return true;
}

bool WriteTextFileAtomic(const QString &path, const QString &text, QString *error, bool ownerOnly)
{
    QSaveFile file(path);
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        // Cancelling drops the temporary file, so the target stays as it was.
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Set on the temporary file before anything is written; the rename keeps it.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString NormalizePath(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString FindFileNoCase(const QString &path)
{
    const QString normalized = NormalizePath(path);
    const QFileInfo info(normalized);
    // An existing path, or one with no file name after the last slash, is returned without
    // searching.
    if (info.exists() || info.fileName().isEmpty())
        return normalized;
    const QDir dir = info.dir();
    if (!dir.exists())
        return normalized;
    const QString wanted = info.fileName();
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) {
            // The found name replaces only the last path component; a path without a slash yields
            // the bare entry.
            const qsizetype slash = normalized.lastIndexOf(QLatin1Char('/'));
            return slash < 0 ? entry : normalized.left(slash + 1) + entry;
        }
    }
    return normalized;
}
