#include "data/engine/Zeb_DbSqlText.h"

namespace {

bool IsForbiddenControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7f;
}

} // namespace

QString FoldIdentifier(const QString &name)
{
    return name.toLower();
}

bool IdentifierIsValid(const QString &name)
{
    if (name.isEmpty() || name.toUtf8().size() > 63)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString QuoteSqlIdentifier(const QString &name)
{
    if (!IdentifierIsValid(name))
        return QString();
    return QLatin1Char('"') + FoldIdentifier(name) + QLatin1Char('"');
}

std::optional<QString> QuoteSqlString(const QString &value)
{
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted.append(QLatin1Char('\''));
    for (const QChar c : value) {
        if (IsForbiddenControl(c))
            return std::nullopt;
        if (c == QLatin1Char('\''))
            quoted.append(QLatin1Char('\''));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('\''));
    return quoted;
}
