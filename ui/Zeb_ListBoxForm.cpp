/*
 * Shows a list of texts to pick one from, either as a borderless popup under an owner control or
 * as a small tool window centred on the main window. The constructor fills the list, selects the
 * clamped start row and places the window. Clicks, Enter and the optional OK button call Choose,
 * while Escape and Cancel call Abort; both set chosen_ and call Finish. ExecModal runs the window
 * modally and returns chosen_. ApplyListChoice then copies the list as it stands after deletions,
 * together with the chosen text, back to the caller.
 */
#include "ui/Zeb_ListBoxForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Geometry.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The parent is the owner's top-level window, or MainWindowForm() when there is no owner; only the
// owner-anchored popup is frameless.
TListBoxForm::TListBoxForm(QWidget *ownerControl, const QStringList &items, int initialIndex, bool showButtons,
                           const QString &caption, TColor colour)
    : TPopupForm(ownerControl ? ownerControl->window() : MainWindowForm(),
                 ownerControl ? Qt::Tool | Qt::FramelessWindowHint : Qt::Tool)
{
    setObjectName(QStringLiteral("ListBoxForm"));
    SetFormSavePosition(false);
    SetGetFormCaptions(false);
    setWindowModality(Qt::ApplicationModal);

    ListBox = new QListWidget(this);
    ListBox->addItems(items);
    ListBox->installEventFilter(this);
    QPalette pal = ListBox->palette();
    // The Base colour is replaced only when ToQColor gives a valid colour; otherwise the palette's
    // own background stays.
    const QColor background = ToQColor(colour, pal);
    if (background.isValid())
        pal.setColor(QPalette::Base, background);
    ListBox->setPalette(pal);
    if (!items.isEmpty())
        ListBox->setCurrentRow(std::clamp(initialIndex, 0, int(items.size()) - 1));
    // One click finishes the choice at once; there is no separate confirm step.
    connect(ListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { Choose(ListBox->row(item)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ListBox);
    // An owner-anchored popup never gets buttons, whatever showButtons says.
    if (showButtons && !ownerControl) {
        Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        connect(Buttons, &QDialogButtonBox::accepted, this, [this] { Choose(ListBox->currentRow()); });
        connect(Buttons, &QDialogButtonBox::rejected, this, &TListBoxForm::Abort);
        layout->addWidget(Buttons);
    }
    if (ownerControl)
        placeUnder(ownerControl);
    else
        placeCentred(caption);
}

// Takes the owner's font and black text, gathers the sizes into a ListPlacement and lets
// ListWindowRect compute the whole geometry.
void TListBoxForm::placeUnder(QWidget *ownerControl)
{
    QFont font = ownerControl->font();
    ListBox->setFont(font);
    QPalette pal = ListBox->palette();
    pal.setColor(QPalette::Text, Qt::black);
    ListBox->setPalette(pal);

    const QFontMetrics metrics(font);
    ListPlacement placement;
    placement.control = QRect(ownerControl->mapToGlobal(QPoint(0, 0)), ownerControl->size());
    // pointSize() is -1 for pixel-sized fonts, so 8 is used then.
    placement.fontSize = font.pointSize() > 0 ? font.pointSize() : 8;
    for (int row = 0; row < ListBox->count(); ++row)
        placement.longestItem = std::max(placement.longestItem, int(ListBox->item(row)->text().size()));
    placement.lineHeight = metrics.height() + 1;
    placement.itemCount = ListBox->count();
    QScreen *screen = ownerControl->screen() ? ownerControl->screen() : QGuiApplication::primaryScreen();
    // Fallback chain: the owner's screen, then the primary screen, then a fixed 1024x768 area.
    placement.screen = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const TBaseForm *main = MainWindowForm();
    placement.mainWindowBottom =
        main ? main->frameGeometry().y() + main->frameGeometry().height() : placement.screen.bottom() + 1;
    setGeometry(ListWindowRect(placement));
}

void TListBoxForm::placeCentred(const QString &caption)
{
    setWindowTitle(caption);
    const int fontSize = font().pointSize() > 0 ? font().pointSize() : 8;
    const int buttonsWidth = Buttons ? Buttons->sizeHint().width() + 8 : 0;
    // Width is the largest of 200, the buttons plus 8 and point size times caption length; for
    // example, 8 pt and 30 characters give 240.
    setMinimumWidth(std::max({200, buttonsWidth, fontSize * int(caption.size())}));
    // Count+1 lines, kept between 4 and 20: 2 items give 4 lines and 50 items give 20.
    const int lines = std::min(20, std::max(4, ListBox->count() + 1));
    resize(minimumWidth(), lines * (fontMetrics().height() + 2) + (Buttons ? 48 : 8));
    QRect area;
    if (const TBaseForm *main = MainWindowForm())
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // If neither a main window nor a screen is found, the position is left to Qt.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

// Read from the widget, so rows removed with Delete are missing.
QStringList TListBoxForm::Items() const
{
    QStringList items;
    for (int row = 0; row < ListBox->count(); ++row)
        items << ListBox->item(row)->text();
    return items;
}

void TListBoxForm::Choose(int row)
{
    // Out-of-range rows such as -1 (Enter on an empty list) are ignored, as is any call once
    // Finished() reports true, so a late click cannot overwrite the result.
    if (Finished() || row < 0 || row >= ListBox->count())
        return;
    chosen_ = row;
    Finish();
}

void TListBoxForm::Abort()
{
    if (Finished())
        return;
    chosen_ = -1;
    Finish();
}

void TListBoxForm::DeleteSelected()
{
    const int row = ListBox->currentRow();
    if (row >= 0)
        delete ListBox->takeItem(row);
}

int TListBoxForm::ExecModal()
{
    RunModal(ListBox);
    // -1 unless Choose ran; Abort and ClosedUnfinished both reset it to -1.
    return chosen_;
}

bool TListBoxForm::eventFilter(QObject *watched, QEvent *event)
{
    // The three keys are consumed so the list itself never handles them; all other events go to
    // the base class.
    if (watched == ListBox && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose(ListBox->currentRow());
            return true;
        case Qt::Key_Escape:
            Abort();
            return true;
        case Qt::Key_Delete:
            DeleteSelected();
            return true;
        default:
            break;
        }
    }
    return TPopupForm::eventFilter(watched, event);
}

// On abort, items and text stay untouched and -1 is returned. Otherwise items becomes the form's
// list after deletions, so the returned index matches it.
int ApplyListChoice(const TListBoxForm &form, QStringList &items, QString &text, const QString &markers)
{
    const int chosen = form.ChosenIndex();
    if (chosen < 0)
        return -1;
    items = form.Items();
    text = RemoveChars(items.at(chosen), markers);
    return chosen;
}

int RunListBoxForm(QWidget *ownerControl, QStringList &items, int initialIndex, bool showButtons,
                   const QString &caption, TColor colour, QString &text, const QString &markers)
{
    TListBoxForm form(ownerControl, items, initialIndex, showButtons, caption, colour);
    form.ExecModal();
    // ExecModal's return value is not used because ApplyListChoice reads ChosenIndex itself.
    return ApplyListChoice(form, items, text, markers);
}
