/*
 * Runs statement text on a DbQuery. statementLines takes the text from a file or from the given
 * text. RunQueryQuietly then puts in the table name, writes the optional log file and hands the
 * lines to runStatements. That function only prepares, or opens or executes a single statement, or
 * executes each statement of a script; opening and executing hold the recursive QueryOpenLock. On
 * failure the query is closed and unprepared, and the text with two header lines goes to the
 * station's failure file; RunQuery shows the error that the quiet variant leaves behind.
 */
#include "data/Zeb_DBSQLRun.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// Only the end of the line is cut, so leading indentation stays.
QString cutTrailing(QString line)
{
    while (!line.isEmpty() && (line.back().isSpace() || line.back().category() == QChar::Other_Control))
        line.chop(1);
    return line;
}

// A file wins when a name is given and a file exists under the normalized path. It is read through
// FindFileNoCase, and its lines are kept as read, without cutTrailing. If reading fails, the given
// text is used instead. CRLF, LF and CR all end a line.
QStringList statementLines(const QString &sqlText, const QString &fileName)
{
    QString text;
    if (!fileName.isEmpty() && QFileInfo(NormalizePath(fileName)).isFile() &&
        ReadTextFile(FindFileNoCase(NormalizePath(fileName)), &text))
        return text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    QStringList lines;
    // An empty text gives no lines at all rather than the single empty line that split would
    // produce.
    if (sqlText.isEmpty())
        return lines;
    for (const QString &line : sqlText.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r"))))
        lines << cutTrailing(line);
    return lines;
}

void writeText(const QString &path, const QStringList &lines)
{
    // The folder is created first so that a log name with a new folder can still be written; a
    // failed write is only logged as a warning and never stops the run.
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    if (!WriteTextFileAtomic(path, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), &error))
        Log(0, QStringLiteral("RunQuery(): cannot write ") + path + QStringLiteral(": ") + error, LOG_WARNING);
}

// Without open, the text is only prepared, even a script. A single statement is prepared, then
// opened when it is a SELECT, else executed. A single statement here also covers a text the
// tokenizer rejects, which comes back whole. A script runs each statement with execSql under one
// lock and stops at the first failure. Afterwards the whole lines are set again, so the query ends
// up holding the script and not its last statement.
bool runStatements(DbQuery *query, const QStringList &lines, bool open)
{
    if (!open)
        return query->prepare();
    const QStringList statements = SplitSqlScript(lines.join(QLatin1Char('\n')));
    if (statements.size() <= 1) {
        if (!query->prepare())
            return false;
        QMutexLocker locker(&QueryOpenLock());
        return query->isSelect() ? query->open() : query->execSql();
    }
    QMutexLocker locker(&QueryOpenLock());
    for (const QString &statement : statements) {
        query->setSql(statement);
        if (!query->execSql())
            return false;
    }
    query->setSqlLines(lines);
    return true;
}

} // namespace

// A function-local static, built on first use and shared by the whole process; it is recursive, so
// a thread already holding it can take it again.
QRecursiveMutex &QueryOpenLock()
{
    static QRecursiveMutex lock;
    return lock;
}

QString StatementLogFolder()
{
    QString folder = QFileInfo(DefaultLogFileName()).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString StatementLogPath(const QString &logName)
{
    // A log name with a folder part keeps that folder, and a bare name goes to the log folder.
    // Only the complete base name is kept: "SQL/UPDATE.SQL" on station 3 -> "SQL/UPDATE_3.SQL".
    const QFileInfo info(NormalizePath(logName));
    const QString folder =
        NormalizePath(logName).contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : StatementLogFolder();
    return folder + info.completeBaseName() + QStringLiteral("_%1.SQL").arg(Identity().stationNumber);
}

QString StatementFailurePath()
{
    return StatementLogFolder() + QStringLiteral("SQLFailure_%1.SQL").arg(Identity().stationNumber);
}

// Tokenizing first keeps a ";" inside literals, quoted names or comments from splitting; a text
// the tokenizer rejects comes back whole and trimmed as one statement. flush drops pieces that are
// empty or hold only blanks and comments: "a; ;-- x" -> ["a"].
QStringList SplitSqlScript(const QString &script)
{
    QString error;
    const QList<SqlToken> tokens = TokenizeSql(script, &error);
    if (!error.isEmpty())
        return {script.trimmed()};
    QStringList statements;
    QList<SqlToken> current;
    const auto flush = [&] {
        const QString text = JoinTokens(current).trimmed();
        bool onlyComments = true;
        for (const SqlToken &token : std::as_const(current))
            if (token.kind != SqlTokenKind::Space && token.kind != SqlTokenKind::Comment)
                onlyComments = false;
        if (!text.isEmpty() && !onlyComments)
            statements << text;
        current.clear();
    };
    for (const SqlToken &token : tokens) {
        if (token.isSymbol(";"))
            flush();
        else
            current << token;
    }
    // The text after the last ";", or the whole text when it has none, is a statement too.
    flush();
    return statements;
}

int RunQuery(DbQuery *query, const QString &sqlText, const QString &fileName, const QString &tableName, bool open,
             const QString &logName)
{
    EDatabaseError error;
    const int result = RunQueryQuietly(query, sqlText, fileName, tableName, open, logName, &error);
    if (result < 0)
        ShowError(0, error.text());
    return result;
}

int RunQueryQuietly(DbQuery *query, const QString &sqlText, const QString &fileName, const QString &tableName,
                    bool open, const QString &logName, EDatabaseError *error)
{
    // A null query answers -1 without touching *error.
    if (!query)
        return -1;
    // The old statement and its result are cleared before the new text is set.
    query->close();
    query->unprepare();
    QStringList lines = statementLines(sqlText, fileName);
    // Each line is trimmed after the replacement, but only when a table name is given; otherwise
    // the lines stay as statementLines made them.
    if (!tableName.isEmpty()) {
        for (QString &line : lines)
            line = line.replace(QStringLiteral("$TABLENAME"), tableName, Qt::CaseInsensitive).trimmed();
    }
    query->setSqlLines(lines);
    if (!logName.isEmpty())
        writeText(StatementLogPath(logName), lines);

    // An opened query answers its record count; an executed or only prepared statement answers 0.
    if (runStatements(query, lines, open))
        return query->isOpen() ? int(query->recordCount()) : 0;

    *error = query->lastError();
    query->close();
    query->unprepare();
    // prepend puts the date line above the query-name line, so the failure text starts with the
    // date, then the log name, then the statement lines.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList failure = lines;
    failure.prepend(QStringLiteral("-- Query: ") + logName);
    failure.prepend(QStringLiteral("-- Date : ") + now.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('/') +
                    now.toString(QStringLiteral("hh:mm:ss")));
    // The query keeps the failure text, header lines included.
    query->setSqlLines(failure);
    writeText(StatementFailurePath(), failure);
    return -1;
}
