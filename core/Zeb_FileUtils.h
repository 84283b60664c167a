#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File helpers shared by every reader and writer of the program's text files.

// Text of a file: UTF-8, or Windows-1252 when the bytes are not valid UTF-8
// (files of old installations). A leading byte-order mark is dropped.
// Returns false when the file cannot be read.
bool ReadTextFile(const QString &path, QString *text);
QString DecodeText(const QByteArray &bytes);

// Writes UTF-8 through a temporary file renamed over the target, so a crash or
// a full disk never leaves a half-written file. The file keeps the access
// rights it had; with `ownerOnly` only its owner may read and write it (mode
// 0600) from the first byte on. Returns false on failure and fills *error when given.
bool WriteTextFileAtomic(const QString &path, const QString &text, QString *error = nullptr, bool ownerOnly = false);

// "\" becomes "/".
QString NormalizePath(const QString &path);

// The existing file whose name matches `path` regardless of letter case (the
// directory part must exist as written, after NormalizePath); `path` itself when
// it exists or when no match is found.
QString FindFileNoCase(const QString &path);
