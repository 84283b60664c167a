/*
 * Fills SearchLevels from a one-line simple filter. ParseSimpleFilter cuts the text at blanks into
 * phrases that end at AND, OR, END or SORT. ReadSimpleFilterPhrase takes field, level and value
 * from each phrase, and ApplyPhrase stores the value or makes it the sort. The levels are cleared
 * first, so the text replaces everything they held.
 */
#include "data/Zeb_SearchBufferFilter.h"

#include "core/Zeb_TextUtils.h"
#include "core/Zeb_ValueLists.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_SearchBufferLevels.h"

namespace {

const QString kPhraseDelims = QStringLiteral(" =<>!");

bool IsPhraseEnd(const QString &word)
{
    const QString upper = word.toUpper();
    return upper == QLatin1String("AND") || upper == QLatin1String("OR") || upper == QLatin1String("END") ||
           upper == QLatin1String("SORT");
}

int LevelOfOperators(const QString &phrase)
{
    // The final character is never examined. Scanning backwards, the first operator met wins:
    // "Name<Mei" meets "<" and gives SEARCH_TO.
    for (qsizetype i = phrase.size() - 2; i >= 0; --i) {
        switch (phrase.at(i).unicode()) {
        case '=':
            return SEARCH_EQUAL;
        case '>':
            return SEARCH_FROM;
        case '<':
            return SEARCH_TO;
        case '!':
            return SEARCH_NOT;
        default:
            break;
        }
    }
    return SEARCH_EQUAL;
}

void ApplyPhrase(const QString &phrase, SearchLevels &levels)
{
    const SimpleFilterPhrase read = ReadSimpleFilterPhrase(phrase);
    // An empty phrase, such as the one before a leading AND, names no field and is dropped.
    if (read.level == 0)
        return;
    if (read.field.compare(QLatin1String("SORT"), Qt::CaseInsensitive) == 0)
        levels.setSort(read.value);
    else
        levels.SetValue(read.level, read.field, read.value);
}

} // namespace

SimpleFilterPhrase ReadSimpleFilterPhrase(const QString &phrase)
{
    SimpleFilterPhrase result;
    QString text = phrase.trimmed();
    if (text.isEmpty())
        return result;
    const bool negated =
        ExtractWord(1, text, QStringLiteral("() ")).compare(QLatin1String("not"), Qt::CaseInsensitive) == 0;
    if (negated) {
        // The word "not" is no field: the criterion follows it.
        text = text.mid(WordPosition(1, text, QStringLiteral("() ")) - 1 + 3);
    }
    text = RemoveChars(text, QStringLiteral("()"));
    result.field = ExtractWord(1, text, kPhraseDelims);
    if (result.field.isEmpty())
        return result;
    result.level = negated ? SEARCH_NOT : LevelOfOperators(text);
    result.value = RemoveChars(ExtractWord(2, text, kPhraseDelims), QStringLiteral("*"));
    result.value = ExpandValue(result.value);
    return result;
}

bool ParseSimpleFilter(const QString &text, SearchLevels &levels)
{
    if (IsStatement(text))
        return false;
    QString source = text;
    // With "~" read as ";", a value can carry alternatives that TextCondition splits at ";".
    source.replace(QLatin1Char('~'), QLatin1Char(';'));
    // The appended END closes the last phrase, which otherwise would never reach ApplyPhrase.
    source += QStringLiteral(" END ");
    levels.clearAll();
    QString phrase;
    for (const QString &word : WordList(source, QStringLiteral(" "))) {
        if (!IsPhraseEnd(word)) {
            phrase += QLatin1Char(' ') + word;
            continue;
        }
        ApplyPhrase(phrase, levels);
        // After SORT the next phrase starts as "SORT=", so "SORT Name" reads as field SORT with
        // value Name. The keyword words themselves never join a phrase.
        phrase = word.compare(QLatin1String("SORT"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SORT=") : QString();
    }
    return true;
}
