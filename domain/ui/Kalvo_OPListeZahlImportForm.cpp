/*
 * Builds the payment-import window around a TKalvo_PaymentImport: the buttons, the check boxes and
 * the list drive the import, and after each action the window is redrawn from it. Loading and
 * booking copy the import's rows into the tree and its messages into the read-only area. A tick in
 * the list reaches the import through the row index stored in each item, so sorting does not lose
 * the link. One window at a time is held in a static guarded pointer and is freed when it closes.
 * The height of the message area is read from the desktop ini after the first show and written
 * back when the window is destroyed.
 */
#include "domain/ui/Kalvo_OPListeZahlImportForm.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_IniFiles.h"
#include "ui/Zeb_Colours.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The window is deleted on close, and the QPointer then turns null, so ShowFor builds a new one.
QPointer<TOPListeZahlImportForm> &openForm()
{
    static QPointer<TOPListeZahlImportForm> form;
    return form;
}

// Each item holds its row's index in the import's order under this role, because a sort changes
// the tree's order while RowClicked and SetChecked need the import's index.
constexpr int kRowIndexRole = Qt::UserRole + 1;

struct Column {
    const char *caption;
    int width;
    Qt::Alignment alignment;
};

// The order matters. PaymentSortKey pads columns 0 and 1, and showRows fills the first four
// columns from the first four fields of a line and puts the rest in the fifth.
const Column kColumns[] = {
    {"Rechnung/AuftragNr.", 120, Qt::AlignLeft}, {"Zahlbetrag", 100, Qt::AlignRight},
    {"Zahldatum", 80, Qt::AlignHCenter},         {"Name", 200, Qt::AlignLeft},
    {"Bemerkung/Zahlinfo", 450, Qt::AlignLeft},
};

// A row of the list, sorted by the sort key of the clicked column.
class PaymentItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // An item outside a tree compares by column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return PaymentSortKey(column, text(column)) < PaymentSortKey(column, other.text(column));
    }
};

} // namespace

QString PaymentSortKey(int column, const QString &text)
{
    // Padding makes shorter numbers sort first as text. For example, "95.00" padded to 20 places
    // sorts before "120.00" because a space comes before a digit. A text longer than 20 places is
    // not cut and compares as it stands.
    return column < 2 ? text.rightJustified(20, QLatin1Char(' ')) : text.toLower();
}

TOPListeZahlImportForm::TOPListeZahlImportForm(DbTable &items, std::function<void(const QString &)> follow,
                                               QWidget *parent)
    : QWidget(parent, Qt::Window), import_(items), follow_(std::move(follow))
{
    setObjectName(QStringLiteral("OPListeZahlImportForm"));
    setWindowTitle(QStringLiteral("Zahlungseingänge importieren"));
    resize(1000, 560);
    auto *layout = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    LadenButton = new QPushButton(QStringLiteral("&Laden"), this);
    VerbuchenButton = new QPushButton(QStringLiteral("&Verbuchen"), this);
    SpeichernButton = new QPushButton(QStringLiteral("&Speichern unter"), this);
    SchliessenButton = new QPushButton(QStringLiteral("Schließen"), this);
    StayOnTopBox = new QCheckBox(QStringLiteral("immer im Vordergrund"), this);
    ZahlzweckBox = new QCheckBox(QStringLiteral("Zahlzweck anzeigen"), this);
    for (QPushButton *button : {LadenButton, VerbuchenButton, SpeichernButton})
        buttons->addWidget(button);
    buttons->addSpacing(16);
    buttons->addWidget(ZahlzweckBox);
    buttons->addWidget(StayOnTopBox);
    buttons->addStretch(1);
    buttons->addWidget(SchliessenButton);
    layout->addLayout(buttons);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    listCaption_ = QStringLiteral("Zahlungseingänge");
    ListBox = new QGroupBox(listCaption_, Splitter1);
    ListView1 = new QTreeWidget(ListBox);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(int(std::size(kColumns)));
    QStringList captions;
    for (const Column &column : kColumns)
        captions << QString::fromUtf8(column.caption);
    ListView1->setHeaderLabels(captions);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        ListView1->setColumnWidth(i, kColumns[i].width);
        ListView1->headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
    }
    ListView1->setSortingEnabled(true);
    // Column -1 shows no sort indicator, so the rows keep the import's order until a header is
    // clicked.
    ListView1->sortByColumn(-1, Qt::AscendingOrder);
    (new QVBoxLayout(ListBox))->addWidget(ListView1);
    Splitter1->addWidget(ListBox);
    Memo1 = new QPlainTextEdit(Splitter1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Splitter1->addWidget(Memo1);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(StatusLabel);

    // Booking and saving need a loaded file, and LoadFile enables both from its result.
    VerbuchenButton->setEnabled(false);
    SpeichernButton->setEnabled(false);
    connect(LadenButton, &QPushButton::clicked, this, &TOPListeZahlImportForm::chooseFile);
    connect(VerbuchenButton, &QPushButton::clicked, this, [this] { Book(); });
    connect(SpeichernButton, &QPushButton::clicked, this, &TOPListeZahlImportForm::chooseSaveFile);
    connect(SchliessenButton, &QPushButton::clicked, this, &QWidget::close);
    connect(StayOnTopBox, &QCheckBox::toggled, this, &TOPListeZahlImportForm::setStayOnTop);
    // The import reads showPurpose in Load, so ticking the box reloads the current file. Before
    // any file is loaded, ticking it does nothing.
    connect(ZahlzweckBox, &QCheckBox::toggled, this, [this](bool) {
        if (!fileName_.isEmpty())
            LoadFile(fileName_);
    });
    connect(ListView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { RowClicked(item->data(0, kRowIndexRole).toInt()); });
    // Only ticks in column 0 reach the import. filling_ stops the setCheckState calls made by
    // showRows from being written back.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0 && !filling_)
            itemChanged(item->data(0, kRowIndexRole).toInt(), item->checkState(0) == Qt::Checked);
    });
    // This also sets the default palette, so the area starts without the information colour.
    ClearMessages();
}

TOPListeZahlImportForm::~TOPListeZahlImportForm()
{
    saveSettings();
}

TOPListeZahlImportForm *TOPListeZahlImportForm::ShowFor(DbTable &items, std::function<void(const QString &)> follow)
{
    // items and follow are used only when a new window is built; a window that is already open
    // keeps its own.
    QPointer<TOPListeZahlImportForm> &form = openForm();
    if (!form) {
        form = new TOPListeZahlImportForm(items, std::move(follow));
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

TOPListeZahlImportForm *TOPListeZahlImportForm::Instance()
{
    return openForm();
}

bool TOPListeZahlImportForm::LoadFile(const QString &fileName)
{
    // The name is kept even when loading fails, so the Zahlzweck box reloads that same file.
    fileName_ = fileName;
    import_.showPurpose = ZahlzweckBox->isChecked();
    ClearMessages();
    const bool loaded = import_.Load(fileName);
    // ClearMessages ran first, so starting at 0 shows exactly the messages of this load.
    showMessages(0);
    showRows();
    VerbuchenButton->setEnabled(loaded);
    SpeichernButton->setEnabled(loaded);
    return loaded;
}

PaymentBookingResult TOPListeZahlImportForm::Book()
{
    // Without a loaded file, a default result comes back and nothing is shown.
    if (!import_.IsLoaded())
        return {};
    // The message count before booking is where the new messages start. For example, with 3
    // messages from loading and 2 from booking, entries 3 and 4 are appended.
    const qsizetype from = import_.Messages().size();
    const PaymentBookingResult result = import_.Book();
    showMessages(from);
    showRows();
    // The empty text tells the owner to read its items again.
    if (follow_)
        follow_(QString());
    return result;
}

bool TOPListeZahlImportForm::SaveAs(const QString &fileName)
{
    return import_.IsLoaded() && import_.SaveText(fileName);
}

void TOPListeZahlImportForm::RowClicked(int index)
{
    const QList<PaymentRow> &rows = import_.Rows();
    // An index outside the rows, a row without an invoice, or a missing callback does nothing.
    if (index < 0 || index >= rows.size() || rows[index].item.isEmpty() || !follow_)
        return;
    follow_(rows[index].item);
}

void TOPListeZahlImportForm::AddMessage(const QString &text)
{
    Memo1->appendPlainText(text);
    QPalette palette = Memo1->palette();
    // Every added line sets the information colour on the area, and ClearMessages puts the default
    // palette back.
    palette.setColor(QPalette::Base, ToQColor(ColourFromText(QStringLiteral("clInfoBk"), clWindow), palette));
    Memo1->setPalette(palette);
}

void TOPListeZahlImportForm::ClearMessages()
{
    Memo1->clear();
    Memo1->setPalette(QPalette());
}

void TOPListeZahlImportForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once the window has its real size, so that the kept height fits it.
    if (!std::exchange(shown_, true))
        QMetaObject::invokeMethod(this, &TOPListeZahlImportForm::restoreSettings, Qt::QueuedConnection);
}

void TOPListeZahlImportForm::chooseFile()
{
    // The dialog opens in the folder of the last file, or in its default place if no file was
    // loaded yet.
    const QString start = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).path();
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Zahlungsdatei laden"), start,
                                     QStringLiteral("Zahlungsdatei ESR (*.v* *.xml *.V* *.XML);;alle Dateien (*)"));
    if (!chosen.isEmpty())
        LoadFile(chosen);
}

void TOPListeZahlImportForm::chooseSaveFile()
{
    if (!import_.IsLoaded())
        return;
    // Written only where the clerk chose.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), import_.TextFileName(),
                                                        QStringLiteral("TXT (*.txt)"));
    if (!chosen.isEmpty())
        SaveAs(chosen);
}

void TOPListeZahlImportForm::showRows()
{
    filling_ = true;
    // Sorting is off while filling, so items are not re-sorted one by one. Switching it back on
    // sorts the whole list by the current column.
    ListView1->setSortingEnabled(false);
    ListView1->clear();
    const QList<PaymentRow> &rows = import_.Rows();
    for (int index = 0; index < rows.size(); ++index) {
        // fields.value gives an empty text for a field the line lacks.
        const QStringList fields = rows[index].Line().split(QLatin1Char(';'));
        auto *item = new PaymentItem(ListView1);
        for (int column = 0; column < int(std::size(kColumns)); ++column) {
            // The remark is the rest of the line, whatever it holds.
            const QString text = column < 4 ? fields.value(column) : fields.mid(4).join(QLatin1Char(';'));
            item->setText(column, text);
            item->setTextAlignment(column, kColumns[column].alignment | Qt::AlignVCenter);
        }
        item->setData(0, kRowIndexRole, index);
        // Every row gets a check box that shows the import's ticked state.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, rows[index].checked ? Qt::Checked : Qt::Unchecked);
    }
    ListView1->setSortingEnabled(true);
    // The import's caption and status are used only when a file is loaded; otherwise the plain
    // caption and an empty status are shown.
    ListBox->setTitle(import_.IsLoaded() ? import_.BoxCaption(listCaption_) : listCaption_);
    StatusLabel->setText(import_.IsLoaded() ? import_.StatusText() : QString());
    filling_ = false;
}

void TOPListeZahlImportForm::showMessages(qsizetype from)
{
    const QStringList &messages = import_.Messages();
    // Each ';' in a message becomes a line break in the area.
    for (qsizetype i = from; i < messages.size(); ++i)
        AddMessage(QString(messages[i]).replace(QLatin1Char(';'), QLatin1Char('\n')));
}

void TOPListeZahlImportForm::itemChanged(int index, bool checked)
{
    import_.SetChecked(index, checked);
}

void TOPListeZahlImportForm::setStayOnTop(bool on)
{
    // Changing a window flag hides a visible window in Qt, so a window that was shown is shown
    // again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

void TOPListeZahlImportForm::restoreSettings()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop)
        return;
    // The height is stored under the window's object name; 0 means nothing has been stored.
    const int height = desktop->ReadInteger(objectName(), QStringLiteral("Memo1.Height"), 0);
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The height is applied only if the splitter is taller than it. For example, a total of 500
    // and a stored 120 give 380 to the list and 120 to the messages; otherwise the layout's sizes
    // stay.
    if (height > 0 && total > height)
        Splitter1->setSizes({total - height, height});
}

void TOPListeZahlImportForm::saveSettings()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    // Only a height the clerk could see is kept.
    if (desktop && shown_ && Splitter1->sizes().value(1) > 0)
        desktop->WriteInteger(objectName(), QStringLiteral("Memo1.Height"), Splitter1->sizes().value(1));
}
