/*
 * Reads and writes print menu entries, which are bar-separated lines in an ini section that each
 * describe one print job. ParsePrintJobLine and FormatPrintJobLine convert between such a line and
 * TPrintJob. BuildPrintJobText makes the shorter six-field job text that ReadPrintJobText later
 * reads into a request, and ReplacePrintJobParameter swaps the parameter in it. TPopUpItems loads
 * a section into a form list and a report list, edits them in memory, and Save writes both back.
 * File names come from [REPORTS] of the main ini file and are resolved against the work directory.
 */
#include "reports/Zeb_PrintMenus.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kBar = QStringLiteral("|");

QString field(const QString &line, int n)
{
    // Fields are numbered from 1 and are trimmed.
    return ExtractWord(n, line, kBar).trimmed();
}

bool readBool(const QString &text)
{
    return TextToBool(text.trimmed(), false);
}

QString withFr3(const QString &file)
{
    const QString name = file.trimmed();
    // A name that already has any suffix is kept as it is. "LABEL" becomes "LABEL.FR3", and an
    // empty name stays empty.
    if (name.isEmpty() || !QFileInfo(NormalizePath(name)).suffix().isEmpty())
        return name;
    return name + QStringLiteral(".FR3");
}

QString padded(const QString &text)
{
    // A single blank keeps an empty field present between two bars.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString resolved(const QString &name)
{
    // A relative name is taken from the work directory, and an absolute one stays where it is.
    return QDir::cleanPath(QDir(Identity().workDir).absoluteFilePath(NormalizePath(name)));
}

QString reportsSetting(const QString &key, const QString &def)
{
    tZeb_IniFile *ini = MainIniFile();
    return ini ? ini->ReadString(QStringLiteral("REPORTS"), key, def) : def;
}

} // namespace

TPrintJob ParsePrintJobLine(const QString &line)
{
    QString text = line;
    const int bar = text.indexOf(QLatin1Char('|'));
    const int equals = text.indexOf(QLatin1Char('='));
    // A "key=" prefix is stripped only when the '=' comes before the first bar. An '=' inside a
    // later field, such as the parameter, is kept.
    if (equals >= 0 && (bar < 0 || equals < bar))
        text = text.mid(equals + 1);
    TPrintJob job;
    job.caption = field(text, 1);
    job.reportFile = withFr3(field(text, 2));
    job.helpText = field(text, 3);
    job.printerDialog = readBool(field(text, 4));
    job.printer = field(text, 5);
    // The default printer caption is held as an empty printer. FormatPrintJobLine turns it back
    // into the caption.
    if (job.printer == kDefaultPrinterCaption)
        job.printer.clear();
    job.copies = TextToInt(field(text, 6), 1);
    // A copy count under 1 becomes 1.
    if (job.copies < 1)
        job.copies = 1;
    job.commands = field(text, 7);
    job.locks = field(text, 8);
    job.parameter = field(text, 9);
    job.isReport = readBool(field(text, 10));
    return job;
}

QString FormatPrintJobLine(const TPrintJob &job)
{
    // The fields are written in the order ParsePrintJobLine reads them. CheckCaption keeps '=' and
    // '|' out of captions, because they would break that reading.
    const QStringList fields{job.caption,
                             withFr3(job.reportFile),
                             job.helpText,
                             job.printerDialog ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                             job.printer.isEmpty() ? kDefaultPrinterCaption : job.printer,
                             QString::number(job.copies),
                             job.commands,
                             job.locks,
                             job.parameter,
                             job.isReport ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    // The blank after each field keeps an empty one from vanishing between
    // two separators when the line is read back as words.
    return fields.join(QStringLiteral(" |"));
}

QString JoinCaretList(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        // Items holding a blank or a quote are quoted, with inner quotes doubled: a"b c becomes
        // "a""b c".
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char('"')))
            out << QLatin1Char('"') + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
        else
            out << item;
    }
    return out.join(QLatin1Char('^'));
}

QStringList SplitCaretList(const QString &text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    // Inside quotes a doubled quote gives one quote and a caret stays part of the item. Outside
    // quotes a caret ends the item.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('^')) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Empty text gives an empty list, and "a^" gives "a" and an empty item.
    if (!current.isEmpty() || !items.isEmpty())
        items << current;
    return items;
}

QString PrintCaptionKey(const QString &caption)
{
    // Blanks and the listed punctuation are removed and the rest is lowercased: "Label (A4)"
    // becomes "labela4".
    return RemoveChars(caption, QStringLiteral(" -._/%=#*:;!{}()[]")).toLower();
}

TPrintPreselection ParsePrintPreselection(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Parentheses are tried before brackets, and the closing sign must end the text. "Label (A4)"
    // gives "Label" and "A4". A text that starts with the opening sign is not split (start > 0).
    for (const auto &[open, close] :
         {std::pair{QLatin1Char('('), QLatin1Char(')')}, std::pair{QLatin1Char('['), QLatin1Char(']')}}) {
        const int start = trimmed.indexOf(open);
        if (start > 0 && trimmed.endsWith(close))
            return {trimmed.left(start).trimmed(), trimmed.mid(start + 1, trimmed.size() - start - 2).trimmed()};
    }
    return {trimmed, QString()};
}

QString PrintJobCommands(const QString &storedCommands, const QString &table)
{
    QString text = storedCommands;
    // Carets become separators and quotes are dropped. Each command without a leading '{' gets the
    // table prefix: with table Parts, "Update^{Other}X" becomes "{Parts}Update;{Other}X".
    text.replace(QLatin1Char('^'), QLatin1Char(';'));
    text.remove(QLatin1Char('"'));
    QStringList commands;
    for (const QString &command : text.split(QLatin1Char(';'))) {
        const QString line = command.trimmed();
        if (line.isEmpty())
            continue;
        commands << (line.startsWith(QLatin1Char('{')) ? line : QLatin1Char('{') + table + QLatin1Char('}') + line);
    }
    return commands.join(QLatin1Char(';'));
}

QString BuildPrintJobText(const TPrintJob &job, const QString &table)
{
    // The six fields are the report file, the printer (empty for the default caption), copies, the
    // dialog flag, the commands and the parameter. Empty fields are padded to a blank.
    const QStringList fields{withFr3(job.reportFile),
                             job.printer == kDefaultPrinterCaption ? QString() : job.printer.trimmed(),
                             QString::number(job.copies),
                             job.printerDialog ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                             PrintJobCommands(job.commands, table),
                             job.parameter};
    QStringList out;
    for (const QString &text : fields)
        out << padded(text);
    return out.join(kBar);
}

QString ReplacePrintJobParameter(const QString &jobText, const QString &parameter)
{
    QStringList fields;
    const int count = WordCount(jobText, kBar);
    for (int i = 1; i <= count; ++i)
        fields << ExtractWord(i, jobText, kBar);
    // The list is padded to at least seven fields, so the sixth (index 5), the parameter, exists
    // before it is set. The result ends with a bar.
    while (fields.size() < 7)
        fields << QStringLiteral(" ");
    fields[5] = padded(parameter);
    return fields.join(kBar) + kBar;
}

TPrintJobRequest ReadPrintJobText(const QString &jobText, bool automaticAction, const QString &param1)
{
    TPrintJobRequest request;
    request.fieldCount = WordCount(jobText, kBar);
    request.reportFile = field(jobText, 1);
    request.printer = field(jobText, 2);
    request.copies = TextToInt(field(jobText, 3), 1);
    if (request.copies < 1)
        request.copies = 1;
    // An automatic action never shows the dialog. Otherwise the fourth field decides, with true
    // passed to TextToBool as its fallback.
    request.printDialog = !automaticAction && TextToBool(field(jobText, 4), true);
    // Commands are taken only when the text has more than five fields.
    if (request.fieldCount > 5) {
        for (const QString &command : field(jobText, 5).split(QLatin1Char(';'))) {
            if (!command.trimmed().isEmpty())
                request.commands << command.trimmed();
        }
    }
    // An empty param1 is replaced by a single blank.
    const QString value = param1.isEmpty() ? QStringLiteral(" ") : param1;
    request.parameter = field(jobText, 6);
    request.parameter.replace(QStringLiteral("$Param1"), value, Qt::CaseInsensitive);
    // Any field equal to ePreview or ePrepare (ignoring case) sets mode 1 or 2, and the last such
    // field wins.
    for (int i = 1; i <= request.fieldCount; ++i) {
        const QString word = field(jobText, i);
        if (word.compare(QLatin1String("ePreview"), Qt::CaseInsensitive) == 0)
            request.mode = 1;
        else if (word.compare(QLatin1String("ePrepare"), Qt::CaseInsensitive) == 0)
            request.mode = 2;
    }
    return request;
}

QString PrintMenuFileName()
{
    return resolved(reportsSetting(QStringLiteral("PRINTMENUS"), QStringLiteral("DRUCKMENUS.INI")).trimmed());
}

QString TableReportsFileName(const QString &table)
{
    // For table Parts the key is "PartsReports" and the default file is "PartsReports.INI".
    return resolved(reportsSetting(table + QStringLiteral("Reports"), table + QStringLiteral("Reports.INI")).trimmed());
}

TPopUpItems::TPopUpItems(const QString &fileName, const QString &section, bool load)
    : file(fileName.trimmed().isEmpty() ? PrintMenuFileName() : FindFileNoCase(resolved(fileName.trimmed()))),
      sectionName(section)
{
    if (load)
        Load();
}

void TPopUpItems::Load()
{
    formJobs.clear();
    reportJobs.clear();
    tZeb_IniFile ini(file, false, true, false);
    for (const QString &line : ini.ReadSectionValues(sectionName)) {
        if (line.trimmed().isEmpty())
            continue;
        const TPrintJob job = ParsePrintJobLine(line);
        (job.isReport ? reportJobs : formJobs) << job;
    }
}

bool TPopUpItems::Save()
{
    tZeb_IniFile ini(file, false, false, false);
    // The section is erased and rewritten from both lists, form jobs first. A file that mixed the
    // two kinds comes back grouped.
    ini.EraseSection(sectionName);
    for (const QList<TPrintJob> *list : {&formJobs, &reportJobs}) {
        for (const TPrintJob &job : *list)
            ini.AddLine(sectionName, FormatPrintJobLine(job));
    }
    return ini.UpdateFile();
}

int TPopUpItems::IndexOf(bool reports, const QString &caption) const
{
    const QList<TPrintJob> &list = Jobs(reports);
    for (int i = 0; i < list.size(); ++i) {
        // The first caption that matches, trimmed and ignoring case, wins. -1 when none matches.
        if (list.at(i).caption.compare(caption.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TPopUpItems::Field(bool reports, int index, int number) const
{
    const QList<TPrintJob> &list = Jobs(reports);
    if (index < 0 || index >= list.size())
        return QString();
    // The field is read from the job formatted back into a line. Numbering follows
    // FormatPrintJobLine, e.g. field 2 is the report file with ".FR3".
    return field(FormatPrintJobLine(list.at(index)), number);
}

QString TPopUpItems::Field(bool reports, const QString &caption, int number) const
{
    return Field(reports, IndexOf(reports, caption), number);
}

void TPopUpItems::SetJob(int index, const TPrintJob &job)
{
    // The index refers to the list of the job's own kind. An index out of range appends the job.
    QList<TPrintJob> &list = Jobs(job.isReport);
    if (index >= 0 && index < list.size())
        list[index] = job;
    else
        list << job;
}

void TPopUpItems::Delete(bool reports, int index)
{
    QList<TPrintJob> &list = Jobs(reports);
    if (index >= 0 && index < list.size())
        list.removeAt(index);
}

bool TPopUpItems::DeleteAndSave(bool reports, int index)
{
    QList<TPrintJob> &list = Jobs(reports);
    if (index < 0 || index >= list.size())
        return false;
    // A report job also has a section named after its caption in the table's reports file. When
    // erasing it cannot be written, nothing is removed and the result is false.
    if (reports) {
        tZeb_IniFile reportsFile(TableReportsFileName(sectionName), false, false, false);
        reportsFile.EraseSection(list.at(index).caption);
        if (!reportsFile.UpdateFile())
            return false;
    }
    list.removeAt(index);
    return Save();
}

int TPopUpItems::CheckCaption(bool reports, int index, const QString &caption) const
{
    const QString text = caption.trimmed();
    // Returns 2903 for an empty caption or one with '=' or '|', and 2902 when another entry of the
    // same list has the caption. Returns 0 when the caption is accepted; pass index -1 for a new
    // entry.
    if (text.isEmpty() || text.contains(QLatin1Char('=')) || text.contains(QLatin1Char('|')))
        return 2903;
    const int existing = IndexOf(reports, text);
    return existing >= 0 && existing != index ? 2902 : 0;
}

void TPopUpItems::Swap(bool reports, int a, int b)
{
    QList<TPrintJob> &list = Jobs(reports);
    // Indexes out of range are ignored.
    if (a >= 0 && b >= 0 && a < list.size() && b < list.size())
        list.swapItemsAt(a, b);
}
