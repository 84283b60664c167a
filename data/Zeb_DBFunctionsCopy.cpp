/*
 * Copies field values between the current records of two data sets: CopyFields pairs the i-th
 * source and target entries, splits each target entry into field names with optional literals, and
 * hands each found field to CopyInto. CopyInto writes in one of several ways: a clear for NULL,
 * the literal, joined or appended texts, a memo's first line, or a plain value copy. Failures are
 * shown and the copy goes on.
 */
#include "data/Zeb_DBFunctionsCopy.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbDataSet.h"

namespace {

const QString kFieldJoiners = QStringLiteral("|+");

struct CopyPair {
    DbDataSet *source;
    DbDataSet *target;
    QString sourceItem;
    bool showMissing;
    bool append;
    bool onlyEmpty;
};

void ShowMissingField(DbDataSet *dataSet, const QString &name)
{
    const QString text = MessageText(11011, GetTableName(dataSet, 0) + QLatin1Char(';') + name);
    ShowError(0, QString(text).replace(QLatin1Char(';'), QLatin1Char('\n')));
}

void ShowCopyError(const CopyPair &pair, const QString &targetField, const QString &message)
{
    // Semicolons in the database message become commas because ";" separates the parameters of
    // message 2005.
    ShowError(2005, QString(message).replace(QLatin1Char(';'), QLatin1Char(',')) + QLatin1Char(';') +
                        GetTableName(pair.source, 0) + QLatin1Char(';') + pair.sourceItem + QLatin1Char(';') +
                        GetTableName(pair.target, 0) + QLatin1Char(';') + targetField);
}

// The text of the source item: one field, or several joined by blanks.
QString SourceText(const CopyPair &pair)
{
    QStringList texts;
    for (const QString &name : WordList(pair.sourceItem, kFieldJoiners)) {
        DbField *field = pair.source->findField(name.trimmed());
        if (!field && pair.showMissing)
            ShowMissingField(pair.source, name.trimmed());
        if (field)
            texts << FieldText(field);
    }
    // A missing field adds nothing, so "Vorname|Name" without a Vorname field gives just the Name
    // text; the trim removes blanks left at the ends.
    return texts.join(QLatin1Char(' ')).trimmed();
}

bool WriteText(const CopyPair &pair, DbField *target, const QString &text)
{
    if (SetFieldFromText(target, text))
        return true;
    ShowCopyError(pair, target->name(), pair.target->lastError().text());
    return false;
}

// One target field of a pair.
void CopyInto(const CopyPair &pair, DbField *target, const QString *literal)
{
    // NULL is tested before the literal, so a target "Feld=x" paired with the source NULL is still
    // cleared.
    if (pair.sourceItem.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        if (!target->clear())
            ShowCopyError(pair, target->name(), pair.target->lastError().text());
        return;
    }
    if (literal) {
        WriteText(pair, target, *literal);
        return;
    }
    // onlyEmpty protects filled targets only from source values, not from NULL or a literal, which
    // are handled above.
    if (pair.onlyEmpty && !FieldText(target).isEmpty())
        return;
    const bool severalSources =
        pair.sourceItem.contains(QLatin1Char('|')) || pair.sourceItem.contains(QLatin1Char('+'));
    if (severalSources || pair.append) {
        const QString text = SourceText(pair);
        // E.g. "alt" plus "neu" gives "alt\nneu"; an empty target still gets the leading line
        // break.
        WriteText(pair, target, pair.append ? FieldText(target) + QLatin1Char('\n') + text : text);
        return;
    }
    DbField *source = pair.source->findField(pair.sourceItem);
    if (!source) {
        if (pair.showMissing)
            ShowMissingField(pair.source, pair.sourceItem);
        return;
    }
    if (source->type() == DbFieldType::Memo && target->type() == DbFieldType::String) {
        // E.g. the memo "Zeile1\r\nZeile2" written into a string field gives "Zeile1": the first
        // line is kept and the carriage return removed.
        WriteText(pair, target, FieldText(source).section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')));
        return;
    }
    if (!target->setValue(source->value()))
        ShowCopyError(pair, target->name(), pair.target->lastError().text());
}

} // namespace

bool CopyFields(DbDataSet *source, DbDataSet *target, const QString &sourceFields, bool showMissing, bool append,
                bool onlyEmpty, const QString &targetFields)
{
    if (!source || !target)
        return false;
    // Empty parts are kept, so positions stay aligned; an empty entry on either side skips only
    // that pair.
    const QStringList sources = sourceFields.split(QLatin1Char(','));
    const QStringList targets = targetFields.split(QLatin1Char(','));
    bool processed = false;
    for (qsizetype i = 0; i < std::min(sources.size(), targets.size()); ++i) {
        const CopyPair pair{source,      target, ExpandFieldPlaceholders(source, sources[i].trimmed()),
                            showMissing, append, onlyEmpty};
        const QString targetItem = ExpandFieldPlaceholders(source, targets[i].trimmed());
        if (pair.sourceItem.isEmpty() || targetItem.isEmpty())
            continue;
        for (const QString &item : WordList(targetItem, kFieldJoiners)) {
            const qsizetype equals = item.indexOf(QLatin1Char('='));
            const QString name = (equals < 0 ? item : item.left(equals)).trimmed();
            const QString literal = equals < 0 ? QString() : item.mid(equals + 1);
            DbField *field = target->findField(name);
            if (!field) {
                if (showMissing)
                    ShowMissingField(target, name);
                continue;
            }
            CopyInto(pair, field, equals < 0 ? nullptr : &literal);
            // A pair counts as processed once a target field is found, even when the write then
            // fails.
            processed = true;
        }
    }
    return processed;
}
