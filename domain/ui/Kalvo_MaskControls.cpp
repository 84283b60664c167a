/*
 * Builds data-bound, captioned controls into grid layouts and keeps a mask input frame's splitter
 * sized. AddBoundEdit and AddBoundCheck create controls bound to a source field and store the
 * mask's caption on a widget property. ApplyMaskCaptions later walks the widget tree and puts that
 * caption back wherever the field configuration yields only the bare field name.
 * GiveMaskTheLargerPart sets a one-off 55/45 split. KeepMaskFittedToPage instead attaches a
 * MaskFitter, owned by the frame, that refits the split after each show or resize until the clerk
 * drags the splitter or a stored height exists.
 */
#include "domain/ui/Kalvo_MaskControls.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_FieldConfigCaptions.h"
#include "data/engine/Zeb_DbField.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"
#include "ui/Zeb_MaskEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>

#include <numeric>

namespace {
// Property name under which labels and check boxes carry the mask's caption; ApplyMaskCaptions
// reads it back.
const char *const kCaption = "maskCaption";
} // namespace

QWidget *AddBoundEdit(QGridLayout *grid, int row, int column, TZebDataSource *source, const QString &field,
                      const QString &caption, int width)
{
    auto *edit = new TXDbMaskEdit(grid->parentWidget());
    edit->setObjectName(QStringLiteral("DBEdit_") + field);
    edit->xFieldLabel = caption;
    BindControl(edit, source, field);
    if (width > 0)
        edit->setMaximumWidth(width);
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, grid->parentWidget());
        label->setBuddy(edit);
        // The caption goes on the label rather than on the edit, because the label's text is what
        // ApplyMaskCaptions may later replace.
        label->setProperty(kCaption, caption);
        grid->addWidget(label, row, column);
    }
    grid->addWidget(edit, row, column + 1);
    return edit;
}

QCheckBox *AddBoundCheck(QGridLayout *grid, int row, int column, TZebDataSource *source, const QString &field,
                         const QString &caption, int span)
{
    auto *box = new QCheckBox(caption, grid->parentWidget());
    box->setObjectName(QStringLiteral("DBCheck_") + field);
    box->setProperty(kCaption, caption);
    BindControl(box, source, field);
    grid->addWidget(box, row, column, 1, span);
    return box;
}

void ApplyMaskCaptions(QWidget *root, tZeb_IniFile *settings)
{
    auto unnamed = [settings](const QObject *control) {
        const DbField *field = GetControlField(control);
        // A field counts as unnamed when the caption looked up for it comes back equal to its own
        // name; a control with no bound field never counts.
        return field && GetFieldCaption(field, Settings().language, true, QString(), settings) == field->name();
    };
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const QVariant caption = label->property(kCaption);
        // Labels without the property or without a buddy keep whatever text the configuration gave
        // them.
        if (caption.isValid() && label->buddy() && unnamed(label->buddy()))
            label->setText(caption.toString());
    }
    for (QCheckBox *box : root->findChildren<QCheckBox *>()) {
        const QVariant caption = box->property(kCaption);
        if (caption.isValid() && unnamed(box))
            box->setText(caption.toString());
    }
}

bool GiveMaskTheLargerPart(TZeb_DB_MaskInputFrame *frame)
{
    const int height = frame->Splitter1->height();
    if (height <= 0)
        return false;
    // The list gets the remainder so no pixel is lost to rounding, e.g. height 401 gives 220 to
    // the mask and 181 to the list.
    frame->Splitter1->setSizes({height * 55 / 100, height - height * 55 / 100});
    return true;
}

namespace {

class MaskFitter : public QObject {
public:
    MaskFitter(TZeb_DB_MaskInputFrame *frame, int maxPercent) : QObject(frame), frame_(frame), maxPercent_(maxPercent)
    {
        connect(frame->Splitter1, &QSplitter::splitterMoved, this, [this] { dragged_ = true; });
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // std::exchange sets queued_ and returns its old value, so a burst of Show and Resize
        // events queues only one fit; fit clears the flag again.
        if (watched == frame_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize) &&
            !std::exchange(queued_, true))
            QMetaObject::invokeMethod(this, &MaskFitter::fit, Qt::QueuedConnection);
        // Returning false lets the frame handle the event as usual.
        return false;
    }

private:
    void fit()
    {
        queued_ = false;
        tZeb_IniFile *desktop = DesktopIniFile();
        if (dragged_ || !frame_->isVisible() ||
            (desktop && desktop->ReadInteger(frame_->objectName(), QStringLiteral("PageControl_A_Height"), -1) > 0))
            return;
        const QList<int> sizes = frame_->Splitter1->sizes();
        const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
        auto *scroll = qobject_cast<QScrollArea *>(frame_->PageControl_A->currentWidget());
        if (total <= 0 || sizes.isEmpty() || !scroll || !scroll->widget())
            return;
        // What the mask part holds besides the page: tabs, frames and margins.
        const int around = sizes.first() - scroll->viewport()->height();
        const int wanted = scroll->widget()->minimumSizeHint().height() + around;
        // Example: total 600, maxPercent 60, page asks 300 and around is 40, so wanted is 340, the
        // cap is 360, and the mask gets 340 and the list 260.
        const int mask = std::min(wanted, total * maxPercent_ / 100);
        if (mask != sizes.first())
            frame_->Splitter1->setSizes({mask, total - mask});
    }

    TZeb_DB_MaskInputFrame *frame_;
    int maxPercent_;
    bool dragged_ = false;
    bool queued_ = false;
};

} // namespace

void KeepMaskFittedToPage(TZeb_DB_MaskInputFrame *frame, int maxPercent)
{
    // The fitter's QObject parent is the frame, so it is freed with the frame; calling this twice
    // installs two fitters.
    new MaskFitter(frame, maxPercent);
}
