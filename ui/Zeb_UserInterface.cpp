/*
 * Answers the core user-interface requests with Qt widgets: message boxes, the password prompt,
 * the progress window, the date picker and the list chooser. TWidgetUserInterface passes each
 * request to this layer's dialog functions and turns the QObject owner into a widget, or null,
 * with qobject_cast. InstallWidgetUserInterface hands InstallUserInterface one static instance
 * that lives until the program ends.
 */
#include "ui/Zeb_UserInterface.h"

#include "ui/Zeb_DatePickForm.h"
#include "ui/Zeb_Dialogs.h"
#include "ui/Zeb_ListBoxForm.h"
#include "ui/Zeb_ProgressForm.h"
#include "ui/Zeb_Startup.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

QWidget *asWidget(QObject *object)
{
    // Null for a null object or for one that is not a widget.
    return qobject_cast<QWidget *>(object);
}

QMessageBox::Icon iconOf(BoxKind kind)
{
    // Information is the fallback, also for values outside the listed kinds.
    switch (kind) {
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Question:
        return QMessageBox::Question;
    case BoxKind::Information:
        break;
    }
    return QMessageBox::Information;
}

bool widgetApplication()
{
    // True only when the application object is a QApplication; widgets cannot be shown under a
    // plain core or GUI application.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

class TWidgetUserInterface final : public TUserInterface {
public:
    bool NeverBlocks() const override
    {
        // Blocks never happen without widgets, or on the offscreen and minimal platforms, where no
        // one can answer a dialog.
        if (!widgetApplication())
            return true;
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    }

    void Beep() override
    {
        if (widgetApplication())
            QApplication::beep();
    }

    MsgButton ShowBox(BoxKind kind, const QString &text, const QList<MsgButton> &buttons, QObject *control) override
    {
        QMessageBox::StandardButtons standard;
        // Yes and No, for example, combine into the flag set Yes|No.
        for (MsgButton button : buttons)
            standard |= ToStandardButton(button);
        QWidget *widget = asWidget(control);
        // The box belongs to the control's top-level window, or else to the active window.
        TZebMessageBox box(iconOf(kind), text, standard, widget ? widget->window() : QApplication::activeWindow());
        return FromStandardButton(static_cast<QMessageBox::StandardButton>(box.exec()));
    }

    bool AskPassword(QObject *owner, const QString &expectedPassword, const QString &prompt,
                     const QString &caption) override
    {
        return RunPasswordDialog(asWidget(owner), expectedPassword, prompt, caption);
    }

    void ShowProgress(const QString &caption, int maximum1, const QString &name1, int maximum2, const QString &name2,
                      const QString &info, bool autoClose) override
    {
        // No progress window opens without widgets; updates and closing are still passed on.
        if (widgetApplication())
            OpenProgressWindow(caption, maximum1, name1, maximum2, name2, info, autoClose);
    }

    bool UpdateProgress(int position1, const QString &status, int position2) override
    {
        return UpdateProgressWindow(position1, status, position2);
    }

    void CloseProgress() override { CloseProgressWindow(); }

    bool PickDate(QObject *control, QDate &date, const QString &caption, const QDate &startDate) override
    {
        return RunDatePickForm(asWidget(control), date, caption, startDate);
    }

    int ChooseFromList(QObject *owner, QStringList &items, int initialIndex, bool showButtons, const QString &caption,
                       TColor colour, QString &text, const QString &markers) override
    {
        return RunListBoxForm(asWidget(owner), items, initialIndex, showButtons, caption, colour, text, markers);
    }
};

} // namespace

void InstallWidgetUserInterface()
{
    // Built on the first call; later calls install the same object again.
    static TWidgetUserInterface userInterface;
    InstallUserInterface(&userInterface);
}
