#pragma once

#include "ui/Zeb_MainForm.h"

// The business main window: one tab per entry of TABSHEETORDER (the record
// frame on a tab is addressed by the tab's caption), the action that hides
// paid orders, and the first-show sequence of the program.
class TKalvo_Main : public TMainForm {
    Q_OBJECT
public:
    explicit TKalvo_Main(QWidget *parent = nullptr);
    ~TKalvo_Main() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;

    // Makes the tab with this caption active; false when there is none.
    bool ActivateTab(const QString &caption);
    QStringList TabCaptions() const;

    QAction *Action_FilterBezahlt = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void SetScrollBarsFromWindow() override;

private:
    void createTabs();
    void tabChanged(int index);
    void highlightTab(int index, bool on);

    bool firstShown_ = false;
    int highlighted_ = -1;
};
