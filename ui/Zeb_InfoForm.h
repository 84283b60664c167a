#pragma once

#include "ui/Zeb_BaseForm.h"

#include <QList>
#include <QPair>

class QLabel;

// The lines of the program information window: caption and value.
QList<QPair<QString, QString>> ProgramInfoLines();

// The program information window "Info über ...": version data, directories,
// station, user and the configuration files, each value after ": ".
class TInfoForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget *parent = nullptr);

    // The shown text of the value line `index` (caption, ": " and value).
    QString LineText(int index) const;
    int LineCount() const { return int(lines_.size()); }

private:
    QList<QLabel *> lines_;
};

// Opens the information window (one at a time; an open one comes to the front).
void ShowProgramInfo(QWidget *parent);
