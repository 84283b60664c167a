/*
 * Wraps libzip for the backup archives: writing a new archive from a list of files with a comment,
 * reading that comment back, and extracting matching table files into a folder. While writing,
 * ProgressState maps libzip's overall fraction onto one entry and its percent for the caller's
 * progress callback, and askCancel polls the caller's cancel callback; both are registered just
 * before zip_close, where libzip reads and compresses the files. Extraction first collects
 * matching entries that pass the safety checks and adds up their sizes, checks free space, and
 * only then copies each entry through copyEntry.
 */
#include "maintenance/Zeb_BackupArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Owner read and write only; set on the archive and on each extracted file once it is complete.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString zipErrorText(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Turns the overall fraction libzip reports into the entry being written,
// weighting each entry by its size.
struct ProgressState {
    const QList<TArchiveEntry> *entries;
    QList<qint64> ends; // cumulative sizes
    const TArchiveCallbacks *callbacks;
    int lastEntry = 0;
    int lastPercent = -1;
};

// Finds the entry whose cumulative range holds the position. Example: sizes 100, 200, 100 give
// ends 100, 300, 400; fraction 0.5 is position 200, past end 100 but not 300, so entry 2 at (200 -
// 100) * 100 / 200 = 50 percent. A report equal to the last one is dropped.
void reportProgress(zip_t *, double fraction, void *data)
{
    auto *state = static_cast<ProgressState *>(data);
    if (!state->callbacks->progress || state->ends.isEmpty())
        return;
    const qint64 total = std::max<qint64>(state->ends.last(), 1);
    const qint64 position = qint64(fraction * double(total));
    int index = 0;
    // The last entry is the fallback, so a position at or past the total stays on it.
    while (index < state->ends.size() - 1 && position >= state->ends.at(index))
        ++index;
    const qint64 start = index == 0 ? 0 : state->ends.at(index - 1);
    // An empty file would give size 0; at least 1 keeps the division defined.
    const qint64 size = std::max<qint64>(state->ends.at(index) - start, 1);
    const int percent = int(std::clamp<qint64>((position - start) * 100 / size, 0, 100));
    if (index + 1 == state->lastEntry && percent == state->lastPercent)
        return;
    state->lastEntry = index + 1;
    state->lastPercent = percent;
    state->callbacks->progress(index + 1, percent, state->entries->at(index).file);
}

int askCancel(zip_t *, void *data)
{
    const auto *callbacks = static_cast<const TArchiveCallbacks *>(data);
    return callbacks->cancelled && callbacks->cancelled() ? 1 : 0;
}

bool isLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // Unix mode bits sit in the upper 16 bits of the external attributes; entries recorded by
    // other systems are never taken as links.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// True for names starting with a slash or backslash, drive names such as "C:x", and any path part
// equal to ".." after splitting on both separators, as in "a/../b".
bool climbsOut(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return true;
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return parts.contains(QStringLiteral(".."));
}

QString baseName(const QString &name)
{
    return name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
}

// Writes through QSaveFile, so the target only appears or is replaced at commit; after a read or
// write failure nothing is committed and an existing target stays as it was. One 256 KiB buffer is
// reused for every chunk.
bool copyEntry(zip_t *archive, zip_uint64_t index, const QString &target, QString *error)
{
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        *error = zipErrorText(archive);
        return false;
    }
    QSaveFile out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (ok) {
        const zip_int64_t read = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            *error = QString::fromUtf8(zip_file_strerror(entry));
            ok = false;
        } else if (read == 0) {
            break;
        } else if (out.write(buffer.constData(), read) != read) {
            *error = out.errorString();
            ok = false;
        }
    }
    zip_fclose(entry);
    if (ok && !out.commit()) {
        *error = out.errorString();
        ok = false;
    }
    if (ok)
        QFile::setPermissions(target, kOwnerOnly);
    return ok;
}

} // namespace

bool WriteZipArchive(const QString &archive, const QString &comment, const QList<TArchiveEntry> &entries,
                     const TArchiveCallbacks &callbacks, QString *error)
{
    int code = 0;
    // ZIP_EXCL makes the open fail when a file of that name exists, so an existing archive is
    // never added to.
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    ProgressState state{&entries, {}, &callbacks};
    qint64 sum = 0;
    for (const TArchiveEntry &entry : entries) {
        zip_source_t *source = zip_source_file(zip, QFile::encodeName(entry.file).constData(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            *error = entry.file + QStringLiteral(": ") + zipErrorText(zip);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        // These sizes only weight the progress report.
        sum += QFileInfo(entry.file).size();
        state.ends << sum;
    }
    const QByteArray commentBytes = comment.toUtf8();
    zip_set_archive_comment(zip, commentBytes.constData(),
                            zip_uint16_t(std::min<qsizetype>(commentBytes.size(), 65535)));
    // Registered after every entry is added, since ends must be complete; 0.001 asks for a report
    // about every tenth of a percent, and repeats are filtered in reportProgress.
    zip_register_progress_callback_with_state(zip, 0.001, reportProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(zip, askCancel, nullptr, const_cast<TArchiveCallbacks *>(&callbacks));
    // On failure, a cancel included, the partial archive is discarded and any file left under the
    // name removed.
    if (zip_close(zip) != 0) {
        *error = zipErrorText(zip);
        zip_discard(zip);
        QFile::remove(archive);
        return false;
    }
    QFile::setPermissions(archive, kOwnerOnly);
    return true;
}

QString ZipArchiveComment(const QString &archive)
{
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return QString();
    int length = 0;
    const char *text = zip_get_archive_comment(zip, &length, ZIP_FL_ENC_GUESS);
    const QString comment = text ? QString::fromUtf8(text, length) : QString();
    zip_discard(zip);
    return comment;
}

TExtractResult ExtractTableFiles(const QString &archive, const QString &folder, const QString &mask)
{
    TExtractResult result;
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        result.error = QStringLiteral("cannot open ") + archive;
        return result;
    }
    // The mask is a shell wildcard matched case-insensitively against the base name only, so
    // "*.tbl" picks "sub/A.TBL".
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    struct Pick {
        zip_uint64_t index;
        QString base;
    };
    QList<Pick> picks;
    qint64 needed = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // Entries libzip cannot stat, or that carry no name, are skipped without being listed as
        // refused.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        const QString base = baseName(name);
        // Unsafe entries are refused whether or not they match the mask, so one of them makes the
        // result not ok even when every table file was extracted.
        if (climbsOut(name) || isLink(zip, zip_uint64_t(i)) || base.isEmpty() || base == QStringLiteral("..")) {
            result.refused << name;
            continue;
        }
        if (!pattern.match(base).hasMatch())
            continue;
        picks << Pick{zip_uint64_t(i), base};
        if (stat.valid & ZIP_STAT_SIZE)
            needed += qint64(stat.size);
    }
    const QStorageInfo storage(folder);
    // The check is skipped when the folder's volume cannot be queried; entries without a known
    // size add nothing to needed.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && needed > storage.bytesAvailable()) {
        result.error =
            QStringLiteral("%1 bytes needed, %2 free in %3").arg(needed).arg(storage.bytesAvailable()).arg(folder);
        zip_discard(zip);
        return result;
    }
    const QDir dir(folder);
    for (const Pick &pick : picks) {
        QString error;
        // Each file lands under its base name with the archive's folders dropped; the copy error
        // text is not kept, only the name goes to refused.
        if (copyEntry(zip, pick.index, dir.filePath(pick.base), &error))
            result.extracted << pick.base;
        else
            result.refused << pick.base;
    }
    zip_discard(zip);
    result.ok = result.refused.isEmpty();
    return result;
}
