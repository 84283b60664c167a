#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One file of an archive: where it lies and its name inside the archive.
struct TArchiveEntry {
    QString file;
    QString name;
};

struct TArchiveCallbacks {
    // Entry number (from 1), its percent and its file, while the archive is written.
    std::function<void(int entry, int percent, const QString &file)> progress;
    // Polled while writing; true ends the run and leaves no archive.
    std::function<bool()> cancelled;
};

// Writes a new zip archive (deflate level 6, zip64 where a file needs it)
// with the comment. The archive appears under its name only when complete,
// readable by the owner only. False with `error` set otherwise.
bool WriteZipArchive(const QString &archive, const QString &comment, const QList<TArchiveEntry> &entries,
                     const TArchiveCallbacks &callbacks, QString *error);

// The comment of an archive; empty when it has none or cannot be opened.
QString ZipArchiveComment(const QString &archive);

struct TExtractResult {
    bool ok = false;
    QStringList extracted; // file names written into the folder
    QStringList refused;   // entry names refused as unsafe or failed
    QString error;         // why nothing was extracted, when so
};

// Extracts the table files (base names matching `mask`) of an archive into
// `folder`, each under its base name. Entries whose names climb out ("..")
// or are absolute, and links, are refused; the other entries are left out.
// Nothing is written when the table files would not fit on the disk.
TExtractResult ExtractTableFiles(const QString &archive, const QString &folder, const QString &mask);
