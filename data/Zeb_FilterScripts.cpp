/*
 * Stores named filter scripts of a table in an INI file in the settings folder and moves them to
 * and from plain text files. JoinDelimitedText and SplitDelimitedText turn a list of lines into
 * one INI value and back, which gives each script section its lines under Script and its
 * description under Remark. FilterScriptFile owns the in-memory INI of one table. When
 * FilterScriptsPath refuses the name it holds none, and every member then returns empty or false.
 * Successful writes and erases call UpdateFile at once.
 */
#include "data/Zeb_FilterScripts.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "data/Zeb_TableSettings.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QChar kDelimiter = QLatin1Char('^');
const QChar kQuote = QLatin1Char('"');
const QString kScript = QStringLiteral("Script");
const QString kRemark = QStringLiteral("Remark");

// Any character up to blank, a double quote or "^" forces quoting, since SplitDelimitedText would
// otherwise end or split the item there.
bool needsQuotes(const QString &line)
{
    for (const QChar c : line)
        if (c.unicode() <= ' ' || c == kQuote || c == kDelimiter)
            return true;
    return false;
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

QString JoinDelimitedText(const QStringList &lines)
{
    // Without this, a single empty line would join to an empty text, which SplitDelimitedText
    // reads as no lines at all. An empty list still joins to an empty text.
    if (lines.size() == 1 && lines.first().isEmpty())
        return QString(2, kQuote);
    QStringList items;
    for (const QString &line : lines) {
        if (!needsQuotes(line)) {
            items << line;
            continue;
        }
        QString quoted = line;
        // Example: the line say "hi" is written as "say ""hi""" with the outer quotes added below.
        quoted.replace(kQuote, QString(2, kQuote));
        items << kQuote + quoted + kQuote;
    }
    return items.join(kDelimiter);
}

QStringList SplitDelimitedText(const QString &text)
{
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && isBlank(text.at(i)))
        ++i;
    while (i < size) {
        QString item;
        if (text.at(i) == kQuote) {
            // A quoted item runs to a lone closing quote, with "" standing for one quote. Without
            // a closing quote it takes the rest of the text.
            for (++i; i < size; ++i) {
                if (text.at(i) != kQuote) {
                    item += text.at(i);
                } else if (i + 1 < size && text.at(i + 1) == kQuote) {
                    item += kQuote;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            // Unquoted items stop at a blank, a control character or "^", so a b yields two lines.
            while (i < size && text.at(i).unicode() > ' ' && text.at(i) != kDelimiter)
                item += text.at(i++);
        }
        lines << item;
        while (i < size && isBlank(text.at(i)))
            ++i;
        // A "^" as the very last character adds an empty line, so "a^" reads back as a and an
        // empty line, matching what JoinDelimitedText writes for that list.
        if (i < size && text.at(i) == kDelimiter) {
            if (i + 1 == size)
                lines << QString();
            for (++i; i < size && isBlank(text.at(i));)
                ++i;
        }
    }
    return lines;
}

QString FilterScriptsPath(const QString &tableName)
{
    const QString name = tableName.trimmed();
    // Names with a folder separator or a leading dot, such as "..", give no path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return QString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "ORDERS.DB" gives ORDERS.SQS and "A.B.C" gives A.B.SQS in
    // the settings folder.
    return TableSettingsDir() + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".SQS");
}

FilterScriptFile::FilterScriptFile(const QString &tableName)
{
    const QString path = FilterScriptsPath(tableName);
    if (path.isEmpty()) {
        Log(0, QStringLiteral("Kein Skriptdatei-Name für die Tabelle <") + tableName + QLatin1Char('>'), LOG_WARNING);
        return;
    }
    // Scripts hold ";" and "=": no comment stripping.
    file_ = std::make_unique<tZeb_MemIniFile>(FindFileNoCase(path), false, false, false);
}

FilterScriptFile::~FilterScriptFile() = default;

QString FilterScriptFile::fileName() const
{
    return file_ ? file_->FileName() : QString();
}

QStringList FilterScriptFile::names() const
{
    return file_ ? file_->ReadSections() : QStringList();
}

bool FilterScriptFile::contains(const QString &name) const
{
    return file_ && !name.isEmpty() && file_->SectionExists(name);
}

FilterScript FilterScriptFile::read(const QString &name) const
{
    FilterScript script;
    script.name = name;
    if (!contains(name))
        return script;
    script.lines = SplitDelimitedText(file_->ReadString(name, kScript, QString()));
    script.remark = SplitDelimitedText(file_->ReadString(name, kRemark, QString()));
    return script;
}

bool FilterScriptFile::write(const FilterScript &script)
{
    // A name with "]" or a line break would end the section header.
    if (!file_ || script.name.trimmed().isEmpty() || script.name.contains(QLatin1Char(']')) ||
        script.name.contains(QLatin1Char('\n')) || script.name.contains(QLatin1Char('\r')))
        return false;
    file_->WriteString(script.name, kScript, JoinDelimitedText(script.lines));
    file_->WriteString(script.name, kRemark, JoinDelimitedText(script.remark));
    if (file_->UpdateFile())
        return true;
    Log(0, QStringLiteral("Skriptdatei nicht geschrieben: ") + file_->ErrorText(), LOG_ERROR);
    return false;
}

bool FilterScriptFile::writeLines(const QString &name, const QStringList &lines)
{
    // read keeps the stored remark. For an unknown name the remark is empty and write creates the
    // script.
    FilterScript script = read(name);
    script.lines = lines;
    return write(script);
}

bool FilterScriptFile::erase(const QString &name)
{
    if (!contains(name))
        return false;
    file_->EraseSection(name);
    return file_->UpdateFile();
}

bool FilterScriptFile::rename(const QString &from, const QString &to)
{
    if (!contains(from) || from == to)
        return false;
    FilterScript script = read(from);
    script.name = to;
    // The old section is erased in memory before write saves. A script already named `to` has both
    // its keys overwritten.
    file_->EraseSection(from);
    return write(script);
}

QString ExportScriptText(const FilterScript &script)
{
    QStringList lines{QStringLiteral("-- Remarks:")};
    for (const QString &line : script.remark)
        lines << QStringLiteral("-- ") + line;
    lines << QStringLiteral("-- Script:");
    lines << script.lines;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool ExportFilterScript(const QString &path, const FilterScript &script, QString *error)
{
    return WriteTextFileAtomic(path, ExportScriptText(script), error);
}

std::optional<FilterScript> ImportFilterScript(const QString &path)
{
    QString text;
    if (!ReadTextFile(path, &text))
        return std::nullopt;
    FilterScript script;
    // Everything from the first dot on is cut: "orders.filter.txt" gives orders.
    script.name = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    for (const QString &raw : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The head is the part before the first ":", so a line "-- Script: old" is skipped too.
        const QString head = line.section(QLatin1Char(':'), 0, 0).trimmed();
        if (head.compare(QStringLiteral("-- Remarks"), Qt::CaseInsensitive) == 0 ||
            head.compare(QStringLiteral("-- Script"), Qt::CaseInsensitive) == 0)
            continue;
        // A bare "--" is taken because an exported empty description line "-- " trims to it, and
        // mid(3) then gives an empty line.
        if (line == QLatin1String("--") || line.startsWith(QStringLiteral("-- ")))
            script.remark << line.mid(3);
        else
            script.lines << line;
    }
    return script;
}
