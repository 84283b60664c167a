#pragma once

#include "domain/Kalvo_VerkaufSetup.h"
#include "ui/Zeb_SetupForm.h"

#include <QMap>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

// The sales settings page of the settings window: the rules of sales
// documents, articles and addresses on the tabs "Verkauf", "Lager" and
// "Adressen". Each control mirrors one setting of VerkaufSetupItems; the
// helper's values go through the sales-document helper, which writes all of
// its settings itself.
class TSetup_LAVerkauf : public TSetupFrame {
    Q_OBJECT
public:
    static constexpr int kTag = 1000;
    explicit TSetup_LAVerkauf(QWidget *parent);

    void SetValues() override;
    void ApplyValues(bool closing) override;

    // The control of an item by its name; null for none.
    QWidget *Control(const QString &name) const { return controls_.value(name); }
    // The values as the controls hold them.
    VerkaufSetupValues Values() const;
    // The folder chooser's outcome, as if the clerk had chosen `folder`.
    void ChooseFolder(const QString &folder);

    QTabWidget *PageControl = nullptr;
    QGroupBox *StueckGutGroup = nullptr;
    QRadioButton *RoundNone = nullptr;
    QRadioButton *Round10 = nullptr;
    QRadioButton *Round05 = nullptr;

private:
    void buildControls();
    void showColour(QLineEdit *edit);
    void pickColour(QLineEdit *edit);
    void pickFolder(QLineEdit *edit);

    QMap<QString, QWidget *> controls_;
};

// Makes the page part of every settings window from now on, under the
// program's own tree group.
void RegisterVerkaufSetupPage();
