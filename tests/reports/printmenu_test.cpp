/*
 * Checks the print-menu and report rule functions: reading and writing job lines of the print-menu
 * INI file, turning a job into the pipe-separated job text and reading that text back as a
 * request, matching preselections with captions, the TPopUpItems store over DRUCKMENUS.INI, and
 * the helpers that choose a printer, name report data sets and split export targets. Most tests
 * are tables of cases run under SCOPED_TRACE, so a failure names its input. The store tests write
 * INI files into a ScopedWorkDir and read the results back with tZeb_IniFile.
 */
#include "tests/support/PrintQt.h"
#include "tests/support/TestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "reports/Zeb_FR3Rules.h"
#include "reports/Zeb_PrintMenus.h"

#include <gtest/gtest.h>

// Job lines as the file holds them, the fields read from them and the job
// text the print dialog makes of them for the table "Verkauf".
TEST(PrintMenus, JobLinesGiveFieldsAndJobTexts)
{
    // Fields of a line in order: caption, report file, a third field not used here, dialog flag,
    // printer, copies, commands, locks, parameter, report flag; "<Windows default>" reads as no
    // printer and "N" as no dialog.
    struct Case {
        const char *line;
        const char *caption;
        const char *file;
        const char *printer;
        int copies;
        bool dialog;
        const char *locks;
        const char *parameter;
        bool report;
        const char *jobText;
    };
    // The job text is file|printer|copies|dialog|commands|parameter, with one blank for an empty
    // printer, command list or parameter; commands are joined by ';' and each one without a braced
    // table name gets the table passed in, here {Verkauf}.
    const Case cases[] = {
        // As the writer writes it: every field but the last followed by a blank.
        {"Rechnung |RECHNUNG.FR3 |Rechnung^\"mit QR\" |TRUE |<Windows default> |1 | | | |FALSE", "Rechnung",
         "RECHNUNG.FR3", "", 1, true, "", "", false, "RECHNUNG.FR3| |1|TRUE| | "},
        // An INI key before the first field is dropped; no extension gets ".FR3".
        {"Job1=Lieferschein |LIEFERSCHEIN |  |FALSE |  |2 |  |0 |Kopie |FALSE", "Lieferschein", "LIEFERSCHEIN.FR3", "",
         2, false, "0", "Kopie", false, "LIEFERSCHEIN.FR3| |2|FALSE| |Kopie"},
        // A printer and commands: quoted without handler, braced and plain.
        {"Etikett |ETI.FR3 | |N |Etiketten Zebra |3 |\"REFRESH ALL\"^{OP-LISTE}CHECK 1^SAVE | |$Param1 |FALSE",
         "Etikett", "ETI.FR3", "Etiketten Zebra", 3, false, "", "$Param1", false,
         "ETI.FR3|Etiketten Zebra|3|FALSE|{Verkauf}REFRESH ALL;{OP-LISTE}CHECK 1;{Verkauf}SAVE|$Param1"},
        // Written by hand with an empty field: the later fields shift left.
        {"Liste|LISTE.FR3||TRUE|Laser|2| | | |TRUE", "Liste", "LISTE.FR3", "2", 1, false, "", "TRUE", false,
         "LISTE.FR3|2|1|FALSE| |TRUE"},
        // Copies that are not a number count as one; a report job.
        {"Umsatz |UMSATZ.FR3 | |FALSE | |viele | |3,meier | |TRUE", "Umsatz", "UMSATZ.FR3", "", 1, false, "3,meier", "",
         true, "UMSATZ.FR3| |1|FALSE| | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TPrintJob job = ParsePrintJobLine(QString::fromUtf8(c.line));
        EXPECT_EQ(job.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(job.reportFile, QString::fromUtf8(c.file));
        EXPECT_EQ(job.printer, QString::fromUtf8(c.printer));
        EXPECT_EQ(job.copies, c.copies);
        EXPECT_EQ(job.printerDialog, c.dialog);
        EXPECT_EQ(job.locks, QString::fromUtf8(c.locks));
        EXPECT_EQ(job.parameter, QString::fromUtf8(c.parameter));
        EXPECT_EQ(job.isReport, c.report);
        EXPECT_EQ(BuildPrintJobText(job, QStringLiteral("Verkauf")), QString::fromUtf8(c.jobText));
        // What the writer writes reads back as the same job.
        EXPECT_EQ(ParsePrintJobLine(FormatPrintJobLine(job)), job);
    }
}

TEST(PrintMenus, AnEmptyFieldSurvivesWritingAndReading)
{
    TPrintJob job;
    job.caption = QStringLiteral("Offerte");
    job.reportFile = QStringLiteral("OFFERTE.FR3");
    job.copies = 2;
    job.parameter = QStringLiteral("Entwurf");
    job.isReport = false;
    const QString line = FormatPrintJobLine(job);
    EXPECT_EQ(line, QStringLiteral("Offerte |OFFERTE.FR3 | |FALSE |<Windows default> |2 | | |Entwurf |FALSE"));
    const TPrintJob back = ParsePrintJobLine(line);
    EXPECT_EQ(back.parameter, QStringLiteral("Entwurf"));
    EXPECT_EQ(back.copies, 2);
    EXPECT_TRUE(back.printer.isEmpty());
}

TEST(PrintMenus, JobTextsAreReadAsTheGridFrameRunsThem)
{
    struct Case {
        const char *jobText;
        bool automatic;
        const char *param1;
        const char *file;
        const char *printer;
        int copies;
        bool dialog;
        QStringList commands;
        const char *parameter;
        int mode;
    };
    // Job text fields in order: file, printer, copies, dialog, commands split on ';', parameter,
    // mode word; the cases map ePrint to 0, ePreview to 1 and ePrepare to 2, and a missing mode to
    // 0.
    const Case cases[] = {
        {"RE.FR3| |2|TRUE|{Verkauf}REFRESH;{OP-LISTE}CHECK 1|Nr=$Param1|ePrint",
         false,
         "4711",
         "RE.FR3",
         "",
         2,
         true,
         {QStringLiteral("{Verkauf}REFRESH"), QStringLiteral("{OP-LISTE}CHECK 1")},
         "Nr=4711",
         0},
        // Without a value "$Param1" becomes a single blank.
        {"RE.FR3| |1|TRUE| |Nr=$Param1.|ePreview", false, "", "RE.FR3", "", 1, true, {}, "Nr= .", 1},
        // An automatic action never shows the print dialog.
        {"LS.FR3|Laser|x|TRUE| | |ePrepare", true, "", "LS.FR3", "Laser", 1, false, {}, "", 2},
        // Three fields: no commands are read from a text of five or fewer.
        {"LS.FR3|Laser|3", false, "", "LS.FR3", "Laser", 3, true, {}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.jobText);
        const TPrintJobRequest request =
            ReadPrintJobText(QString::fromUtf8(c.jobText), c.automatic, QString::fromUtf8(c.param1));
        EXPECT_EQ(request.reportFile, QString::fromUtf8(c.file));
        EXPECT_EQ(request.printer, QString::fromUtf8(c.printer));
        EXPECT_EQ(request.copies, c.copies);
        EXPECT_EQ(request.printDialog, c.dialog);
        EXPECT_EQ(request.commands, c.commands);
        EXPECT_EQ(request.parameter, QString::fromUtf8(c.parameter));
        EXPECT_EQ(request.mode, c.mode);
    }
}

TEST(PrintMenus, ACallersParameterReplacesFieldSix)
{
    const QString text = QStringLiteral("RE.FR3| |1|TRUE| |Original|ePrint");
    // The replaced text gains a trailing '|'; the next line shows the parameter still reads back
    // from field six.
    const QString replaced = ReplacePrintJobParameter(text, QStringLiteral("4711"));
    EXPECT_EQ(replaced, QStringLiteral("RE.FR3| |1|TRUE| |4711|ePrint|"));
    EXPECT_EQ(ReadPrintJobText(replaced, false, QString()).parameter, QStringLiteral("4711"));
}

TEST(PrintMenus, PreselectionsMatchCaptionsWrittenTogether)
{
    struct Case {
        const char *preselection;
        const char *caption;
        const char *parameter;
        const char *matches;
    };
    const Case cases[] = {
        {"02-Proforma Rechnung m. MWSt.", "02-Proforma Rechnung m. MWSt.", "", "02-Proforma Rechnung m. MWSt."},
        {"rechnungkopie", "rechnungkopie", "", "Rechnung [Kopie]"},
        {"Rechnung(4711)", "Rechnung", "4711", "Rechnung"},
        {"Lieferschein[Entwurf]", "Lieferschein", "Entwurf", "Liefer-Schein"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preselection);
        // A caption followed by "(…)" or "[…]" gives that bracket's content as the parameter.
        const TPrintPreselection pre = ParsePrintPreselection(QString::fromUtf8(c.preselection));
        EXPECT_EQ(pre.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(pre.parameter, QString::fromUtf8(c.parameter));
        // PrintCaptionKey ignores case, blanks, hyphens and brackets in these cases, but keeps
        // digits, so "Rechnung 2" stays a different caption.
        EXPECT_EQ(PrintCaptionKey(pre.caption), PrintCaptionKey(QString::fromUtf8(c.matches)));
    }
    EXPECT_NE(PrintCaptionKey(QStringLiteral("Rechnung")), PrintCaptionKey(QStringLiteral("Rechnung 2")));
}

TEST(PrintMenus, TheStoreKeepsFormsBeforeReportsAndWritesTheSection)
{
    ScopedWorkDir work;
    WriteUtf8(work.filePath(QStringLiteral("DRUCKMENUS.INI")),
              QStringLiteral("[Adressen]\n"
                             "Liste |ADRLISTE.FR3 | |FALSE | |1 | | | |TRUE\n"
                             "Brief=Brief |BRIEF.FR3 | |TRUE | |1 | | | |FALSE\n"
                             "Etikett |ETIKETT.FR3 | |FALSE |Zebra |2 | |0 | |FALSE\n"
                             "[Lager]\n"
                             "Bestellung |BESTELLUNG.FR3 | |FALSE | |1 | | | |FALSE\n"));
    // The "Brief=" key is dropped when reading; Jobs(false) holds Brief and Etikett and Jobs(true)
    // the report job Liste.
    TPopUpItems items(QStringLiteral("DRUCKMENUS.INI"), QStringLiteral("Adressen"), true);
    ASSERT_EQ(items.Jobs(false).size(), 2);
    ASSERT_EQ(items.Jobs(true).size(), 1);
    EXPECT_EQ(items.Jobs(false).at(0).caption, QStringLiteral("Brief"));
    // Field takes a caption, matched without regard to case, or an index; field 5 is the printer
    // and field 8 the locks.
    EXPECT_EQ(items.Field(false, QStringLiteral("etikett"), 5), QStringLiteral("Zebra"));
    EXPECT_EQ(items.Field(false, 1, 8), QStringLiteral("0"));
    EXPECT_EQ(items.IndexOf(true, QStringLiteral("Liste")), 0);

    // Swapping puts Etikett before Brief; SetJob with the index 99, past the list, adds
    // Serienbrief after them, and its file gets ".FR3".
    items.Swap(false, 0, 1);
    TPrintJob added;
    added.caption = QStringLiteral("Serienbrief");
    added.reportFile = QStringLiteral("SERIE");
    items.SetJob(99, added);
    ASSERT_TRUE(items.Save());

    const QStringList lines = tZeb_IniFile(work.filePath(QStringLiteral("DRUCKMENUS.INI")), false, true, false)
                                  .ReadSectionValues(QStringLiteral("Adressen"));
    // Save writes the non-report jobs first and the report job last.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Etikett |")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Brief |")));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Serienbrief |SERIE.FR3 |")));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("Liste |")));
    // The other table's section stays.
    EXPECT_EQ(TPopUpItems(QString(), QStringLiteral("Lager"), true).Jobs(false).size(), 1);
}

TEST(PrintMenus, CaptionsAreCheckedAndReportJobsTakeTheirReportsSection)
{
    ScopedWorkDir work;
    WriteUtf8(work.filePath(QStringLiteral("DRUCKMENUS.INI")),
              QStringLiteral("[Verkauf]\n"
                             "Rechnung |RE.FR3 | |FALSE | |1 | | | |FALSE\n"
                             "Umsatz |UMSATZ.FR3 | |FALSE | |1 | | | |TRUE\n"
                             "Offen |OFFEN.FR3 | |FALSE | |1 | | | |TRUE\n"));
    WriteUtf8(work.filePath(QStringLiteral("VerkaufReports.INI")),
              QStringLiteral("[Umsatz]\nSpalten=3\n[Offen]\nSpalten=2\n"));
    TPopUpItems items(QString(), QStringLiteral("Verkauf"), true);
    struct Case {
        bool reports;
        int index;
        const char *caption;
        int error;
    };
    // Index is the job being edited within the chosen list, so a job may keep its own caption;
    // Rechnung at -1 in the report list finds no match there. Duplicates, even with other case and
    // blanks, give 2902; a blank caption or one holding '=' or '|' gives 2903.
    const Case cases[] = {
        {false, 0, "Rechnung", 0}, {false, -1, " rechnung ", 2902}, {true, -1, "Rechnung", 0}, {false, 0, "  ", 2903},
        {false, 0, "A=B", 2903},   {false, 0, "A|B", 2903},         {true, 1, "Umsatz", 2902}, {true, 1, "Offen", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(items.CheckCaption(c.reports, c.index, QString::fromUtf8(c.caption)), c.error);
    }
    // Deleting the first report job, Umsatz, also removes its section from VerkaufReports.INI and
    // leaves Offen's.
    ASSERT_TRUE(items.DeleteAndSave(true, 0));
    const tZeb_IniFile reportsFile(work.filePath(QStringLiteral("VerkaufReports.INI")), false, true, false);
    EXPECT_FALSE(reportsFile.SectionExists(QStringLiteral("Umsatz")));
    EXPECT_TRUE(reportsFile.SectionExists(QStringLiteral("Offen")));
    TPopUpItems reread(QString(), QStringLiteral("Verkauf"), true);
    EXPECT_EQ(reread.Jobs(true).size(), 1);
    EXPECT_EQ(reread.Jobs(false).size(), 1);
}

TEST(ReportRules, PrinterChoice)
{
    const QStringList installed{QStringLiteral("Laser"), QStringLiteral("Zebra Etiketten"), QStringLiteral("PDF")};
    struct Case {
        const char *stored;
        int current;
        const char *requested;
        const char *chosen;
    };
    // A stored name found among the installed printers without regard to case wins and is returned
    // as stored; otherwise a nonempty requested name, trimmed, is taken over the current index,
    // and with nothing requested an out-of-range current index gives an empty name.
    const Case cases[] = {
        // An installed stored printer wins over the job's printer.
        {"Zebra Etiketten", 0, "PDF", "Zebra Etiketten"},
        {"zebra etiketten", 0, "", "zebra etiketten"},
        // Not installed: the current printer, then the job's printer.
        {"Default", 2, "", "PDF"},
        {"Default", 0, "Zebra Etiketten", "Zebra Etiketten"},
        {"Weg", 5, "", ""},
        {"", 1, " Laser ", "Laser"},
        // A part of an installed name is not installed.
        {"Zebra", 0, "", "Laser"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(
            ChooseReportPrinter(QString::fromUtf8(c.stored), installed, c.current, QString::fromUtf8(c.requested)),
            QString::fromUtf8(c.chosen));
    }
}

TEST(ReportRules, DataSetNamesOfTablesDifferingInBlanksOrUmlauts)
{
    const QStringList tables{QStringLiteral("Kunden Liste"), QStringLiteral("KundenListe"), QStringLiteral("Bücher"),
                             QStringLiteral("Buecher"), QStringLiteral("Maß-Tabelle")};
    QStringList names;
    for (int i = 0; i < tables.size(); ++i)
        names << ReportDataSetUserName(tables.at(i), names, i + 1);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("KundenListe"), QStringLiteral("KundenListe2"), QStringLiteral("Buecher"),
                           QStringLiteral("Buecher4"), QStringLiteral("Mass-Tabelle")}));
    // The component name joins "frxDB", the number, '_' and the user name without its hyphen.
    EXPECT_EQ(ReportDataSetComponentName(names.at(4), 5), QStringLiteral("frxDB5_MassTabelle"));
}

TEST(ReportRules, ExportTargetsKeepTheNameInsideItsFolder)
{
    struct Case {
        const char *name;
        const char *format;
        const char *folder;
        const char *file;
    };
    // In these cases the folder ends at the backslash or, without one, at the last slash; in the
    // remaining name a slash or tab becomes '_', and a name without an extension gets the format
    // in lower case.
    const Case cases[] = {
        {"Export\\Rechnung 12/2026.pdf", "PDF", "Export", "Rechnung 12_2026.pdf"},
        {"Export/PDF/Rechnung.pdf", "PDF", "Export/PDF", "Rechnung.pdf"},
        {"Liste", "CSV", "", "Liste.csv"},
        {"Belege\\x\ty", "PDF", "Belege", "x_y.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportTarget target = SplitExportTarget(QString::fromUtf8(c.name), QString::fromUtf8(c.format));
        EXPECT_EQ(target.folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(target.fileName, QString::fromUtf8(c.file));
    }
}
