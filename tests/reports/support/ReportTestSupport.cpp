/*
 * Support code shared by the report tests. At static initialisation it appends a gtest listener
 * that gives every test its own work directory and fresh logging, and removes the directory when
 * the test ends. runTool runs an external program with a 30-second limit and turns a timeout or a
 * nonzero exit into a test failure without stopping the test. pdfToText, pdfWords and pdfPageCount
 * are built on the output of pdftotext and pdfinfo. addText places a named text object on a band
 * and returns it.
 */
#include "ReportTestSupport.h"

#include "core/Zeb_Log.h"
#include "reports/ReportBand.h"
#include "reports/ReportText.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Every test works in a fresh work directory of its own, with its own log,
// so that nothing lands in the directory the tests were started from.
class WorkDirectoryPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        work = std::make_unique<ScopedWorkDir>();
        // Reset after the new directory exists, so the test's log is created inside it.
        ResetLogging();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { work.reset(); }

private:
    std::unique_ptr<ScopedWorkDir> work;
};

// The variable exists only so the lambda runs before any test; gtest owns the listener once it is
// appended.
const auto *const workDirectories = [] {
    auto *listener = new WorkDirectoryPerTest;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}();
} // namespace

QString runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // 30000 ms; these are EXPECTs, so a hanging or failing tool still returns whatever output it
    // wrote.
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfToText(const QString &pdfPath)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

QList<PdfWord> pdfWords(const QString &pdfPath)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    QList<PdfWord> words;
    static const QRegularExpression pageStart(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // Splitting at "<page " leaves the text before the first page at index 0, so the loop starts
    // at 1 and page numbers count from 1.
    const QStringList pages = html.split(pageStart);
    for (int page = 1; page < pages.size(); ++page) {
        auto matches = word.globalMatch(pages.at(page));
        while (matches.hasNext()) {
            const auto match = matches.next();
            PdfWord found;
            found.page = page;
            found.box = QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                               QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
            QString text = match.captured(5);
            // pdftotext escapes XML characters inside words, so the word text is turned back into
            // plain characters.
            text.replace(QLatin1String("&amp;"), QLatin1String("&"))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"));
            found.text = text;
            words << found;
        }
    }
    return words;
}

int pdfPageCount(const QString &pdfPath)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdfPath});
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a "Pages:" line the capture is empty and the count is 0.
    return pages.match(info).captured(1).toInt();
}

ReportText *addText(ReportBand *band, const QString &name, const QString &text, const QRectF &bounds)
{
    auto object = std::make_unique<ReportText>();
    object->name = name;
    object->text = text;
    object->setBounds(bounds);
    // The cast relies on addObject returning the object it was given, now owned by the band.
    return static_cast<ReportText *>(band->addObject(std::move(object)));
}
