/*
 * Builds the program information window from a fixed list of caption/value pairs. ProgramInfoLines
 * gathers the version data, the process identity's directories, station and user, the executable's
 * file time and the absolute paths of the configuration files. The form turns each pair into a
 * caption label and a selectable value label, and keeps the value labels in lines_ so LineText can
 * read them back in list order. ShowProgramInfo holds the form in a static guarded pointer;
 * because the form deletes itself on close, the pointer drops back to null and the next call
 * builds a fresh window.
 */
#include "ui/Zeb_InfoForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_VersionInfo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An invalid time gives an empty value, so a missing file time shows as an empty line. Otherwise
// the configured format is used, or the day-first default when the setting is empty.
QString dateTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const QString format = Settings().dateTimeFormat;
    return time.toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : format);
}

// Resolves a relative name against the current directory and shows it with the platform's
// separators.
QString absolute(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

QList<QPair<QString, QString>> ProgramInfoLines()
{
    const VersionInfo version = ProgramVersionInfo();
    const ProcessIdentity &identity = Identity();
    QString exePath = identity.exePath;
    // Falls back to Qt's own executable path when the identity has none. The instance check keeps
    // this from asking before a QCoreApplication exists.
    if (exePath.isEmpty() && QCoreApplication::instance())
        exePath = QCoreApplication::applicationFilePath();
    const QFileInfo exe(exePath);
    return {
        {QStringLiteral("Firma"), version.companyName},
        {QStringLiteral("Beschreibung"), version.fileDescription},
        {QStringLiteral("Version"), version.fileVersion},
        {QStringLiteral("Rechtliches"), version.legalCopyright},
        {QStringLiteral("Produkt"), version.productName},
        {QStringLiteral("Arbeitsverzeichnis"), QDir::toNativeSeparators(identity.workDir)},
        {QStringLiteral("Programmverzeichnis"), QDir::toNativeSeparators(exe.absolutePath())},
        {QStringLiteral("Programmdatei"), exe.fileName()},
        {QStringLiteral("Erstellt am"), dateTimeText(ExecutableFileTime())},
        {QStringLiteral("Station"), identity.stationText},
        {QStringLiteral("Benutzer"), identity.userName},
        {QStringLiteral("Konfigurationsdatei"), absolute(MainConfigFileName())},
        {QStringLiteral("Stationsdatei"), absolute(StationFileName())},
    };
}

TInfoForm::TInfoForm(QWidget *parent) : TBaseForm(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("InfoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetCenteredByDefault(true);
    setWindowTitle(QStringLiteral("Info über ..."));

    auto *title = new QLabel(ProductName(), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(48, 48));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    // Value labels are stored in the order ProgramInfoLines returns them, so LineText(0) is the
    // company line.
    for (const auto &[caption, value] : ProgramInfoLines()) {
        auto *line = new QLabel(QStringLiteral(": ") + value, this);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(new QLabel(caption, this), line);
        lines_ << line;
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);

    auto *header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString TInfoForm::LineText(int index) const
{
    return index >= 0 && index < lines_.size() ? lines_.at(index)->text() : QString();
}

void ShowProgramInfo(QWidget *parent)
{
    // QPointer becomes null once the self-deleting form is destroyed. A second call while a form
    // is open only raises and activates it, keeping the parent from the first call.
    static QPointer<TInfoForm> open;
    if (!open)
        open = new TInfoForm(parent);
    open->show();
    open->raise();
    open->activateWindow();
}
