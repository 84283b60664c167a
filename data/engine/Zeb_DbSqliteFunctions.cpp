/*
 * Registers Unicode-aware upper, lower and like functions on an open SQLite connection, plus a
 * case-folding collation. It also turns off double-quoted string literals. The raw sqlite3 handle
 * is obtained from the Qt driver. Each function converts its UTF-8 arguments to QString, works
 * with Qt's case mapping, and returns a copied UTF-8 result. SqlLikeMatches is the pattern matcher
 * behind like and can also be called directly.
 */
#include "data/engine/Zeb_DbSqliteFunctions.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

QString TextArgument(sqlite3_value *value)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
}

void ResultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void CaseFunction(sqlite3_context *context, int, sqlite3_value **argv, bool upper)
{
    // NULL, numbers and blobs come back unchanged, so upper(12) stays the integer 12.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QString text = TextArgument(argv[0]);
    ResultText(context, upper ? text.toUpper() : text.toLower());
}

void UpperFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    CaseFunction(context, argc, argv, true);
}

void LowerFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    CaseFunction(context, argc, argv, false);
}

// like(pattern, text [, escape]) as SQLite calls it for "text LIKE pattern".
void LikeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // A NULL in any argument, the escape included, makes the whole result NULL.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    // Without an ESCAPE clause, backslash escapes. An empty ESCAPE string gives a null QChar,
    // which means no escape character at all.
    QChar escape = QLatin1Char('\\');
    if (argc == 3) {
        const QString e = TextArgument(argv[2]);
        if (e.size() > 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.isEmpty() ? QChar() : e.front();
    }
    // SQLite passes the pattern first and the text second.
    sqlite3_result_int(context, SqlLikeMatches(TextArgument(argv[0]), TextArgument(argv[1]), escape) ? 1 : 0);
}

int NoCaseCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // Both sides are lower-cased and their UTF-8 bytes compared, so "ABC" and "abc" compare equal.
    const QByteArray foldedA = QString::fromUtf8(static_cast<const char *>(a), lengthA).toLower().toUtf8();
    const QByteArray foldedB = QString::fromUtf8(static_cast<const char *>(b), lengthB).toLower().toUtf8();
    return foldedA.compare(foldedB);
}

sqlite3 *HandleOf(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // Gives null when the connection's driver is not SQLite.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

} // namespace

bool SqlLikeMatches(const QString &patternText, const QString &textText, QChar escape)
{
    // UCS-4 makes a character outside the basic plane a single unit, so '_' matches it once.
    const QList<uint> pattern = patternText.toUcs4();
    const QList<uint> text = textText.toUcs4();
    // With no escape character, a value that is no code point is used, so no pattern character
    // equals it.
    const uint esc = escape.isNull() ? 0xFFFFFFFFu : escape.unicode();
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    // Backtracking matcher. starP is the pattern position after the last '%', and starT is the
    // text position that '%' began covering. For pattern "a%c" and text "abc": 'a' matches, then
    // '%' sets starP=2 and starT=1. 'c' fails against 'b', so p=2 and t=2, and 'c' then matches. p
    // ends at 3, the pattern's size, so the result is true.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            bool literal = false;
            uint expected = pattern[p];
            qsizetype width = 1;
            // An escape in the last pattern position has nothing to escape and is compared as
            // itself.
            if (expected == esc && p + 1 < pattern.size()) {
                expected = pattern[p + 1];
                literal = true;
                width = 2;
            }
            // An escaped '_' or '%' must match literally. The comparison is exact, so this LIKE is
            // case-sensitive.
            if ((!literal && expected == '_') || expected == text[t]) {
                p += width;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // Trailing '%' signs match the empty rest of the text.
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

QString RegisterSqliteFunctions(QSqlDatabase &db)
{
    sqlite3 *handle = HandleOf(db);
    if (!handle)
        return QStringLiteral("no SQLite handle");
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Each step runs only after the previous one succeeds, so the first failing code is the one
    // reported.
    int rc = sqlite3_create_function_v2(handle, "upper", 1, flags, nullptr, UpperFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, LowerFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(handle, "kalvo_nocase", SQLITE_UTF8, nullptr, NoCaseCollation, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (rc != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errstr(rc));
    // An empty text means every registration succeeded.
    return QString();
}
