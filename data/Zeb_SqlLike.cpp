/*
 * Builds LIKE patterns that use backslash as the escape character; LikePrefix is LikeLiteral plus
 * one trailing %.
 */
#include "data/Zeb_SqlLike.h"

QString LikeLiteral(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

QString LikePrefix(const QString &text)
{
    return LikeLiteral(text) + QLatin1Char('%');
}

QString LikeSearchText(const QString &text)
{
    QString pattern = text;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // An underscore typed by the user is left as it is, so it also matches any one character.
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern;
}
