/*
 * Links search-entry widgets to the data controls of a mask by field key, moves values between
 * those widgets and the per-level criteria in levels_, and builds a SELECT from the criteria. Bind
 * must run first, because it fills entries_ and sets dataSet_. After that, ReadEntries stores what
 * the widgets show into a level, and ShowLevel writes a level back with that level's pad
 * character. BuildStatement fails while no data set is bound. Widgets are held through QPointer,
 * so entries whose widget has been deleted are skipped.
 */
#include "ui/Zeb_SearchBuffer.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBSQLTemplates.h"
#include "data/Zeb_SearchBufferFilter.h"
#include "data/Zeb_SearchBufferStatement.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "ui/Zeb_DBFunctionsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Only trailing spaces are cut; tabs and leading blanks stay, so "ab  " becomes "ab" and "  ab" is
// unchanged.
QString WithoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// The value is read by widget type. A checkbox gives "true", "false" or an empty string for
// partially checked (no criterion). Combo boxes and line edits lose trailing spaces, multi-line
// editors are taken as they are, and any other widget gives an empty string.
QString EntryText(QWidget *entry)
{
    if (auto *box = qobject_cast<QCheckBox *>(entry)) {
        switch (box->checkState()) {
        case Qt::Checked:
            return QStringLiteral("true");
        case Qt::Unchecked:
            return QStringLiteral("false");
        default:
            return QString();
        }
    }
    if (auto *combo = qobject_cast<QComboBox *>(entry))
        return WithoutTrailingBlanks(combo->currentText());
    if (auto *edit = qobject_cast<QLineEdit *>(entry))
        return WithoutTrailingBlanks(edit->text());
    if (auto *memo = qobject_cast<QPlainTextEdit *>(entry))
        return memo->toPlainText();
    if (auto *memo = qobject_cast<QTextEdit *>(entry))
        return memo->toPlainText();
    return QString();
}

// The trimmed value is looked up in two comma lists of accepted spellings; anything found in
// neither list, including an empty value, becomes partially checked, meaning no criterion.
Qt::CheckState StateOf(const QString &value)
{
    const QString comma = QStringLiteral(",");
    if (IsIncluded(value.trimmed(), QStringLiteral("true,1,wahr"), comma, true))
        return Qt::Checked;
    if (IsIncluded(value.trimmed(), QStringLiteral("false,0,falsch"), comma, true))
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

// Only a line edit also records the pad character, as the dynamic property "padChar"; widgets of
// other types are left untouched.
void ShowText(QWidget *entry, const QString &value, QChar pad)
{
    if (auto *box = qobject_cast<QCheckBox *>(entry)) {
        box->setCheckState(StateOf(value));
    } else if (auto *combo = qobject_cast<QComboBox *>(entry)) {
        combo->setCurrentText(value);
    } else if (auto *edit = qobject_cast<QLineEdit *>(entry)) {
        edit->setText(value);
        edit->setProperty("padChar", QString(pad));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(entry)) {
        memo->setPlainText(value);
    } else if (auto *memo = qobject_cast<QTextEdit *>(entry)) {
        memo->setPlainText(value);
    }
}

} // namespace

// Levels 1 to kSearchLevelCount pick the characters of pads in order, so level 1 gives '*' and
// level 3 gives '<'; level 0, negative levels and larger levels give a space.
QChar TZebSearchBuffer::PadCharacter(int level)
{
    static const QString pads = QStringLiteral("*><!");
    return level >= 1 && level <= kSearchLevelCount ? pads.at(level - 1) : QLatin1Char(' ');
}

// An entry's name is reduced to a lowercased field key and compared with the key of each control's
// field. The first matching control wins because of the break, entries without a match are
// dropped, and the data set comes from the first control that matched.
void TZebSearchBuffer::Bind(const QList<QWidget *> &entries, const QList<QWidget *> &maskControls)
{
    entries_.clear();
    dataSet_ = nullptr;
    QStringList fields;
    for (QWidget *entry : entries) {
        const QString key = SearchEntryField(entry->objectName()).toLower();
        for (QWidget *control : maskControls) {
            const QString field = GetControlFieldName(control);
            if (field.isEmpty() || SearchFieldKey(field) != key)
                continue;
            if (!dataSet_)
                dataSet_ = GetControlDataSet(control);
            // Tristate is needed so that partially checked can stand for "no criterion".
            if (auto *box = qobject_cast<QCheckBox *>(entry))
                box->setTristate(true);
            entries_.append({entry, field});
            // Several entries may show the same field, but levels_ gets each field once, compared
            // case-insensitively.
            if (!fields.contains(field, Qt::CaseInsensitive))
                fields << field;
            break;
        }
    }
    levels_.setFields(fields);
}

// When entries share a field, only the first live one is read, so a later entry cannot overwrite
// its value.
void TZebSearchBuffer::ReadEntries(int level)
{
    QStringList done;
    for (const Entry &entry : std::as_const(entries_)) {
        if (!entry.widget || done.contains(entry.field, Qt::CaseInsensitive))
            continue;
        done << entry.field;
        levels_.storeValue(level, entry.field, EntryText(entry.widget));
    }
}

// Unlike ReadEntries, every entry of a field is written, so entries that share a field show the
// same value.
void TZebSearchBuffer::ShowLevel(int level)
{
    for (const Entry &entry : std::as_const(entries_)) {
        if (entry.widget)
            ShowText(entry.widget, levels_.value(level, entry.field), PadCharacter(level));
    }
}

bool TZebSearchBuffer::ParseSimpleFilter(const QString &text)
{
    // The global qualifier calls the free function; without it the call would recurse into this
    // member.
    return ::ParseSimpleFilter(text, levels_);
}

bool TZebSearchBuffer::BuildStatement(bool withSelect, bool fullText, QString *sql, bool orMode)
{
    // Both outputs are cleared first, so a failed call leaves sql empty and lastError_ holds only
    // this call's reason.
    sql->clear();
    lastError_.clear();
    if (!dataSet_) {
        lastError_ = QStringLiteral("Die Suchmaske ist mit keiner Tabelle verbunden.");
        return false;
    }
    SearchStatementOptions options;
    options.withSelect = withSelect;
    options.fullText = fullText;
    options.orMode = orMode;
    const SearchStatement built = BuildSearchStatement(levels_, dataSet_->fieldDefs(), SelectAll(dataSet_), options);
    // The sort is cleared whether or not the build succeeded, so a sort set before the call serves
    // this one statement only.
    levels_.setSort(QString());
    if (!built.ok()) {
        lastError_ = built.error;
        Log(0, QStringLiteral("Suche abgewiesen: ") + built.error, LOG_WARNING);
        return false;
    }
    *sql = built.sql;
    return true;
}
