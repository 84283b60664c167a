/*
 * Holds the backup plan: settings kept under [DATABASEBACKUP] of an INI file or as one
 * comma-separated text, the time-stamped names of the backups, when the next backup is due, and
 * which old backups to delete. ReadBackupSettings and WriteBackupSettings share the key tables, so
 * a boolean or integer setting is listed once for both. NextBackupTime gives the due time from the
 * last backup, BackupTimerInterval turns it into a timer wait, and BackupsToDelete thins a list of
 * backup names against the keep rules.
 */
#include "maintenance/Zeb_BackupPlan.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace {

const QString kSection = QStringLiteral("DATABASEBACKUP");

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString numberText(double value)
{
    // Fifteen significant digits in the shorter of fixed or exponent notation, so 0.75 is written
    // as "0.75".
    return QString::number(value, 'g', 15);
}

// A stored time: a day fraction, or a time of day as text ("18:00:00").
double readTime(tZeb_IniFile *ini, const QString &key, double def)
{
    // A text that reads as a number is taken as the day fraction itself; otherwise TimeFromText's
    // result is used as seconds, a negative one meaning unreadable, and divided by 86400, so 64800
    // seconds gives 0.75. Empty or unreadable text keeps def.
    const QString text = ini->ReadString(kSection, key, QString()).trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    const double seconds = TimeFromText(text, -1);
    return seconds < 0 ? def : seconds / 86400.0;
}

// The boolean and integer keys with their members, in one place for reading
// and writing.
struct BoolKey {
    const char *key;
    bool TBackupSettings::*member;
};
struct IntKey {
    const char *key;
    int TBackupSettings::*member;
};

const BoolKey kBoolKeys[] = {
    {"OverwriteTable", &TBackupSettings::OverwriteTable},
    {"KeepIndexes", &TBackupSettings::KeepIndexes},
    {"Compress", &TBackupSettings::Compress},
    {"AutoBackupTimer", &TBackupSettings::AutoBackupTimer},
    {"AutoBackupExit", &TBackupSettings::AutoBackupExit},
    {"ShowAsUTCTime", &TBackupSettings::ShowAsUTCTime},
    {"IntervalBackupsEnable", &TBackupSettings::IntervalBackupsEnable},
    {"HourlyBackupsEnable", &TBackupSettings::HourlyBackupsEnable},
    {"DailyBackupsEnable", &TBackupSettings::DailyBackupsEnable},
    {"WeeklyBackupsEnable", &TBackupSettings::WeeklyBackupsEnable},
    {"MonthlyBackupsEnable", &TBackupSettings::MonthlyBackupsEnable},
    {"YearlyBackupsEnable", &TBackupSettings::YearlyBackupsEnable},
    {"SaveDatasettings", &TBackupSettings::SaveDatasettings},
};
const IntKey kIntKeys[] = {
    {"BackupInterval", &TBackupSettings::BackupInterval},
    {"BackupStation", &TBackupSettings::BackupStation},
    {"BackupTimerControl", &TBackupSettings::BackupTimerControl},
    {"PendingBackupDelay", &TBackupSettings::PendingBackupDelay},
    {"IntervalBackupsCount", &TBackupSettings::IntervalBackupsCount},
    {"HourlyBackupsCount", &TBackupSettings::HourlyBackupsCount},
    {"DailyBackupsCount", &TBackupSettings::DailyBackupsCount},
    {"WeeklyBackupsCount", &TBackupSettings::WeeklyBackupsCount},
    {"MonthlyBackupsCount", &TBackupSettings::MonthlyBackupsCount},
    {"YearlyBackupsCount", &TBackupSettings::YearlyBackupsCount},
};

const QRegularExpression &backupNamePattern()
{
    // Four-digit year, two-digit month and day, five-digit seconds of the day, with an optional
    // .zip of any case, as BackupName writes them.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})_(\\d{2})_(\\d{2})_(\\d{5})(\\.zip)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Tries the same time on this and the next six days; when BackupDays allows no weekday, as when it
// is empty, the time a week later comes back.
QDateTime nextAllowedDay(const TBackupSettings &settings, const QDateTime &time)
{
    for (int days = 0; days < 7; ++days) {
        const QDateTime candidate = time.addDays(days);
        if (settings.dayAllowed(candidate.date().dayOfWeek()))
            return candidate;
    }
    return time.addDays(7);
}

// Whole calendar periods from `from` to `to` (0 when `to` is not later).
qint64 wholeMonths(const QDateTime &from, const QDateTime &to)
{
    // Example: from the 15th at noon to the 10th two months later the calendar difference is 2,
    // but adding 2 months reaches the 15th, past the end, so 1.
    qint64 months = (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    if (from.addMonths(int(months)) > to)
        --months;
    return std::max<qint64>(months, 0);
}

// One keep rule: how far back it reaches and which period a backup falls in.
struct KeepRule {
    bool enabled;
    int count;
    // Whole periods from the backup's time to the reference; a backup is in reach while this is at
    // most count.
    std::function<qint64(const QDateTime &from, const QDateTime &to)> distance;
    std::function<QString(const QDateTime &time)> period;
};

} // namespace

QString TableFileMask()
{
    return QStringLiteral("*") + QLatin1String(kTableFileExtension);
}

bool TBackupSettings::dayAllowed(int weekday) const
{
    // BackupDays holds weekday numbers as Qt counts them (1 Monday to 7 Sunday) separated by "|":
    // "1|3|5" allows weekday 3 but not 4; an entry that is not a number reads as 0 and matches
    // nothing.
    const QStringList days = BackupDays.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &day : days)
        if (day.trimmed().toInt() == weekday)
            return true;
    return false;
}

TBackupSettings ReadBackupSettings(tZeb_IniFile *ini)
{
    TBackupSettings s;
    if (!ini)
        return s;
    for (const BoolKey &key : kBoolKeys)
        s.*key.member = ini->ReadBool(kSection, QLatin1String(key.key), s.*key.member);
    for (const IntKey &key : kIntKeys)
        s.*key.member = ini->ReadInteger(kSection, QLatin1String(key.key), s.*key.member);
    s.BackupTime = readTime(ini, QStringLiteral("BackupTime"), s.BackupTime);
    s.LastBackup = ini->ReadFloat(kSection, QStringLiteral("LastBackup"), s.LastBackup);
    s.BackupExclude = ini->ReadString(kSection, QStringLiteral("BackupExclude"), QString()).trimmed();
    s.BackupDays = ini->ReadString(kSection, QStringLiteral("BackupDays"), QString()).trimmed();
    s.AdditionalFiles = ini->ReadString(kSection, QStringLiteral("AdditionalFiles"), QString());
    return s;
}

void WriteBackupSettings(tZeb_IniFile *ini, const TBackupSettings &s)
{
    if (!ini)
        return;
    for (const BoolKey &key : kBoolKeys)
        ini->WriteBool(kSection, QLatin1String(key.key), s.*key.member);
    for (const IntKey &key : kIntKeys)
        ini->WriteInteger(kSection, QLatin1String(key.key), s.*key.member);
    ini->WriteString(kSection, QStringLiteral("BackupTime"), numberText(s.BackupTime));
    ini->WriteString(kSection, QStringLiteral("LastBackup"), numberText(s.LastBackup));
    ini->WriteString(kSection, QStringLiteral("BackupExclude"), s.BackupExclude);
    ini->WriteString(kSection, QStringLiteral("BackupDays"), s.BackupDays);
}

QString BackupSettingsText(const TBackupSettings &s)
{
    // Empty texts become one space, which ApplyBackupSettingsText trims back to empty.
    const auto blankWhenEmpty = [](const QString &text) { return text.isEmpty() ? QStringLiteral(" ") : text; };
    // The order of these 25 values is the format: ApplyBackupSettingsText reads them back in
    // exactly this order.
    const QStringList values = {boolText(s.OverwriteTable),
                                boolText(s.KeepIndexes),
                                boolText(s.Compress),
                                boolText(s.AutoBackupTimer),
                                boolText(s.AutoBackupExit),
                                QString::number(s.BackupInterval),
                                numberText(s.BackupTime),
                                numberText(s.LastBackup),
                                blankWhenEmpty(s.BackupExclude),
                                boolText(s.HourlyBackupsEnable),
                                boolText(s.DailyBackupsEnable),
                                boolText(s.WeeklyBackupsEnable),
                                boolText(s.MonthlyBackupsEnable),
                                boolText(s.YearlyBackupsEnable),
                                QString::number(s.HourlyBackupsCount),
                                QString::number(s.DailyBackupsCount),
                                QString::number(s.WeeklyBackupsCount),
                                QString::number(s.MonthlyBackupsCount),
                                QString::number(s.YearlyBackupsCount),
                                QString::number(s.BackupStation),
                                blankWhenEmpty(s.BackupDays),
                                QString::number(s.BackupTimerControl),
                                QString::number(s.PendingBackupDelay),
                                boolText(s.IntervalBackupsEnable),
                                QString::number(s.IntervalBackupsCount)};
    return values.join(QLatin1Char(','));
}

void ApplyBackupSettingsText(const QString &text, TBackupSettings &s)
{
    const QStringList values = text.split(QLatin1Char(','));
    int index = 0;
    // Reading past the end yields empty text, so a shorter text gives each missing field the
    // default passed for it: with 23 values IntervalBackupsEnable becomes false and
    // IntervalBackupsCount 0.
    const auto next = [&]() -> QString { return index < values.size() ? values.at(index++).trimmed() : QString(); };
    const auto flag = [&](bool def) {
        const QString value = next();
        return value.isEmpty() ? def : TextToBool(value, def);
    };
    const auto integer = [&](int def) { return TextToInt(next(), def); };
    const auto number = [&](double def) {
        bool ok = false;
        const double value = next().toDouble(&ok);
        return ok ? value : def;
    };
    // Every field carried in the text is overwritten, with these defaults for missing or
    // unreadable values; ShowAsUTCTime, SaveDatasettings and AdditionalFiles are not in the text
    // and keep their values.
    s.OverwriteTable = flag(true);
    s.KeepIndexes = flag(false);
    s.Compress = flag(true);
    s.AutoBackupTimer = flag(false);
    s.AutoBackupExit = flag(false);
    s.BackupInterval = integer(0);
    s.BackupTime = number(0);
    s.LastBackup = number(0);
    s.BackupExclude = next();
    s.HourlyBackupsEnable = flag(false);
    s.DailyBackupsEnable = flag(false);
    s.WeeklyBackupsEnable = flag(false);
    s.MonthlyBackupsEnable = flag(false);
    s.YearlyBackupsEnable = flag(false);
    s.HourlyBackupsCount = integer(0);
    s.DailyBackupsCount = integer(0);
    s.WeeklyBackupsCount = integer(0);
    s.MonthlyBackupsCount = integer(0);
    s.YearlyBackupsCount = integer(0);
    s.BackupStation = integer(1);
    s.BackupDays = next();
    s.BackupTimerControl = integer(0);
    s.PendingBackupDelay = integer(10);
    s.IntervalBackupsEnable = flag(false);
    s.IntervalBackupsCount = integer(0);
}

QString BackupName(const QDateTime &time)
{
    const QDate date = time.date();
    // Example: 01:02:03 is 3723 seconds into the day and ends the name in "_03723"; five digits
    // hold 86399, and the zero padding makes text order equal time order.
    return QStringLiteral("%1_%2_%3_%4")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.time().msecsSinceStartOfDay() / 1000, 5, 10, QLatin1Char('0'));
}

bool IsBackupName(const QString &name)
{
    return BackupNameTime(name).isValid();
}

QDateTime BackupNameTime(const QString &name)
{
    const QRegularExpressionMatch match = backupNamePattern().match(name);
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const int seconds = match.captured(4).toInt();
    // The pattern alone lets through month 02 day 30 or seconds up to 99999; those give an invalid
    // QDateTime, so IsBackupName rejects them.
    if (!date.isValid() || seconds >= 86400)
        return QDateTime();
    return QDateTime(date, QTime(0, 0).addSecs(seconds));
}

QDateTime NextBackupTime(const TBackupSettings &s, const QDateTime &lastBackup)
{
    if (s.BackupTimerControl == 1) {
        // BackupTime is a day fraction: 0.75 is 64800000 ms, 18:00; the modulo turns 1.0 into
        // midnight rather than an invalid time.
        const QTime backupTime = QTime(0, 0).addMSecs(qRound64(s.BackupTime * 86400000.0) % 86400000);
        QDateTime next(lastBackup.date(), backupTime);
        // A backup at the set time or later that day makes the next one due on
        // the next allowed day.
        if (!s.dayAllowed(lastBackup.date().dayOfWeek()) || backupTime <= lastBackup.time())
            next = nextAllowedDay(s, next.addDays(1));
        // Example: days "1|2|3", BackupTime 18:00, last backup Tuesday 19:00: the set time has
        // passed, so the search starts Wednesday 18:00, which is allowed and comes back. A last
        // backup on a day not allowed also moves on, even before the set time.
        return next;
    }
    // Any other BackupTimerControl value means interval mode: the last backup plus BackupInterval
    // minutes, moved to the first allowed day.
    QDateTime next = nextAllowedDay(s, lastBackup.addSecs(qint64(s.BackupInterval) * 60));
    // When that move skipped days, the backup falls due at midnight of the allowed day: interval
    // 60, days "2|4", last backup Tuesday 23:30 gives Wednesday 00:30, moved to Thursday 00:30,
    // 1500 minutes > 60, so Thursday 00:00.
    if (lastBackup.secsTo(next) / 60 > s.BackupInterval)
        next = QDateTime(next.date(), QTime(0, 0));
    return next;
}

qint64 BackupTimerInterval(const TBackupSettings &s, const QDateTime &now, const QDateTime &next)
{
    // An overdue backup is retried after PendingBackupDelay minutes; 10 gives 600000 ms.
    if (now >= next)
        return qint64(s.PendingBackupDelay) * 60000;
    // Otherwise the wait until the due time, at most one day, so a distant due time is checked
    // again daily.
    return std::min<qint64>(now.msecsTo(next), 86400000);
}

QStringList BackupsToDelete(const QStringList &names, const QDateTime &reference, const TBackupSettings &s)
{
    // Each rule reaches a number of whole periods back and keeps one backup
    // per full period (a date's hour, a date, an ISO week of its year, a
    // month of its year, a year), so that the count may pass one cycle
    // without two backups falling into the same slot.
    const KeepRule rules[] = {
        {s.HourlyBackupsEnable, s.HourlyBackupsCount,
         [](const QDateTime &a, const QDateTime &b) { return a.secsTo(b) / 3600; },
         [](const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH")); }},
        {s.DailyBackupsEnable, s.DailyBackupsCount,
         [](const QDateTime &a, const QDateTime &b) { return a.secsTo(b) / 86400; },
         [](const QDateTime &t) { return t.date().toString(Qt::ISODate); }},
        {s.WeeklyBackupsEnable, s.WeeklyBackupsCount,
         [](const QDateTime &a, const QDateTime &b) { return a.secsTo(b) / (7 * 86400); },
         [](const QDateTime &t) {
             int year = 0;
             // weekNumber gives the ISO week and its week-year, so the last days of December can
             // fall in week 1 of the following year and get that year's key.
             const int week = t.date().weekNumber(&year);
             return QStringLiteral("%1-W%2").arg(year).arg(week);
         }},
        {s.MonthlyBackupsEnable, s.MonthlyBackupsCount, wholeMonths,
         [](const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM")); }},
        {s.YearlyBackupsEnable, s.YearlyBackupsCount,
         [](const QDateTime &a, const QDateTime &b) { return wholeMonths(a, b) / 12; },
         [](const QDateTime &t) { return QString::number(t.date().year()); }},
    };
    QStringList backups;
    for (const QString &name : names)
        if (IsBackupName(name))
            backups << name;
    // Descending text order is newest first, as the names are zero-padded; each rule therefore
    // fills a period with the newest backup in it, and names that are not backup names are never
    // returned.
    std::sort(backups.begin(), backups.end(), std::greater<QString>());

    int intervalKept = 0;
    QList<QSet<QString>> keptPeriods(std::size(rules));
    QStringList doomed;
    for (const QString &name : backups) {
        // The newest IntervalBackupsCount backups are kept outright and claim no period of the
        // other rules.
        if (s.IntervalBackupsEnable && intervalKept < s.IntervalBackupsCount) {
            ++intervalKept;
            continue;
        }
        const QDateTime time = BackupNameTime(name);
        bool kept = false;
        // Every rule is tried, so one backup can fill slots in several rules; kept by any one, it
        // survives.
        for (size_t i = 0; i < std::size(rules); ++i) {
            const KeepRule &rule = rules[i];
            // Example, daily count 2, reference today 12:00: today 08:00 (distance 0) fills
            // today's date, today 02:00 finds it taken, yesterday 10:00 (1) fills yesterday, three
            // days ago 10:00 (3) is out of reach; with only this rule the second and fourth are
            // deleted.
            if (!rule.enabled || rule.distance(time, reference) > rule.count)
                continue;
            const QString period = rule.period(time);
            if (keptPeriods[i].contains(period))
                continue;
            keptPeriods[i].insert(period);
            kept = true;
        }
        if (!kept)
            doomed << name;
    }
    return doomed;
}
