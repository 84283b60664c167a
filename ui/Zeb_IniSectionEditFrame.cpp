/*
 * Lets the user browse INI sections and edit one at a time as a two-column name/value grid.
 * SetIniFile fills the section list and selects the first entry; the list's currentTextChanged
 * handler then calls showSection to load the grid. Grid edits set the pending flag, which enables
 * both buttons and calls the owner's callback. ApplyPending erases the section, writes back every
 * named row and reloads it, while Discard only reloads. The filling_ flag is raised around every
 * refill of list or grid, so programmatic changes neither switch sections nor count as edits.
 */
#include "ui/Zeb_IniSectionEditFrame.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TZeb_IniSectionEditFrame::TZeb_IniSectionEditFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    setObjectName(QStringLiteral("IniSectionEditFrame"));
    sections_ = new QListWidget(this);
    sections_->setObjectName(QStringLiteral("SectionList"));
    sections_->setMaximumWidth(220);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("SectionGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Wert")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->installEventFilter(this);
    apply_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    discard_ = new QPushButton(QStringLiteral("verwerfen"), this);
    SetEditing(false);
    setPending(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(discard_);
    auto *right = new QVBoxLayout;
    right->addWidget(grid_, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sections_);
    layout->addLayout(right, 1);

    // Ignored while the list is refilled and when the same section is chosen again. Unapplied
    // edits of the old section are saved only on Yes; otherwise showSection overwrites them.
    connect(sections_, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (filling_ || name == section_)
            return;
        if (pending_ && AskYesNo(2103, section_, this) == MsgButton::Yes)
            ApplyPending();
        showSection(name);
    });
    // Switches the grid into editing and opens the clicked cell at once.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        SetEditing(true);
        grid_->editItem(grid_->item(row, column));
    });
    connect(grid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_)
            setPending(true);
    });
    connect(apply_, &QPushButton::clicked, this, &TZeb_IniSectionEditFrame::ApplyPending);
    connect(discard_, &QPushButton::clicked, this, &TZeb_IniSectionEditFrame::Discard);
}

void TZeb_IniSectionEditFrame::SetIniFile(tZeb_MemIniFile *file, const QString &include, const QString &exclude,
                                          std::function<void()> onChange)
{
    file_ = file;
    include_ = include;
    exclude_ = exclude;
    onChange_ = std::move(onChange);
    // Clearing section_ makes the list handler load the grid even when the first section of the
    // new file has the old name. With no sections, nothing is selected and showSection is not
    // called.
    section_.clear();
    fillSections();
    if (sections_->count() > 0)
        sections_->setCurrentRow(0);
}

void TZeb_IniSectionEditFrame::fillSections()
{
    filling_ = true;
    sections_->clear();
    if (file_)
        sections_->addItems(file_->ReadSectionsFiltered(include_, exclude_));
    filling_ = false;
}

void TZeb_IniSectionEditFrame::SelectSection(const QString &section)
{
    // MatchFixedString compares without case, so "general" finds "General". An unknown name leaves
    // the selection unchanged.
    const QList<QListWidgetItem *> found = sections_->findItems(section, Qt::MatchFixedString);
    if (!found.isEmpty())
        sections_->setCurrentItem(found.first());
}

void TZeb_IniSectionEditFrame::showSection(const QString &section)
{
    section_ = section;
    filling_ = true;
    grid_->setRowCount(0);
    if (file_) {
        for (const QString &line : file_->ReadSectionValues(section)) {
            // Blank lines and lines starting with ";" or "//" get no row.
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1String("//")))
                continue;
            // Splits at the first "=": "Port = 80" gives the name "Port" and the value " 80",
            // which keeps its leading space. A line without "=" becomes a name with an empty
            // value.
            const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            grid_->setItem(row, 0, new QTableWidgetItem(equals < 0 ? trimmed : trimmed.left(equals).trimmed()));
            grid_->setItem(row, 1, new QTableWidgetItem(equals < 0 ? QString() : trimmed.mid(equals + 1)));
        }
    }
    filling_ = false;
    // Every load ends editing and clears pending, so the reload after Apply or Discard leaves a
    // read-only, unchanged grid.
    SetEditing(false);
    setPending(false);
}

bool TZeb_IniSectionEditFrame::Editing() const
{
    return grid_->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void TZeb_IniSectionEditFrame::SetEditing(bool on)
{
    grid_->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Editing shows in the information colour, so it is not mistaken for a view.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base, on ? QColor(0xff, 0xff, 0xe1) : QApplication::palette().color(QPalette::Base));
    grid_->setPalette(palette);
}

bool TZeb_IniSectionEditFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // F2 is consumed here: it enables editing and opens the current cell.
        if (key == Qt::Key_F2) {
            SetEditing(true);
            if (QTableWidgetItem *item = grid_->currentItem())
                grid_->editItem(item);
            return true;
        }
        // These keys end editing but are passed on, so the grid still handles them and the arrows
        // still move the current cell.
        if (key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down)
            SetEditing(false);
    }
    return TZebBaseFrame::eventFilter(watched, event);
}

void TZeb_IniSectionEditFrame::ApplyPending()
{
    if (!file_ || !pending_ || section_.isEmpty())
        return;
    // The whole section is erased first, so names removed from the grid also disappear from the
    // file. Rows are written in grid order, and rows with an empty name are dropped.
    file_->EraseSection(section_);
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QString name = grid_->item(row, 0) ? grid_->item(row, 0)->text().trimmed() : QString();
        if (name.isEmpty())
            continue;
        QString value = grid_->item(row, 1) ? grid_->item(row, 1)->text() : QString();
        // Everything from the first ";" on is cut off, so "80 ; port" is stored as "80".
        const qsizetype comment = value.indexOf(QLatin1Char(';'));
        if (comment >= 0)
            value.truncate(comment);
        file_->WriteString(section_, name, value.trimmed());
    }
    showSection(section_);
}

void TZeb_IniSectionEditFrame::Discard()
{
    showSection(section_);
}

void TZeb_IniSectionEditFrame::setPending(bool on)
{
    pending_ = on;
    apply_->setEnabled(on);
    discard_->setEnabled(on);
    // The callback runs only when edits appear, not when pending is cleared.
    if (on && onChange_)
        onChange_();
}
