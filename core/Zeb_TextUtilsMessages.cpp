// Numbered message texts and caption translation: the two text resources that
// are loaded on first use.
#include "core/Zeb_ResourceStrings.h"
#include "core/Zeb_TextUtils.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <memory>

namespace {

// There is one table per process, guarded by the mutex. files keeps every path tried, whether
// found or not, and templates maps each number, as written in the file, to its text.
struct MessageTable {
    QMutex mutex;
    bool loaded = false;
    QStringList files; // in load order, as full paths
    QHash<QString, QString> templates;
};

MessageTable &messageTable()
{
    static MessageTable table;
    return table;
}

QString inWorkDir(const QString &name)
{
    const QString normalized = NormalizePath(name);
    if (QDir::isAbsolutePath(normalized))
        return normalized;
    return Identity().workDir + normalized;
}

// One file's entries: "number blank template" per line; the first entry for a
// number wins over later ones.
void loadMessageFile(MessageTable &table, const QString &path, bool warnWhenMissing)
{
    // A path that has been tried once (compared ignoring case) is not read again until
    // ResetMessageTexts, even when it was missing.
    if (table.files.contains(path, Qt::CaseInsensitive))
        return;
    table.files << path;
    QString text;
    if (!ReadTextFile(FindFileNoCase(path), &text)) {
        if (warnWhenMissing)
            Log(0, QStringLiteral("LoadTextFile: ") + path + QStringLiteral(" not found!"), LOG_WARNING);
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = TrimControl(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // The number is the text before the first blank and is kept as written. MessageText looks
        // up QString::number, so a line "007 text" is never found. A line without a blank is
        // skipped.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank <= 0)
            continue;
        const QString number = line.left(blank);
        // Earlier files win, so the program's own file overrides ZEB_INFO.ASC, and both override
        // the extra files.
        if (!table.templates.contains(number))
            table.templates.insert(number, line.mid(blank + 1));
    }
}

void loadStandardFiles(MessageTable &table)
{
    if (table.loaded)
        return;
    // The flag is set before loading, so missing files are not looked for again on later calls
    // until ResetMessageTexts.
    table.loaded = true;
    // The chosen language's own texts when its file is there; the program's
    // file stays as it is, so switching back needs no copy of it.
    const QString language = LanguageName(Settings().language);
    const QString languageFile =
        inWorkDir(Identity().programName + QLatin1Char('_') + language + QStringLiteral(".ASC"));
    // Language numbers other than 1 and 2 give an empty name and therefore select the program's
    // own file.
    loadMessageFile(table,
                    !language.isEmpty() && QFileInfo::exists(languageFile)
                        ? languageFile
                        : inWorkDir(Identity().programName + QStringLiteral(".ASC")),
                    false);
    loadMessageFile(table, inWorkDir(QStringLiteral("ZEB_INFO.ASC")), true);
}

struct ResourceStrings {
    std::unique_ptr<tZeb_IniFile> file;
};

ResourceStrings &resourceStrings()
{
    static ResourceStrings strings;
    return strings;
}

// Opens the file on first use. Its name comes from [DEFAULT] RESOURESTRINGS of the main ini file,
// and is "ENGLISH.RS" when there is no main ini file or the value is empty.
tZeb_IniFile *resourceFile()
{
    ResourceStrings &strings = resourceStrings();
    if (!strings.file) {
        const QString def = QStringLiteral("ENGLISH.RS");
        QString name = MainIniFile()
                           ? MainIniFile()->ReadString(QStringLiteral("DEFAULT"), QStringLiteral("RESOURESTRINGS"), def)
                           : def;
        if (name.isEmpty())
            name = def;
        strings.file = std::make_unique<tZeb_IniFile>(inWorkDir(name), true, false, true);
    }
    return strings.file.get();
}

// The section is read as a dot-separated word list, so "FORM1.FieldTitles" counts because one of
// its words equals FIELDTITLES, ignoring case.
bool isFieldTitleSection(const QString &section)
{
    return IsIncluded(QStringLiteral("FIELDTITLES"), section, QStringLiteral("."), true);
}

// Blanks and punctuation are dropped from the key, so "&Save as..." is looked up as "Saveas".
QString captionKey(const QString &keyText)
{
    static const QString removed = QStringLiteral(" !\"§$%&/()=?\\/:,;.#+~*^°<>@[]-_\r\n");
    return RemoveChars(keyText, removed);
}

// Keys made only of digits with an optional sign, such as "-12", are never translated.
bool isIntegerText(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    return integer.match(text).hasMatch();
}

} // namespace

void LoadMessageFiles(const QString &extraFiles)
{
    MessageTable &table = messageTable();
    QMutexLocker lock(&table.mutex);
    loadStandardFiles(table);
    const QStringList extra = WordList(extraFiles, QStringLiteral(","));
    // Only the first two names are read and later ones are ignored; each name is trimmed of
    // blanks, and a path already tried is skipped.
    for (qsizetype i = 0; i < extra.size() && i < 2; ++i)
        loadMessageFile(table, inWorkDir(TrimBlanks(extra.at(i))), true);
}

void ResetMessageTexts()
{
    MessageTable &table = messageTable();
    QMutexLocker lock(&table.mutex);
    // The file list is cleared too, so the same files are read again on the next use.
    table.loaded = false;
    table.files.clear();
    table.templates.clear();
}

QString MessageText(int number, const QString &args)
{
    if (number < 0)
        return args;
    MessageTable &table = messageTable();
    QString templ;
    {
        QMutexLocker lock(&table.mutex);
        loadStandardFiles(table);
        const auto found = table.templates.constFind(QString::number(number));
        if (found == table.templates.constEnd()) {
            return QStringLiteral("Messagenumber ;<%1>;not found").arg(number) + QStringLiteral("; ;") + args;
        }
        templ = found.value();
    }
    // A template reading "<empty>" makes the message empty.
    if (TrimControl(templ) == QLatin1String("<empty>"))
        return QString();
    // The placeholders are filled after the lock is released. Each "#" takes the next
    // ";"-separated argument, so "File # not found" with "a.txt" gives "File a.txt not found".
    return TrimControl(FillPlaceholders(templ, QLatin1Char('#'), args, QStringLiteral(";")));
}

QString TranslateCaption(const QString &section, const QString &keyText, const QString &def)
{
    // Without a default, only field-title sections are looked up; everywhere else the empty
    // default comes back at once.
    if (def.isEmpty() && !isFieldTitleSection(section))
        return def;
    const QString key = captionKey(keyText);
    if (key.isEmpty() || isIntegerText(key))
        return def;
    tZeb_IniFile *file = resourceFile();
    const QString found = file->ReadString(section, key, QString());
    if (!found.isEmpty())
        return found;
    // The result of this read is unused. The call is made, with the default, only for its effect
    // on the file, and only when createDefaultFieldSection is set.
    if (Settings().createDefaultFieldSection && !def.isEmpty())
        file->ReadString(section, key, def);
    return def;
}

QString TranslateCaptionPlain(const QString &section, const QString &keyText, const QString &def)
{
    return RemoveChars(TranslateCaption(section, keyText, def), QStringLiteral("&"));
}

// The returned file belongs to this unit. CloseResourceStrings destroys it, so the pointer must
// not be kept past that call.
tZeb_IniFile *ResourceStringFile()
{
    return resourceFile();
}

void CloseResourceStrings()
{
    // The next use opens the file again and reads its name from the main ini file anew.
    resourceStrings().file.reset();
}

QString LanguageName(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("German");
    case 2:
        return QStringLiteral("English");
    default:
        return QString();
    }
}
