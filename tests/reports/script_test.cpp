/*
 * Tests the report scripting layer. ScriptedReport builds a report with one master-data band over
 * a two-row in-memory data set and registers three functions. It sends every call of them to one
 * handler that records the call, rounds for FROUND and throws for FAILS. Each test sets a template
 * script, a before-print script or a text expression, runs prepare(), and checks the prepared
 * texts, report variables, recorded calls or error strings. ExportingReport replaces the handler
 * so that doExport really exports, which lets the export-folder tests see where files land.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "reports/Report.h"
#include "reports/ReportMemoryDataSet.h"
#include "reports/ReportText.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// One recorded call of a registered function: the name as the handler receives it, which the tests
// compare in upper case, and the argument list after omitted arguments were filled with their
// defaults.
struct Call {
    QString name;
    QVariantList args;
};

// Fixture shared by most tests; its constructor leaves a report that can be prepared at once, with
// every registered function call appended to calls.
class ScriptedReport {
public:
    // The data set is named "Data" here, the name the band's dataSetName and every <Data."...">
    // expression in the tests refer to.
    ScriptedReport() : data(QStringLiteral("Data"), {QStringLiteral("Name"), QStringLiteral("Preis")})
    {
        // Only the file part of this name appears in errors, which is why every expected error
        // starts with "Kunde.FR3:".
        report.setFileName(QStringLiteral("/reports/Kunde.FR3"));
        page = report.design().addPage(QStringLiteral("Page1"));
        auto band = std::make_unique<ReportBand>(ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"));
        band->height = 20;
        band->dataSetName = QStringLiteral("Data");
        // page and master are non-owning pointers; the design owns the page, and the page owns the
        // band.
        master = page->addBand(std::move(band));
        // Two rows, so the master band prints twice; the second has a negative price, which the
        // before-print visibility test uses to hide that row's price.
        data.appendRow({QStringLiteral("Sencha"), 12.345});
        data.appendRow({QStringLiteral("Rabatt"), -5.0});
        report.addDataSet(&data);
        ReportFunctions &functions = report.functions();
        // Signatures use Pascal-style declarations, and add() returns false when one cannot be
        // parsed, so these checks catch a malformed string in the fixture itself.
        EXPECT_TRUE(functions.add(QStringLiteral("Function FRound(Value:Double;Decimals:Integer):Double"),
                                  QStringLiteral("NewFunctions"), QStringLiteral("Round the value to n decimals")));
        // PageNumbers and ShowDialog have defaults, so a script may call doExport with only two
        // arguments.
        EXPECT_TRUE(functions.add(QStringLiteral("Procedure doExport(ExportFormat:String;ExportFileName:String;"
                                                 "PageNumbers:String='';ShowDialog:Boolean=True)"),
                                  QStringLiteral("Export & E-Mail"), QStringLiteral("Export report")));
        EXPECT_TRUE(functions.add(QStringLiteral("Function Fails(Text:String):String"), QStringLiteral("Debug"),
                                  QStringLiteral("throws")));
        // Every call is recorded before dispatch, so a call that then throws still appears in
        // calls; names arrive upper-cased, whatever case the script used.
        functions.handler = [this](const QString &name, const QVariantList &args) -> QVariant {
            calls.append({name, args});
            if (name == QLatin1String("FROUND")) {
                // FRound(12.345, 2) scales by 100, rounds, and divides back, giving the 12.35 the
                // first test expects; FRound(-5, 1) stays -5.
                const double factor = std::pow(10.0, args.value(1).toInt());
                return std::round(args.value(0).toDouble() * factor) / factor;
            }
            if (name == QLatin1String("FAILS"))
                throw std::runtime_error("kaputt");
            // Any other function, such as DOEXPORT, gives the script an invalid QVariant.
            return QVariant();
        };
    }

    // Texts of the prepared items on the first page, in the order they were printed; value(0)
    // yields an empty page, and so an empty list, when nothing was prepared.
    QStringList texts() const
    {
        QStringList result;
        for (const PreparedItem &item : report.preparedPages().pages.value(0).items)
            result << item.text;
        return result;
    }

    Report report;
    ReportMemoryDataSet data;
    ReportPage *page = nullptr;
    ReportBand *master = nullptr;
    QList<Call> calls;
};
} // namespace

// The main script runs once before printing, so Rabatt holds 12.35 in both rows, while counter
// lives on between expression evaluations and numbers the rows 1 and 2; prices print with a
// decimal comma.
TEST(Scripts, SetVariableAndCallRegisteredFunction)
{
    ScriptedReport fixture;
    fixture.report.design().script =
        QStringLiteral("Set('Rabatt', FRound(12.345, 2));\n"
                       "var counter = 0;\n"
                       "function nextNumber() { counter = counter + 1; return counter; }\n");
    addText(fixture.master, QStringLiteral("Line"),
            QStringLiteral("[nextNumber()]: [<Data.\"Name\">] [FRound(<Data.\"Preis\">, 1)] [Rabatt]"),
            QRectF(0, 0, 600, 20));
    ASSERT_TRUE(fixture.report.prepare()) << fixture.report.errors().join('\n').toStdString();
    EXPECT_EQ(fixture.texts(),
              (QStringList{QStringLiteral("1: Sencha 12,3 12,35"), QStringLiteral("2: Rabatt -5 12,35")}));
    EXPECT_DOUBLE_EQ(fixture.report.variables().value(QStringLiteral("Rabatt")).toDouble(), 12.35);
    // One call from the main script plus one FRound per printed row from the text expression gives
    // three.
    ASSERT_EQ(fixture.calls.size(), 3);
    EXPECT_EQ(fixture.calls[0].name, QStringLiteral("FROUND"));
    EXPECT_EQ(fixture.calls[0].args, (QVariantList{12.345, 2}));
    // calls[1] is the first row's FRound(<Data."Preis">, 1), so its second argument is the literal
    // 1.
    EXPECT_EQ(fixture.calls[1].args.value(1).toInt(), 1);
}

TEST(Scripts, MissingArgumentsTakeTheirDefaults)
{
    ScriptedReport fixture;
    fixture.report.design().script = QStringLiteral("doExport('PDF', 'out/rechnung.pdf');");
    ASSERT_TRUE(fixture.report.prepare()) << fixture.report.errors().join('\n').toStdString();
    ASSERT_EQ(fixture.calls.size(), 1);
    EXPECT_EQ(fixture.calls[0].name, QStringLiteral("DOEXPORT"));
    // The omitted PageNumbers default '' arrives as a null QString and ShowDialog's True as the
    // bool true.
    EXPECT_EQ(fixture.calls[0].args,
              (QVariantList{QStringLiteral("PDF"), QStringLiteral("out/rechnung.pdf"), QString(), true}));
}

// A template's script exports through the program's doExport function.
class ExportingReport : public ScriptedReport {
public:
    // The base constructor has already run, so this handler replaces the recording one; calls
    // stays empty for these reports, and names other than DOEXPORT return nothing.
    explicit ExportingReport(const QString &target)
    {
        report.functions().handler = [this](const QString &name, const QVariantList &args) -> QVariant {
            if (name != QLatin1String("DOEXPORT"))
                return QVariant();
            ExportOptions options;
            options.fileName = args.value(1).toString();
            // The first script argument picks the export format and the second the file name;
            // exportTo's result is handed back to the script.
            return report.exportTo(args.value(0).toString(), options);
        };
        auto band = std::make_unique<ReportBand>(ReportBand::Kind::ReportSummary, QStringLiteral("Summe"));
        band->height = 20;
        // The pages exist by the time the summary prints.
        band->beforePrint = QStringLiteral("doExport('PDF', '%1');").arg(target);
        page->addBand(std::move(band));
    }
};

// Relative names resolve below the export folder; anything that ends up outside it must be refused
// with one error and no file written.
TEST(Scripts, ExportsOfAScriptStayBelowTheExportFolder)
{
    ScopedWorkDir work;
    // The export folder these cases expect is Export below the work directory, the one in effect
    // when no setting names another.
    const QString exportFolder = work.filePath(QStringLiteral("Export"));
    // A name no other run uses, since an unguarded export would write it beside the work directory.
    const QString unique = QFileInfo(work.path()).fileName() + QStringLiteral("-aussen.pdf");
    struct Case {
        QString target; // as the script names it
        bool written;
    };
    // Cases in order: relative inside, absolute inside, escape by a leading "..", escape by ".."
    // after a subfolder, absolute in the work directory, and a sibling Export-alt whose path
    // shares the folder's name as a plain prefix.
    const Case cases[] = {
        {QStringLiteral("Rechnungen/R17.pdf"), true},
        {exportFolder + QStringLiteral("/R18.pdf"), true},
        {QStringLiteral("../") + unique, false},
        {QStringLiteral("Rechnungen/../../") + unique, false},
        {work.filePath(QStringLiteral("aussen.pdf")), false},
        {work.filePath(QStringLiteral("Export-alt/R19.pdf")), false},
    };
    for (const Case &c : cases) {
        // Where the file lands: a relative name below the export folder (or, unguarded, the current one).
        const QStringList landings = QFileInfo(c.target).isAbsolute()
                                         ? QStringList{c.target}
                                         : QStringList{QDir::cleanPath(exportFolder + '/' + c.target),
                                                       QDir::cleanPath(work.path() + '/' + c.target)};
        ExportingReport fixture(c.target);
        const bool prepared = fixture.report.prepare();
        const QStringList errors = fixture.report.errors();
        if (c.written) {
            EXPECT_TRUE(prepared) << c.target.toStdString() << ": " << errors.join('\n').toStdString();
            // A written export must land at the first candidate, below the export folder.
            EXPECT_TRUE(QFile::exists(landings.first())) << c.target.toStdString();
            continue;
        }
        EXPECT_FALSE(prepared) << c.target.toStdString();
        for (const QString &landing : landings) {
            EXPECT_FALSE(QFile::exists(landing)) << c.target.toStdString() << " -> " << landing.toStdString();
            // Removing a stray file keeps the work directory's parent clean even when the check
            // above failed.
            QFile::remove(landing);
        }
        // Exactly one error per refused export, and it names the export folder so the user can see
        // where exports are allowed.
        ASSERT_EQ(errors.size(), 1) << c.target.toStdString() << ": " << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.first().contains(QStringLiteral("only below the export folder ") + exportFolder))
            << errors.first().toStdString();
    }
}

// Reads the export folder from the configuration file in the work directory; a relative setting is
// taken relative to that directory.
TEST(Scripts, TheExportFolderIsASetting)
{
    ScopedWorkDir work;
    const QString unique = QFileInfo(work.path()).fileName() + QStringLiteral("-R21.pdf");
    // The setting uses a backslash, and the check below expects the file at Ablage/PDF, so both
    // separators are accepted.
    WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[REPORTS]\nExportFolder=Ablage\\PDF\n"));
    OpenMainConfiguration();
    ExportingReport inside(QStringLiteral("R20.pdf"));
    EXPECT_TRUE(inside.report.prepare()) << inside.report.errors().join('\n').toStdString();
    ExportingReport outside(QStringLiteral("../") + unique);
    EXPECT_FALSE(outside.report.prepare());
    // Both exports ran inside prepare(), so closing the configuration here no longer affects them.
    CloseMainConfiguration();
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("Ablage/PDF/R20.pdf"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("Ablage/")) + unique));
    // Unguarded, the export lands beside the work directory.
    const QString beside = QFileInfo(work.path()).absolutePath() + '/' + unique;
    EXPECT_FALSE(QFile::exists(beside));
    // Removes a file an unguarded export would have left beside the work directory, so it cannot
    // affect later runs.
    QFile::remove(beside);
}

// Before-print scripts run per printed object and row, change only the prepared output, and can
// reach the current object as Sender or by its name.
TEST(Scripts, BeforePrintChangesTheObject)
{
    ScriptedReport fixture;
    ReportText *price =
        addText(fixture.master, QStringLiteral("Preis"), QStringLiteral("[<Data.\"Preis\">]"), QRectF(300, 0, 100, 20));
    // For the second row the price is -5, so its price object is hidden, which leaves three texts
    // instead of four.
    price->beforePrint = QStringLiteral("Sender.Visible = Value('<Data.\"Preis\">') >= 0;");
    ReportText *name =
        addText(fixture.master, QStringLiteral("Name"), QStringLiteral("[<Data.\"Name\">]"), QRectF(0, 0, 200, 20));
    // Line# counts printed rows from 1, so only the second row's name is replaced and turned red.
    name->beforePrint =
        QStringLiteral("if (Get('Line#') == 2) { Name.Text = 'Zeile zwei'; Name.FontColor = '#ff0000'; }");
    ASSERT_TRUE(fixture.report.prepare()) << fixture.report.errors().join('\n').toStdString();
    EXPECT_EQ(fixture.texts(),
              (QStringList{QStringLiteral("12,345"), QStringLiteral("Sencha"), QStringLiteral("Zeile zwei")}));
    // The last prepared item is the second row's name object, the one whose colour the script
    // changed.
    const PreparedItem &last = fixture.report.preparedPages().pages.at(0).items.last();
    EXPECT_EQ(QColor::fromRgba(last.color), QColor(Qt::red));
    // The design itself is untouched by the run.
    EXPECT_TRUE(price->visible);
    EXPECT_EQ(name->text, QStringLiteral("[<Data.\"Name\">]"));
}

// One prepare() collects several errors, each prefixed with the template file name and the failing
// object or "script", with the line inside that script where the engine reports one.
TEST(Scripts, ErrorsNameTemplateObjectAndLine)
{
    ScriptedReport fixture;
    fixture.report.design().script = QStringLiteral("var ok = 1;\n\nthis is not javascript;\n");
    ReportText *text =
        addText(fixture.master, QStringLiteral("Memo1"), QStringLiteral("[<Data.\"Name\">]"), QRectF(0, 0, 200, 20));
    text->beforePrint = QStringLiteral("var a = 1;\nnoSuchFunction();");
    addText(fixture.master, QStringLiteral("Memo2"), QStringLiteral("[Fails('x')]"), QRectF(200, 0, 200, 20));
    // prepare() fails but still produces the page, so the remaining objects print despite the
    // errors.
    EXPECT_FALSE(fixture.report.prepare());
    EXPECT_EQ(fixture.report.preparedPageCount(), 1);
    const QStringList errors = fixture.report.errors();
    // At least three, since the Memo1 and Memo2 errors can repeat for each of the two rows.
    ASSERT_GE(errors.size(), 3) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Kunde.FR3: script: line 3: SyntaxError")))
        << errors[0].toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("Kunde.FR3: Memo1: line 2: ReferenceError: noSuchFunction is not defined")))
        << errors.join('\n').toStdString();
    // A registered function that throws while an expression calls it.
    EXPECT_TRUE(errors.contains(QStringLiteral("Kunde.FR3: Memo2: Fails: kaputt"))) << errors.join('\n').toStdString();
    // The second prepared item, which the expected empty text ties to the object whose Fails call
    // threw.
    EXPECT_EQ(fixture.texts().value(1), QString());
}

// A template name containing %1 and %2 must reach the message unchanged, with nothing substituted
// into it.
TEST(Scripts, ErrorsKeepPercentSignsOfTheTemplateName)
{
    ScriptedReport fixture;
    fixture.report.setFileName(QStringLiteral("/reports/Angebot %1 %2.FR3"));
    fixture.report.design().script = QStringLiteral("var ok = 1;\nnoSuchFunction();");
    EXPECT_FALSE(fixture.report.prepare());
    EXPECT_EQ(fixture.report.errors(),
              QStringList{
                  QStringLiteral("Angebot %1 %2.FR3: script: line 2: ReferenceError: noSuchFunction is not defined")});
}

TEST(Scripts, ExceptionInAFunctionBecomesAScriptError)
{
    ScriptedReport fixture;
    // The exception is thrown while the main script calls Fails; it ends up as one error instead
    // of escaping prepare().
    fixture.report.design().script = QStringLiteral("var r = Fails('x');");
    EXPECT_FALSE(fixture.report.prepare());
    ASSERT_EQ(fixture.report.errors().size(), 1);
    EXPECT_TRUE(fixture.report.errors().first().contains(QStringLiteral("Fails: kaputt")))
        << fixture.report.errors().first().toStdString();
}

TEST(Scripts, ScriptsThatRunTooLongAreStoppedAndTheReportGoesOn)
{
    ScriptedReport fixture;
    // 200 ms per script run; both the main script and the before-print script loop forever.
    fixture.report.scriptTimeLimitMs = 200;
    fixture.report.design().script = QStringLiteral("var turns = 0;\nwhile (true) { turns = turns + 1; }\n");
    ReportText *name =
        addText(fixture.master, QStringLiteral("Memo1"), QStringLiteral("[<Data.\"Name\">]"), QRectF(0, 0, 200, 20));
    name->beforePrint = QStringLiteral("var n = 0;\nfor (;;) { n = n + 1; }");
    addText(fixture.master, QStringLiteral("Memo2"), QStringLiteral("[<Data.\"Preis\">]"), QRectF(200, 0, 200, 20));
    EXPECT_FALSE(fixture.report.prepare());
    const QStringList errors = fixture.report.errors();
    // The engine does not tell the line where it stopped the code.
    const QString stoppedMain = QStringLiteral("Kunde.FR3: script: script stopped after the time limit of 200 ms");
    const QString stoppedMemo = QStringLiteral("Kunde.FR3: Memo1: script stopped after the time limit of 200 ms");
    // One stop for the main script and one for Memo1 in each of the two rows, in print order.
    EXPECT_EQ(errors, (QStringList{stoppedMain, stoppedMemo, stoppedMemo}));
    // Both records are printed, and later scripts run again.
    EXPECT_EQ(fixture.texts(), (QStringList{QStringLiteral("Sencha"), QStringLiteral("12,345"),
                                            QStringLiteral("Rabatt"), QStringLiteral("-5")}));
}

TEST(Scripts, ScriptErrorsAreTracedIntoTheLog)
{
    // The work directory is created before logging is reset, so the fresh log is written inside
    // it.
    ScopedWorkDir dir;
    ResetLogging();
    ScriptedReport fixture;
    fixture.report.design().script = QStringLiteral("noSuchFunction();");
    EXPECT_FALSE(fixture.report.prepare());
    const QString log = ReadUtf8(dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG")));
    const QString expected = QStringLiteral("Kunde.FR3: script: line 1: ReferenceError: noSuchFunction is not defined");
    const qsizetype at = log.indexOf(expected);
    ASSERT_GE(at, 0) << log.toStdString();
    // lastIndexOf returns -1 when the message is on the log's first line, so adding 1 takes the
    // line from its start in either case.
    const QString line = log.mid(log.lastIndexOf(QLatin1Char('\n'), at) + 1);
    EXPECT_TRUE(line.contains(QStringLiteral("[ERROR "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("<Report"))) << line.toStdString();
    // Logging is reset again before dir is removed at the end of the test.
    ResetLogging();
}

// A registered script class gets its methods and properties from Pascal-style signatures and
// routes every member access to one handler with the instance number and the upper-cased member
// name.
TEST(Scripts, RegisteredClassWithMethodsAndProperty)
{
    ScriptedReport fixture;
    QStringList members;
    QHash<QString, QString> values;
    ScriptClass iniClass;
    iniClass.name = QStringLiteral("tZeb_IniFile");
    iniClass.parentName = QStringLiteral("TObject");
    iniClass.methods = {QStringLiteral("contructor create(Filename:string;ReadOnly:Boolean)"),
                        QStringLiteral("procedure free"),
                        QStringLiteral("function ReadString(Section:String;Key:String;Default:String):String"),
                        QStringLiteral("procedure WriteString(Section:String;Key:String;Default:String)")};
    iniClass.properties = {QStringLiteral("FileName:String")};
    QString fileName;
    // Instances are numbered from 1 per created object; the expected list shows Create and new
    // each creating one.
    iniClass.handler = [&](int instance, const QString &member, const QVariantList &args) -> QVariant {
        members << QStringLiteral("%1:%2").arg(instance).arg(member);
        if (member == QLatin1String("CREATE"))
            fileName = args.value(0).toString();
        if (member == QLatin1String("WRITESTRING"))
            values.insert(args.value(0).toString() + '/' + args.value(1).toString(), args.value(2).toString());
        if (member == QLatin1String("READSTRING"))
            return values.value(args.value(0).toString() + '/' + args.value(1).toString(), args.value(2).toString());
        if (member == QLatin1String("FILENAME"))
            return fileName;
        return QVariant();
    };
    fixture.report.addScriptClass(iniClass);
    // Both the Create constructor and new create instances, and parentName is readable on the
    // class object itself.
    fixture.report.design().script = QStringLiteral(
        "var f = tZeb_IniFile.Create('KALVORIX.INI', true);\n"
        "f.WriteString('REPORTS', 'Logo', 'logo.png');\n"
        "Set('ini', f.ReadString('REPORTS', 'Logo', '') + '|' + f.ReadString('X', 'Y', 'def') + '|' + f.FileName);\n"
        "f.Free();\n"
        "var g = new tZeb_IniFile('B.INI', false);\n"
        "Set('parent', tZeb_IniFile.parentName);\n");
    ASSERT_TRUE(fixture.report.prepare()) << fixture.report.errors().join('\n').toStdString();
    EXPECT_EQ(fixture.report.variables().value(QStringLiteral("ini")).toString(),
              QStringLiteral("logo.png|def|KALVORIX.INI"));
    EXPECT_EQ(fixture.report.variables().value(QStringLiteral("parent")).toString(), QStringLiteral("TObject"));
    // The property read f.FileName reaches the handler like a method call, as 1:FILENAME.
    EXPECT_EQ(members,
              (QStringList{QStringLiteral("1:CREATE"), QStringLiteral("1:WRITESTRING"), QStringLiteral("1:READSTRING"),
                           QStringLiteral("1:READSTRING"), QStringLiteral("1:FILENAME"), QStringLiteral("1:FREE"),
                           QStringLiteral("2:CREATE")}));
}

// Signatures are parsed into name, kind and parameter names: lookup ignores case, "A,B,C:String"
// yields three parameters, spaces before the parenthesis are allowed, and text that is no
// signature is rejected without adding an entry.
TEST(ScriptFunctions, SignaturesAreParsed)
{
    ReportFunctions functions;
    EXPECT_TRUE(
        functions.add(QStringLiteral("Function ExtractWord(WordPos:Integer;Line:String;Delimiter:String):String"),
                      QStringLiteral("NewFunctions"), QStringLiteral("Extract the word at Wordpos")));
    EXPECT_TRUE(functions.add(QStringLiteral("Procedure SetEmailAddrCcBcc(Address,CC,BCC:String)"),
                              QStringLiteral("Export & E-Mail"), QStringLiteral("set the E-Mail Address, CC and BCC")));
    EXPECT_TRUE(functions.add(QStringLiteral("Procedure setField     (Table_FieldNameAndValue:String;dummy:String)"),
                              QStringLiteral("NewFunctions"), QStringLiteral("Set desired field")));
    EXPECT_FALSE(functions.add(QStringLiteral("not a signature"), QString(), QString()));
    ASSERT_EQ(functions.entries().size(), 3);
    const ReportFunctions::Entry *extract = functions.find(QStringLiteral("extractword"));
    ASSERT_NE(extract, nullptr);
    EXPECT_TRUE(extract->isFunction);
    EXPECT_EQ(extract->parameters,
              (QStringList{QStringLiteral("WordPos"), QStringLiteral("Line"), QStringLiteral("Delimiter")}));
    EXPECT_EQ(extract->category, QStringLiteral("NewFunctions"));
    EXPECT_EQ(extract->help, QStringLiteral("Extract the word at Wordpos"));
    const ReportFunctions::Entry *mail = functions.find(QStringLiteral("SetEmailAddrCcBcc"));
    ASSERT_NE(mail, nullptr);
    EXPECT_FALSE(mail->isFunction);
    EXPECT_EQ(mail->parameters, (QStringList{QStringLiteral("Address"), QStringLiteral("CC"), QStringLiteral("BCC")}));
    EXPECT_EQ(functions.find(QStringLiteral("setField"))->parameters.size(), 2);
}
