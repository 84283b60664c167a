#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text of an INI file as ordered sections of raw lines: the part of the INI
// objects that parses, looks up, changes and writes, without any file access.
// Section names and keys compare case-insensitively; of two sections with the
// same name, lookups and changes use the first.
class IniSections {
public:
    // `commentMarker` is ";" when comments are stripped, else empty.
    explicit IniSections(const QString &commentMarker = QString());

    // Replaces the content with the sections of `text`.
    void parse(const QString &text);
    // Each section as "[name]", its lines and one empty line.
    QString toText() const;
    QString commentMarker() const;

    QStringList names() const; // each name once, in file order
    bool exists(const QString &section) const;
    QStringList keys(const QString &section) const;
    QStringList lines(const QString &section) const;
    // The raw text after the first "=" of the key's line.
    QString value(const QString &section, const QString &key, bool *found) const;
    bool hasKey(const QString &section, const QString &key) const;

    // Each returns true when the content changed.
    bool store(const QString &section, const QString &key, const QString &value);
    bool deleteKey(const QString &section, const QString &key);
    bool erase(const QString &section);
    void addLine(const QString &section, const QString &line);

private:
    struct Section {
        QString name;
        QStringList lines;
    };
    qsizetype sectionIndex(const QString &section) const;
    qsizetype lineIndex(const Section &section, const QString &key) const;
    // The key of a line, or a null text for lines that hold no key (comments).
    QString keyOf(const QString &line) const;
    Section &sectionForWrite(const QString &section);

    QList<Section> sections_;
    QString marker_;
};
