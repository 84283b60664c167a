/*
 * Parses status and progress commands and applies them to the panels of the main status bar. The
 * parsing functions only need the panel count, so they work without any widgets. Each panel stacks
 * a label and a progress bar and shows one of them. A maximum of 0 returns a panel to its text.
 */
#include "ui/Zeb_StatusBar.h"

#include "core/Zeb_TextUtils.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>

#include <algorithm>

// Negative numbers count from the end: with 4 panels, -1 gives 3 and -6 is held at 0. Numbers of 4
// or more give -1, which panel() turns into null.
int ResolveStatusPanel(int number, int panelCount)
{
    if (panelCount <= 0)
        return -1;
    if (number < 0)
        return std::max(0, panelCount + number);
    return number < panelCount ? number : -1;
}

StatusRequest ParseStatusParams(const QString &params, int panelCount)
{
    static const QString kDelims = QStringLiteral(";");
    StatusRequest request;
    // Fields are split on ';': text, colour (clBtnFace when missing), then panel index (default 1,
    // the second panel). "@CLEAR" or "_" blanks the text, and every '&' is removed.
    QString text = ExtractWord(1, params, kDelims);
    if (text.trimmed().compare(QLatin1String("@CLEAR"), Qt::CaseInsensitive) == 0 ||
        text.trimmed() == QLatin1String("_"))
        text.clear();
    request.text = RemoveChars(text, QStringLiteral("&"));
    request.colour = ColourFromText(ExtractWord(2, params, kDelims), clBtnFace);
    request.panel = ResolveStatusPanel(IntOfWord(3, params, 1, kDelims), panelCount);
    return request;
}

ProgressRequest ParseMainProgress(const QString &params, int panelCount)
{
    // Any of '=', ',', ' ', '/', '|' separates the fields. "2=40/100" means panel 2, position 40,
    // maximum 100. With 3 panels, a panel number of 9 is held at 2.
    static const QString kDelims = QStringLiteral("=, /|");
    ProgressRequest request;
    if (panelCount <= 0)
        return request;
    request.panel = std::clamp(IntOfWord(1, params, 1, kDelims), 0, panelCount - 1);
    request.position = IntOfWord(2, params, 0, kDelims);
    request.maximum = IntOfWord(3, params, 0, kDelims);
    return request;
}

PanelLook PanelLookFor(TColor colour, TColor fontColour)
{
    PanelLook look;
    // A background equal to the font colour disables the panel and falls back to clBtnFace.
    look.enabled = colour != fontColour;
    look.background = look.enabled ? colour : clBtnFace;
    return look;
}

TZebStatusPanel::TZebStatusPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setContentsMargins(4, 0, 4, 0);
    label_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(true);
    stack_->addWidget(label_);
    stack_->addWidget(bar_);
    setAutoFillBackground(true);
}

QString TZebStatusPanel::text() const
{
    return label_->text();
}

void TZebStatusPanel::setText(const QString &text)
{
    label_->setText(text);
    setToolTip(text);
}

void TZebStatusPanel::setColour(TColor colour)
{
    colour_ = colour;
    const PanelLook look = PanelLookFor(colour, fontColour_);
    setEnabled(look.enabled);
    QPalette pal = palette();
    const QColor background = ToQColor(look.background, palette());
    // An unusable colour keeps the current window colour.
    if (background.isValid())
        pal.setColor(QPalette::Window, background);
    setPalette(pal);
}

bool TZebStatusPanel::isProgress() const
{
    return stack_->currentWidget() == bar_;
}

int TZebStatusPanel::position() const
{
    return bar_->value();
}

int TZebStatusPanel::maximum() const
{
    // Reports 0 while the text is shown, unlike position, which always reads the bar.
    return isProgress() ? bar_->maximum() : 0;
}

void TZebStatusPanel::setProgress(int position, int maximum)
{
    if (maximum == 0) {
        stack_->setCurrentWidget(label_);
        return;
    }
    bar_->setRange(0, maximum);
    // With a maximum of 100, a position of 150 shows as 100 and -5 shows as 0.
    bar_->setValue(std::clamp(position, 0, maximum));
    stack_->setCurrentWidget(bar_);
}

TZebStatusBar::TZebStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

TZebStatusPanel *TZebStatusBar::addPanel(int minimumWidth, int stretch)
{
    auto *panel = new TZebStatusPanel(this);
    panel->setMinimumWidth(minimumWidth);
    addPermanentWidget(panel, stretch);
    // Command panel indices follow the order of addPanel calls.
    panels_ << panel;
    return panel;
}

int TZebStatusBar::panelCount() const
{
    return int(panels_.size());
}

TZebStatusPanel *TZebStatusBar::panel(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_.at(index) : nullptr;
}

bool TZebStatusBar::applyStatus(const QString &params)
{
    if (panels_.isEmpty())
        return false;
    const StatusRequest request = ParseStatusParams(params, panelCount());
    // An index out of range changes nothing but still returns true; only a bar without panels
    // gives false.
    if (TZebStatusPanel *target = panel(request.panel)) {
        target->setText(request.text);
        target->setColour(request.colour);
        target->repaint();
    }
    return true;
}

bool TZebStatusBar::applyProgress(const QString &params)
{
    const ProgressRequest request = ParseMainProgress(params, panelCount());
    TZebStatusPanel *target = panel(request.panel);
    if (!target)
        return false;
    target->setProgress(request.position, request.maximum);
    target->repaint();
    return true;
}
