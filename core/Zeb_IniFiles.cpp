/*
 * Keeps an INI file whole in memory and saves it by merging. Reads come from the parsed image.
 * Each change made through the store, delete, erase and add calls is applied to the image and also
 * recorded as an IniChange. UpdateFile takes a lock file, rereads the file from disk, replays the
 * recorded changes over it and writes the result atomically, so changes other processes saved
 * meanwhile survive; after SetText, or Rename without reload, the image replaces the file whole.
 * tZeb_IniFile keeps comments after a value out of reads and in their column on writes.
 */
#include "core/Zeb_IniFiles.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFilesSections.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QStringTokenizer>

#include <atomic>

namespace {

// Counts live tZeb_MemIniFile objects for the open and close log lines and for OpenCount.
std::atomic<int> openIniFiles{0};

// Several stations save the same files; a short lock keeps one station's
// read-merge-write from interleaving with another's.
constexpr int kSaveLockWaitMs = 5000;
constexpr int kStaleLockMs = 30000;

QString fixedNumberText(double value)
{
    // Uses the shortest round-trip text in fixed notation, so 0.1 is written as "0.1" and never in
    // exponent form.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Whether a line of the text gives a password or key a value; scrambling only
// keeps it from being read at a glance, so such a file is for its owner only.
bool holdsSecret(const QString &text, const QString &commentMarker)
{
    // A line counts only when IsSecretKey accepts its key and its value, cut at the comment
    // marker, is not blank; for example, "Password= ; none" does not count.
    for (const QStringView line : QStringTokenizer(text, u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || !IsSecretKey(line.left(equals).toString()))
            continue;
        QStringView value = line.mid(equals + 1);
        if (const qsizetype comment = commentMarker.isEmpty() ? -1 : value.indexOf(commentMarker); comment >= 0)
            value = value.left(comment);
        if (!value.trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// One recorded change of the memory image, replayed over the file as it is on
// disk when saving, so changes other processes made meanwhile survive.
struct IniChange {
    // Store overwrites, StoreIfMissing only fills a key the disk copy lacks, Delete and Erase
    // remove a key or a section, and Add appends a raw line.
    enum Kind { Store, StoreIfMissing, Delete, Erase, Add };
    Kind kind;
    QString section;
    QString key;
    QString value;
};

struct tZeb_MemIniFile::Private {
    QString fileName;
    bool stripComments = false;
    bool readOnly = false;
    bool autoSaveWanted = false;
    // modified marks changes an autosave owes the file at destruction; dirty marks any change
    // UpdateFile still has to write.
    bool modified = false;
    bool dirty = false;
    bool fileMissing = false;
    bool writeWhole = false; // after Rename without reload: the image replaces the file
    QString errorText;
    IniSections sections;
    QList<IniChange> changes;

    // A read-only file never autosaves, whatever was asked for.
    bool autoSave() const { return autoSaveWanted && !readOnly; }

    void load()
    {
        // Comments are recognised by ";" only when they are to be stripped.
        sections = IniSections(stripComments ? QStringLiteral(";") : QString());
        changes.clear();
        writeWhole = false;
        // A name shorter than three characters counts as missing; a file that cannot be read
        // leaves an empty image but is not marked missing.
        fileMissing = fileName.size() < 3 || !QFileInfo::exists(fileName);
        QString text;
        if (!fileMissing && ReadTextFile(fileName, &text))
            sections.parse(text);
        dirty = false;
        modified = false;
    }

    void changed(const IniChange &change)
    {
        changes.append(change);
        dirty = true;
        if (autoSave())
            modified = true;
    }

    void replay(IniSections &target) const
    {
        // Changes replay in the order they were made, so a later Store wins over an earlier Delete
        // of the same key.
        for (const IniChange &change : changes) {
            switch (change.kind) {
            case IniChange::Store:
                target.store(change.section, change.key, change.value);
                break;
            case IniChange::StoreIfMissing:
                if (!target.hasKey(change.section, change.key))
                    target.store(change.section, change.key, change.value);
                break;
            case IniChange::Delete:
                target.deleteKey(change.section, change.key);
                break;
            case IniChange::Erase:
                target.erase(change.section);
                break;
            case IniChange::Add:
                target.addLine(change.section, change.value);
                break;
            }
        }
    }
};

tZeb_MemIniFile::tZeb_MemIniFile(const QString &fileName, bool stripComments, bool readOnly, bool autoSaveWanted)
    : d(std::make_unique<Private>())
{
    // The name is resolved once against the letter case of existing files.
    d->fileName = FindFileNoCase(fileName);
    d->stripComments = stripComments;
    d->readOnly = readOnly;
    d->autoSaveWanted = autoSaveWanted;
    d->load();
    const int count = ++openIniFiles;
    // Nothing is logged while MainIniFile() returns null.
    if (MainIniFile())
        Log(0, QString::asprintf("Open inifile: %s (%d)", qUtf8Printable(d->fileName), count), LOG_CREATE);
}

tZeb_MemIniFile::~tZeb_MemIniFile()
{
    // Only autosaved changes are written on destruction; other unsaved changes are lost, and a
    // failed save is only logged.
    if (d->modified && !d->readOnly && !UpdateFile())
        Log(0, QStringLiteral("Inifile not saved: ") + d->fileName + QStringLiteral(" ") + d->errorText, LOG_ERROR);
    const int count = --openIniFiles;
    // The main file's own closing is not logged.
    if (MainIniFile() && MainIniFile() != this)
        Log(0, QString::asprintf("Close inifile: %s (%d)", qUtf8Printable(d->fileName), count), LOG_DESTROY);
}

QString tZeb_MemIniFile::ReadString(const QString &section, const QString &key, const QString &def)
{
    bool found = false;
    const QString value = d->sections.value(section, key, &found);
    if (found)
        return value;
    // A missing key with a non-empty default has the default stored into the image. When store
    // reports a change, it is recorded as StoreIfMissing, so saving never overwrites a value
    // another process wrote meanwhile.
    if (!def.isEmpty() && d->sections.store(section, key, def))
        d->changed({IniChange::StoreIfMissing, section, key, def});
    return def;
}

void tZeb_MemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    StoreValue(section, key, value);
}

int tZeb_MemIniFile::ReadInteger(const QString &section, const QString &key, int def)
{
    const QString text = ReadString(section, key, QString::number(def));
    bool ok = false;
    int value = 0;
    // "0x1F" reads as 31; a bare "0x" or any text that fails to convert returns the default.
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

void tZeb_MemIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool tZeb_MemIniFile::ReadBool(const QString &section, const QString &key, bool def)
{
    // Any non-zero number reads as true, for example "2" or "-1".
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void tZeb_MemIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double tZeb_MemIniFile::ReadFloat(const QString &section, const QString &key, double def)
{
    return TextToDecimal(ReadString(section, key, fixedNumberText(def)), def);
}

void tZeb_MemIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, fixedNumberText(value));
}

QStringList tZeb_MemIniFile::ReadSection(const QString &section) const
{
    return d->sections.keys(section);
}

QStringList tZeb_MemIniFile::ReadSections() const
{
    return d->sections.names();
}

QStringList tZeb_MemIniFile::ReadSectionValues(const QString &section) const
{
    return d->sections.lines(section);
}

QStringList tZeb_MemIniFile::ReadSectionsFiltered(const QString &include, const QString &exclude) const
{
    const QString delims = QStringLiteral(", ;");
    QStringList includeWords = WordList(include.toUpper(), delims);
    // An empty include list matches every section.
    if (includeWords.isEmpty())
        includeWords << QString();
    const QStringList excludeWords = WordList(exclude.toUpper(), delims);
    const auto matches = [](const QString &name, const QString &word) {
        if (word.isEmpty() || word == QLatin1String("*"))
            return true;
        // A word with "*" anywhere matches by prefix after its asterisks are dropped, so "ART*"
        // matches "ARTICLES"; both sides are upper-cased, so letter case is ignored.
        if (word.contains(QLatin1Char('*')))
            return name.startsWith(RemoveChars(word, QStringLiteral("*")));
        return name == word;
    };
    QStringList result;
    const QStringList names = d->sections.names();
    for (const QString &name : names) {
        const QString upper = name.toUpper();
        const bool included = std::any_of(includeWords.cbegin(), includeWords.cend(),
                                          [&](const QString &word) { return matches(upper, word); });
        const bool excluded = std::any_of(excludeWords.cbegin(), excludeWords.cend(),
                                          [&](const QString &word) { return matches(upper, word); });
        // Exclusion wins over inclusion.
        if (included && !excluded)
            result << name;
    }
    return result;
}

bool tZeb_MemIniFile::SectionExists(const QString &section) const
{
    return d->sections.exists(section);
}

void tZeb_MemIniFile::EraseSection(const QString &section)
{
    if (d->sections.erase(section))
        d->changed({IniChange::Erase, section, QString(), QString()});
}

void tZeb_MemIniFile::DeleteKey(const QString &section, const QString &key)
{
    if (d->sections.deleteKey(section, key))
        d->changed({IniChange::Delete, section, key, QString()});
}

bool tZeb_MemIniFile::ValueExists(const QString &section, const QString &key) const
{
    return d->sections.hasKey(section, key);
}

void tZeb_MemIniFile::StoreValue(const QString &section, const QString &key, const QString &value)
{
    if (d->sections.store(section, key, value))
        d->changed({IniChange::Store, section, key, value});
}

void tZeb_MemIniFile::AddLine(const QString &section, const QString &line)
{
    // Unlike the store, delete and erase calls, AddLine is recorded without any condition.
    d->sections.addLine(section, line);
    d->changed({IniChange::Add, section, QString(), line});
}

QString tZeb_MemIniFile::Text() const
{
    return d->sections.toText();
}

void tZeb_MemIniFile::SetText(const QString &text)
{
    d->sections.parse(text);
    // Recorded changes belong to the old image, so they are dropped and the next save writes this
    // text whole.
    d->changes.clear();
    d->writeWhole = true;
    d->dirty = true;
}

bool tZeb_MemIniFile::UpdateFile()
{
    // Having nothing to save counts as success.
    if (d->readOnly || !d->dirty)
        return true;
    // The name is resolved again because a file with another letter case may have appeared since
    // opening.
    const QString target = FindFileNoCase(d->fileName);
    QLockFile lock(target + QStringLiteral(".lock"));
    // A lock older than 30 seconds is treated as stale and taken over.
    lock.setStaleLockTime(kStaleLockMs);
    // Without the lock (for example in a folder without write access for lock
    // files) the save still goes ahead: losing the merge is better than losing the change.
    lock.tryLock(kSaveLockWaitMs);

    // Without a disk copy to merge with (missing, unreadable, or writeWhole set), the image itself
    // is written.
    IniSections merged = d->sections;
    QString onDisk;
    if (!d->writeWhole && QFileInfo::exists(target) && ReadTextFile(target, &onDisk)) {
        merged = IniSections(d->sections.commentMarker());
        merged.parse(onDisk);
        d->replay(merged);
    }
    QString error;
    const QString text = merged.toText();
    // A text holding a secret makes the written file owner-only.
    if (!WriteTextFileAtomic(target, text, &error, holdsSecret(text, merged.commentMarker()))) {
        d->errorText = error;
        return false;
    }
    // The image becomes the merged text, so values other processes saved now show up in reads.
    d->fileName = target;
    d->sections = merged;
    d->changes.clear();
    d->dirty = false;
    d->modified = false;
    d->writeWhole = false;
    d->fileMissing = false;
    d->errorText.clear();
    return true;
}

void tZeb_MemIniFile::Reload()
{
    d->load();
}

void tZeb_MemIniFile::Rename(const QString &newName, bool reload)
{
    d->fileName = FindFileNoCase(newName);
    if (reload) {
        d->load();
        return;
    }
    // Without reload, the current image is written whole to the new name at the next save, with no
    // merge.
    d->writeWhole = true;
    d->dirty = true;
}

QString tZeb_MemIniFile::FileName() const
{
    return d->fileName;
}

bool tZeb_MemIniFile::FileMissing() const
{
    return d->fileMissing;
}

bool tZeb_MemIniFile::Modified() const
{
    return d->modified;
}

bool tZeb_MemIniFile::Dirty() const
{
    return d->dirty;
}

bool tZeb_MemIniFile::ReadOnly() const
{
    return d->readOnly;
}

bool tZeb_MemIniFile::AutoSave() const
{
    return d->autoSave();
}

QString tZeb_MemIniFile::ErrorText() const
{
    return d->errorText;
}

int tZeb_MemIniFile::OpenCount()
{
    return openIniFiles.load();
}

tZeb_IniFile::tZeb_IniFile(const QString &fileName, bool stripComments, bool readOnly, bool autoSaveWanted)
    : tZeb_MemIniFile(fileName, stripComments, readOnly, autoSaveWanted)
{
}

QString tZeb_IniFile::ReadString(const QString &section, const QString &key, const QString &def)
{
    QString value = tZeb_MemIniFile::ReadString(section, key, def);
    // The blank in front keeps a value that starts with ";" empty instead of
    // letting the comment become the first word.
    if (d->stripComments)
        value = ExtractWord(1, QLatin1Char(' ') + value, QStringLiteral(";"));
    return TrimControl(value);
}

void tZeb_IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QString stored = value;
    const QString marker = d->sections.commentMarker();
    bool found = false;
    const QString raw = d->sections.value(section, key, &found);
    // Example: a stored "5      ; count" has the marker at column 7, so writing "12" stores "12
    // ; count"; a value longer than the column pushes the comment right.
    if (found && !marker.isEmpty()) {
        const qsizetype comment = raw.indexOf(marker);
        if (comment >= 0)
            stored = value.leftJustified(comment) + raw.mid(comment);
    }
    StoreValue(section, key, stored);
}

bool tZeb_IniFile::StripComments() const
{
    return d->stripComments;
}

EIniError::EIniError(const QString &message) : std::runtime_error(message.toStdString())
{
}

QString EIniError::Message() const
{
    return QString::fromStdString(what());
}
