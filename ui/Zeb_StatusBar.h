#pragma once

#include "ui/Zeb_Colours.h"

#include <QFrame>
#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;
class QStackedLayout;

// ---- Panel commands as plain functions -----------------------------------
// Panels are addressed by their index from 0, as the STATUS and MAINPROGRESS
// commands write them.

// The panel a STATUS command addresses: a negative number counts from the end
// (not below 0); -1 when the number lies beyond the last panel.
int ResolveStatusPanel(int number, int panelCount);

struct StatusRequest {
    QString text;
    TColor colour = clBtnFace;
    int panel = -1; // -1: nothing to do
};

// "text;colour;panel": "@CLEAR" (any case) or "_" mean empty text, "&" is
// removed, the colour defaults to the button face, the panel to 1.
StatusRequest ParseStatusParams(const QString &params, int panelCount);

struct ProgressRequest {
    int panel = -1; // -1: the bar has no panels
    int position = 0;
    int maximum = 0; // 0: the panel shows text
};

// "panel,position,maximum" with any of "=, /|" between the fields; the panel
// (default 1) is limited to the last one.
ProgressRequest ParseMainProgress(const QString &params, int panelCount);

struct PanelLook {
    bool enabled = true;
    TColor background = clBtnFace;
};

// A panel is enabled exactly when its colour differs from its font colour; an
// enabled panel shows the colour, a disabled one the button face.
PanelLook PanelLookFor(TColor colour, TColor fontColour);

// ---- Widgets ------------------------------------------------------------------

// One panel of the status bar: a text, or a progress bar with position and maximum.
class TZebStatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit TZebStatusPanel(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    TColor colour() const { return colour_; }
    TColor fontColour() const { return fontColour_; }
    void setColour(TColor colour);

    bool isProgress() const;
    int position() const;
    int maximum() const;
    // Maximum 0 makes the panel a text panel.
    void setProgress(int position, int maximum);

private:
    QStackedLayout *stack_ = nullptr;
    QLabel *label_ = nullptr;
    QProgressBar *bar_ = nullptr;
    TColor colour_ = clBtnFace;
    TColor fontColour_ = clWindowText;
};

// The status bar of a form: a row of panels that STATUS and MAINPROGRESS set.
class TZebStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TZebStatusBar(QWidget *parent = nullptr);

    // Appends a panel; a stretch of 0 keeps it at `minimumWidth`.
    TZebStatusPanel *addPanel(int minimumWidth, int stretch);
    int panelCount() const;
    TZebStatusPanel *panel(int index) const;

    // The STATUS command: true when the bar handled it (also when the panel
    // number lies beyond the last panel and nothing changed).
    bool applyStatus(const QString &params);
    // The MAINPROGRESS command; false without panels.
    bool applyProgress(const QString &params);

private:
    QList<TZebStatusPanel *> panels_;
};
