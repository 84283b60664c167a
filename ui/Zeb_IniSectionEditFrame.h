#pragma once

#include "ui/Zeb_BaseFrame.h"

#include <functional>

class QListWidget;
class QPushButton;
class QTableWidget;
class tZeb_MemIniFile;

// Edits the sections of an INI file as name/value pairs: the list on the left
// shows the sections that pass the include and exclude patterns (as
// ReadSectionsFiltered takes them), the grid the lines of the chosen one. F2
// or a double click makes the grid editable, Escape ends editing.
// "Übernehmen" replaces the section's keys by the edited pairs (each value
// cut at its first ";" and trimmed); "verwerfen" shows the file's lines again.
// Choosing another section with unapplied edits asks question 2103 and
// applies them on "Ja". The file is changed in memory; its owner saves it.
class TZeb_IniSectionEditFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TZeb_IniSectionEditFrame(QWidget *parent = nullptr);

    // The file is not owned; `onChange` is called after every edit.
    void SetIniFile(tZeb_MemIniFile *file, const QString &include, const QString &exclude,
                    std::function<void()> onChange = {});
    void SelectSection(const QString &section);
    QString CurrentSection() const { return section_; }
    bool Pending() const { return pending_; }
    bool Editing() const;
    void SetEditing(bool on);
    // Writes the shown pairs into the section (nothing when not pending).
    void ApplyPending();
    void Discard();

    QListWidget *SectionList() const { return sections_; }
    QTableWidget *Grid() const { return grid_; }
    QPushButton *ApplyButton() const { return apply_; }
    QPushButton *DiscardButton() const { return discard_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSections();
    void showSection(const QString &section);
    void setPending(bool on);

    tZeb_MemIniFile *file_ = nullptr;
    std::function<void()> onChange_;
    QListWidget *sections_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QPushButton *apply_ = nullptr;
    QPushButton *discard_ = nullptr;
    QString section_;
    QString include_;
    QString exclude_;
    bool pending_ = false;
    bool filling_ = false;
};
