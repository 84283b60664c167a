/*
 * Appends an incremental update to a finished PDF. The last startxref offset, /Size and /Root are
 * read from the file's final 4096 bytes, and a new information object is numbered with the old
 * /Size. A one-entry cross-reference section and a trailer follow that object. The trailer keeps
 * the root, points /Info at the new object and chains to the earlier section through /Prev, so the
 * existing bytes are left as they were.
 */
#include "reports/PdfInfo.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {
// A PDF text string: UTF-16BE with byte-order mark, written in hex.
QByteArray pdfText(const QString &text)
{
    // Each UTF-16 code unit becomes four upper-case hex digits after the byte-order mark, so "Ab"
    // gives <FEFF00410062>.
    QByteArray bytes("<FEFF");
    for (const QChar c : text)
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return bytes + '>';
}

QByteArray lastMatch(const QByteArray &data, const QRegularExpression &pattern)
{
    QByteArray found;
    // Latin-1 maps each byte to one character, so the captured text converts back to the same
    // bytes.
    const QString text = QString::fromLatin1(data);
    auto matches = pattern.globalMatch(text);
    // Only the last match is kept, since a file updated before holds several trailers and the
    // newest comes last.
    while (matches.hasNext())
        found = matches.next().captured(1).toLatin1();
    return found;
}
} // namespace

bool addPdfInfo(const QString &path, const PdfInfo &info, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    const QByteArray tail = data.right(4096);
    const QByteArray previousXref = lastMatch(tail, QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")));
    const QByteArray size = lastMatch(tail, QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")));
    const QByteArray root = lastMatch(tail, QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")));
    if (previousXref.isEmpty() || size.isEmpty() || root.isEmpty()) {
        *error = QStringLiteral("%1: no PDF trailer found").arg(path);
        return false;
    }
    const int object = size.toInt();
    QByteArray update;
    if (!data.endsWith('\n'))
        update += '\n';
    // Byte offset of the new object from the file's start, counting the newline added when the
    // file did not end in one. readAll left the file position at the end, so the write below
    // appends there.
    const qint64 objectOffset = data.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n";
    auto entry = [&update](const char *key, const QString &value) {
        if (!value.isEmpty())
            update += QByteArray("/") + key + ' ' + pdfText(value) + '\n';
    };
    entry("Title", info.title);
    entry("Author", info.author);
    entry("Subject", info.subject);
    entry("Creator", info.creator);
    entry("Producer", info.producer);
    update += "/CreationDate (D:" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              ")\n>>\nendobj\n";
    const qint64 xrefOffset = data.size() + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n\r\n";
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root + "\n/Info " +
              QByteArray::number(object) + " 0 R\n/Prev " + previousXref + "\n>>\nstartxref\n" +
              QByteArray::number(xrefOffset) + "\n%%EOF\n";
    if (file.write(update) != update.size()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
