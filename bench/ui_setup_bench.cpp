// The settings window and the field properties editor's write path, each
// beside a plain twin doing the same work:
//   Setup/Window          the settings window with the core pages registered,
//                         created and shown on "Allgemeines" (tree from
//                         [SETUPITEMS], every page built, the first one loaded);
//   Setup/WindowPlain     the same widget tree (tree, stack, the same page
//                         classes) built and shown without the registry and
//                         without reading a setting;
//   FieldProps/Apply      "Übernehmen" of one control: the changed keys of its
//                         section written through the editor's write path and
//                         the table settings file saved (merging save);
//   FieldProps/ApplyPlain a tZeb_IniFile writing the same keys and saving.
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "ui/Zeb_FieldPropertyFrame.h"
#include "ui/Zeb_SetupForm.h"
#include "ui/Zeb_SetupPages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

QString g_work;

void WriteUtf8File(const QString &name, const QString &text)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// A table settings file of a mask of 80 fields, as a real one looks.
QString settingsText()
{
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("[FIELD-Feld%1]\r\nCaption=Feld %1\r\nWidth=120\r\nFontStyle=Bold,-Italic\r\n"
                               "Kopf.TabOrder=%1\r\n")
                    .arg(i);
    return text + QStringLiteral("[MASKFIELDNAMES]\r\nFeld1=Erstes Feld\r\n");
}

void SetupWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto *form = new TKalvo_SetupForm(nullptr);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form->CurrentPage());
        delete form;
    }
}

void SetupWindowPlain(benchmark::State &state)
{
    for (auto _ : state) {
        auto *form = new QWidget;
        auto *tree = new QTreeWidget(form);
        auto *stack = new QStackedWidget(form);
        auto *root = new QTreeWidgetItem(tree, {QStringLiteral("Grundeinstellung")});
        for (const char *caption : {"Allgemeines", "Datenbank", "EMail", "Sicherheit", "Drucken", "Debug"})
            new QTreeWidgetItem(root, {QString::fromLatin1(caption)});
        new QTreeWidgetItem(tree, {QStringLiteral("Kalvorix")});
        stack->addWidget(new TZeb_SetupGeneral(stack));
        stack->addWidget(new TZeb_SetupSecurityFrame(stack));
        stack->addWidget(new TZeb_SetupPrinting(stack));
        stack->addWidget(new TZeb_SetupKalvoGeneralFrame(stack));
        stack->addWidget(new TSetupFrame_Debug(stack));
        auto *layout = new QHBoxLayout(form);
        layout->addWidget(tree);
        layout->addWidget(stack, 1);
        form->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(stack->currentWidget());
        delete form;
    }
}

TZebFieldProperties edited(const TZebFieldProperties &before, int round)
{
    TZebFieldProperties after = before;
    after.bold = !before.bold;
    after.maskCaption = QStringLiteral("Maske %1").arg(round);
    after.pictureMask = round % 2 ? QStringLiteral(">cccc") : QStringLiteral("cccc");
    after.hint = QStringLiteral("Hinweis %1").arg(round);
    return after;
}

void FieldPropsApply(benchmark::State &state)
{
    const QString name = g_work + QStringLiteral("/Apply.INI");
    WriteUtf8File(name, settingsText());
    tIniVarFile file(name, 200, false, false);
    tZeb_IniFile *settings = file.MainFile();
    TZebFieldProperties before = ReadFieldProperties(settings, QStringLiteral("FIELD-Feld1"), QStringLiteral("Feld1"));
    int round = 0;
    for (auto _ : state) {
        const TZebFieldProperties after = edited(before, ++round);
        WriteFieldProperties(settings, before, after, false);
        settings->EraseSection(QStringLiteral("Browser"));
        if (!settings->UpdateFile())
            state.SkipWithError("not saved");
        before = after;
    }
}

void FieldPropsApplyPlain(benchmark::State &state)
{
    const QString name = g_work + QStringLiteral("/Plain.INI");
    WriteUtf8File(name, settingsText());
    // Opened as the table settings files are (comments stripped, saved when changed).
    tZeb_IniFile settings(name, true, false, true);
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString section = QStringLiteral("FIELD-Feld1");
        settings.WriteString(section, QStringLiteral("FontStyle"),
                             round % 2 ? QStringLiteral("-Bold,-Italic") : QStringLiteral("Bold,-Italic"));
        settings.WriteString(section, QStringLiteral("Picturemask"),
                             round % 2 ? QStringLiteral(">cccc") : QStringLiteral("cccc"));
        settings.WriteString(section, QStringLiteral("Hint"), QStringLiteral("Hinweis %1").arg(round));
        settings.WriteString(QStringLiteral("MASKFIELDNAMES"), QStringLiteral("Feld1"),
                             QStringLiteral("Maske %1").arg(round));
        if (!settings.UpdateFile())
            state.SkipWithError("not saved");
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_work = dir.path();
    QDir::setCurrent(g_work);
    ProcessIdentity identity = Identity();
    identity.programName = QStringLiteral("Kalvorix");
    identity.workDir = g_work + QLatin1Char('/');
    SetProcessIdentity(identity);
    WriteUtf8File(g_work + QStringLiteral("/Kalvorix.INI"), QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n"));
    OpenMainConfiguration();
    OpenIniVariables();
    TKalvo_SetupForm::EnsureItem1();
    RegisterCoreSetupPages();

    benchmark::RegisterBenchmark("Setup/Window", SetupWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("Setup/WindowPlain", SetupWindowPlain)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("FieldProps/Apply", FieldPropsApply)->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("FieldProps/ApplyPlain", FieldPropsApplyPlain)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ClearSetupPages();
    CloseIniVariables();
    CloseMainConfiguration();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
