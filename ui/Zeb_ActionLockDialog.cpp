/*
 * Edits the per-table action locks in section SECURITY of a settings file. For each of the three
 * actions in lockKeys it shows a list of stations or users, a box that locks the action for
 * everyone, and one password field. The constructor reads each stored list through Unscramble and
 * builds lists_ and all_ in lockKeys order, so one index found by indexOfAction addresses both. On
 * OK, ApplyValues cleans and scrambles each list back, writes the password hash only when one was
 * typed, and saves the file. The dialog closes only when that save succeeds. EditActionLocks
 * allows the dialog only with administrator rights or the administrator password.
 */
#include "ui/Zeb_ActionLockDialog.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Startup.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_TableSettings.h"
#include "ui/Zeb_PasswordReveal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSecurity = QStringLiteral("SECURITY");
const QString kActionPassword = QStringLiteral("ActionPW");

// One lockable action: its access constant, and the key of its SECURITY entry, which also names
// the line edit and selects the scramble key through SecretKeyFor. The last field is the group box
// caption.
struct LockKey {
    int action;
    QString key;
    QString caption;
};

// Built once on first call. Its order fixes the order of the group boxes and of lists_ and all_,
// which ApplyValues walks by the same index.
const QList<LockKey> &lockKeys()
{
    static const QList<LockKey> keys = {
        {ACCESS_ADD, QStringLiteral("AddStations"), QStringLiteral("Anlegen gesperrt für")},
        {ACCESS_EDIT, QStringLiteral("EditStations"), QStringLiteral("Ändern gesperrt für")},
        {ACCESS_DELETE, QStringLiteral("DeleteStations"), QStringLiteral("Löschen gesperrt für")},
    };
    return keys;
}

// Position of `action` in lockKeys, or -1 for any other action. QList::value turns -1 into a null
// pointer in StationList and LockedForAll.
int indexOfAction(int action)
{
    for (int i = 0; i < lockKeys().size(); ++i)
        if (lockKeys().at(i).action == action)
            return i;
    return -1;
}

// "," between the words: a ";" in a settings value starts a comment.
QString cleanList(const QString &typed)
{
    QStringList words;
    // Turns every ';' into ',', splits, trims each word and drops empty ones. For example " a;
    // b,,c " becomes "a,b,c". Input of only blanks or separators gives an empty string, which
    // ApplyValues treats as deleting the key.
    for (const QString &word : QString(typed).replace(QLatin1Char(';'), QLatin1Char(',')).split(QLatin1Char(',')))
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    return words.join(QLatin1Char(','));
}

} // namespace

// `file` may be null: the widgets then start empty, and ApplyValues returns false without writing
// anything.
TZeb_ActionLockDialog::TZeb_ActionLockDialog(QWidget *parent, const QString &tableCaption, tZeb_MemIniFile *file)
    : QDialog(parent), file_(file)
{
    setObjectName(QStringLiteral("ActionLockDialog"));
    setWindowTitle(QStringLiteral("Sicherheitseinstellungen für: ") + tableCaption);
    auto *layout = new QVBoxLayout(this);
    for (const LockKey &lock : lockKeys()) {
        auto *group = new QGroupBox(lock.caption, this);
        auto *list = new QLineEdit(group);
        list->setObjectName(lock.key);
        list->setPlaceholderText(QStringLiteral("Stationen oder Benutzer, durch Kommas getrennt"));
        auto *all = new QCheckBox(QStringLiteral("für alle sperren"), group);
        auto *form = new QFormLayout(group);
        form->addRow(QStringLiteral("Station/Benutzer"), list);
        form->addRow(all);
        // Checking the box disables the list. toggled fires only on a change, so the
        // setChecked(true) below also disables the list, while setChecked(false) leaves it enabled
        // as created.
        connect(all, &QCheckBox::toggled, list, [list](bool on) { list->setEnabled(!on); });
        const QString stored =
            file_ ? Unscramble(file_->ReadString(kSecurity, lock.key, QString()), SecretKeyFor(lock.key)) : QString();
        // A stored "0" (spaces ignored) means locked for everyone: the box is checked and the list
        // stays empty instead of showing the 0.
        const bool everyone = stored.trimmed() == QLatin1String("0");
        all->setChecked(everyone);
        list->setText(everyone ? QString() : stored);
        lists_ << list;
        all_ << all;
        layout->addWidget(group);
    }
    password_ = new QLineEdit(this);
    password_->setObjectName(kActionPassword);
    password_->setEchoMode(QLineEdit::Password);
    // Only the presence of a stored hash is tested; the hash is never shown. The placeholder tells
    // whether an empty field keeps an existing password.
    const bool passwordSet = file_ && !file_->ReadString(kSecurity, kActionPassword, QString()).isEmpty();
    password_->setPlaceholderText(passwordSet ? QStringLiteral("gesetzt – leer lassen, um es zu behalten")
                                              : QStringLiteral("nicht gesetzt"));
    TPasswordReveal::Watch(password_);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Aktions-Passwort"), password_);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    // Accepts only when ApplyValues saved the file; otherwise the dialog stays open with the
    // entered values.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ApplyValues())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Null for an action not listed in lockKeys.
QLineEdit *TZeb_ActionLockDialog::StationList(int action) const
{
    return lists_.value(indexOfAction(action));
}

QCheckBox *TZeb_ActionLockDialog::LockedForAll(int action) const
{
    return all_.value(indexOfAction(action));
}

// Without a file nothing is written and false is returned. Otherwise each action is written in
// lockKeys order: "0" when locked for all, else the cleaned list. An empty result deletes the key
// instead of storing an empty scrambled value.
bool TZeb_ActionLockDialog::ApplyValues()
{
    if (!file_)
        return false;
    for (int i = 0; i < lockKeys().size(); ++i) {
        const QString &key = lockKeys().at(i).key;
        const QString list = all_.at(i)->isChecked() ? QStringLiteral("0") : cleanList(lists_.at(i)->text());
        if (list.isEmpty())
            file_->DeleteKey(kSecurity, key);
        else
            file_->WriteString(kSecurity, key, Scramble(list, SecretKeyFor(key)));
    }
    // An empty password field leaves the stored hash as it is.
    if (!password_->text().isEmpty())
        WritePasswordHash(file_, kSecurity, kActionPassword, password_->text());
    // UpdateFile saves the changes made above. On failure the file name and error text are logged
    // and false keeps the dialog open.
    if (!file_->UpdateFile()) {
        Log(0, QStringLiteral("Inifile not saved: ") + file_->FileName() + QLatin1Char(' ') + file_->ErrorText(),
            LOG_ERROR);
        return false;
    }
    return true;
}

// Returns false when the data set has no settings with a main file, when a non-administrator fails
// AskPassword, or when the dialog is cancelled.
bool EditActionLocks(QWidget *parent, DbDataSet *dataSet)
{
    tIniVarFile *settings = GetTableSettings(dataSet);
    if (!settings || !settings->MainFile())
        return false;
    if (!IsAdmin() &&
        !AskPassword(parent, Unscramble(Security().adminPasswordScrambled, SecretKeyFor(QStringLiteral("ADMINPW"))), 0,
                     QStringLiteral("Administrator Passwort:"), QStringLiteral("DEFAULT")))
        return false;
    TZeb_ActionLockDialog dialog(parent, GetTableName(dataSet, 0), settings->MainFile());
    return dialog.exec() == QDialog::Accepted;
}
