/*
 * Parses function and procedure signatures into entries and keeps them in a registry looked up
 * ignoring case, sending every call to one handler. add parses first and replaces an entry of the
 * same name. call fills missing trailing arguments from the parsed defaults and counts nesting in
 * depth while the handler runs, so running() can report it.
 */
#include "reports/ReportFunctions.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {
// Turns the text after "=" into a value. A quoted 'abc' becomes abc, and true or false become
// bools. A number becomes a qlonglong when the declared type is Integer, dropping any fraction
// ("Integer=2.7" gives 2), and a double otherwise; anything else stays as trimmed text.
QVariant defaultValue(const QString &text, const QString &type)
{
    QString value = text.trimmed();
    // The size check keeps a lone quote character, which both starts and ends with a quote, as
    // plain text.
    if (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')) && value.size() >= 2)
        return value.mid(1, value.size() - 2);
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0 ? QVariant(qlonglong(number))
                                                                                : QVariant(number);
    return value;
}
} // namespace

bool parseFunctionSignature(const QString &signature, ReportFunctions::Entry *entry)
{
    // Capture 1 is the keyword, 2 the name, 4 the text inside the parentheses, and 6 a result type
    // that is not used here. Dots also match line breaks, so a parameter list spread over lines
    // still parses.
    static const QRegularExpression head(
        QStringLiteral(
            "^\\s*(function|procedure)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(\\((.*)\\))?\\s*(:\\s*(\\w+))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = head.match(signature);
    if (!match.hasMatch())
        return false;
    entry->isFunction = match.captured(1).compare(QLatin1String("function"), Qt::CaseInsensitive) == 0;
    entry->name = match.captured(2);
    entry->parameters.clear();
    entry->defaults.clear();
    // Each group has the form "names:type=default". For example, "B,C:Integer=1" yields parameters
    // B and C, both defaulting to 1 as a qlonglong; a group without "=" gives its names an invalid
    // default.
    const QStringList groups = match.captured(4).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &group : groups) {
        const int colon = group.indexOf(QLatin1Char(':'));
        const QString names = colon >= 0 ? group.left(colon) : group;
        QString type = colon >= 0 ? group.mid(colon + 1) : QString();
        QVariant fallback;
        const int equals = type.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            fallback = defaultValue(type.mid(equals + 1), type.left(equals).trimmed());
            type = type.left(equals);
        }
        for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QString clean = name.trimmed();
            // Only a lower-case const or var keyword at the start of a name is removed, because
            // this pattern has no case-insensitive option.
            clean.remove(QRegularExpression(QStringLiteral("^(const|var)\\s+")));
            entry->parameters << clean;
            entry->defaults << fallback;
        }
    }
    return !entry->name.isEmpty();
}

bool ReportFunctions::add(const QString &signature, const QString &category, const QString &help)
{
    Entry entry;
    if (!parseFunctionSignature(signature, &entry))
        return false;
    entry.signature = signature;
    entry.category = category;
    entry.help = help;
    // A second add with the same name, ignoring case, overwrites the earlier entry in place and
    // keeps its position in the list.
    for (Entry &existing : list) {
        if (existing.name.compare(entry.name, Qt::CaseInsensitive) == 0) {
            existing = entry;
            return true;
        }
    }
    list.append(entry);
    return true;
}

const ReportFunctions::Entry *ReportFunctions::find(const QString &name) const
{
    for (const Entry &entry : list) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

QVariant ReportFunctions::call(const QString &name, QVariantList args, bool *found) const
{
    const Entry *entry = find(name);
    *found = entry != nullptr;
    // Without a handler the call returns an invalid value, while *found still reports that the
    // function is registered.
    if (!entry || !handler)
        return QVariant();
    // Only missing trailing arguments are filled. With parameters A, B, C and one argument given,
    // the defaults of B and C are appended; arguments beyond the parameter list pass unchanged.
    for (qsizetype i = args.size(); i < entry->parameters.size(); ++i)
        args << entry->defaults.value(i);
    // depth is mutable so that this const call can count; a handler that calls back in raises it
    // above 1.
    ++depth;
    const auto done = qScopeGuard([this] { --depth; }); // also when the handler throws
    // The handler gets the registered name in upper case, whatever spelling the caller used.
    return handler(entry->name.toUpper(), args);
}
