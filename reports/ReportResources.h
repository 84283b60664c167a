#pragma once

#include <QHash>
#include <QString>

// Captions of the preview (and later the designer). German texts are built
// in; a resource file replaces them: one "Key=Text" per line, "#" or ";"
// starts a comment line, UTF-8 (Windows-1252 when the bytes are not UTF-8).
class ReportResources {
public:
    ReportResources();

    // False when the file cannot be read; the captions stay as they were.
    bool loadFromFile(const QString &path);
    // The caption of a key; the key itself when there is none.
    QString text(const QString &key) const;
    void setText(const QString &key, const QString &value) { texts.insert(key, value); }

private:
    QHash<QString, QString> texts;
};
