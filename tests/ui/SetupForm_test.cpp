/*
 * Tests the setup window. ParseSetupItems turns SETUPITEMS lines into tree nodes with depth,
 * caption, tag and image numbers. TKalvo_SetupForm keeps ITEM1 in line with its default.
 * RegisterSetupPage stores a page factory and may append the page's node to an ITEM key.
 * TSetupForm builds the tree and a page stack and creates each registered page by tag. It loads a
 * page's values once and, on Apply, writes only pages that validate. FakePage is a minimal page
 * with one edit bound to a [FAKE] key of the main file, and it counts how often it is applied.
 */
#include "support/SetupTestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "ui/Zeb_SetupForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A page with one edit that writes [FAKE] <key> of the main file.
class FakePage : public TSetupFrame {
public:
    // The tag links the page to its tree node, and "Fake" plus the tag is the frame name used in
    // log lines. Every edit calls ReportChange, so the form can mark the page changed and enable
    // Apply.
    FakePage(QWidget *parent, int tag, const QString &key, bool valid)
        : TSetupFrame(parent, tag, QStringLiteral("Fake") + QString::number(tag)), key(key), valid(valid)
    {
        edit = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { ReportChange(); });
    }
    void SetValues() override
    {
        TSetupFrame::SetValues();
        edit->setText(MainIniFile()->ReadString(QStringLiteral("FAKE"), key, QString()));
    }
    void ApplyValues(bool closing) override
    {
        // The call count and the closing flag let the tests check which pages were applied and
        // that Apply(true) passes closing on.
        ++applied;
        lastClosing = closing;
        MainIniFile()->WriteString(QStringLiteral("FAKE"), key, edit->text());
    }
    bool Validate() override { return valid; }
    // This text is shown in the form's problem label when Validate returns false.
    QString ValidationProblem() const override { return QStringLiteral("Wert von ") + key + QStringLiteral(" fehlt"); }

    QString key;
    bool valid;
    QLineEdit *edit = nullptr;
    int applied = 0;
    bool lastClosing = false;
};

// The fields are joined in the order documented in the case rows.
QString nodeText(const SetupNode &node)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(node.depth)
        .arg(node.caption)
        .arg(node.tag)
        .arg(node.image)
        .arg(node.selectedImage)
        .arg(node.stateImage)
        .arg(node.IsGroup() ? 1 : 0);
}

} // namespace

TEST(SetupTree, NodeSpecificationsBecomeNodes)
{
    struct Case {
        QStringList lines;
        QStringList nodes; // depth|caption|tag|image|selected|state|group
    };
    // A missing "+" gives depth 1 and each "+" adds one, so "+++Drei" has depth 4. Missing
    // selected and state images take the image value, as Allgemeines(100\4) gives 4|4|4; with only
    // a tag, all three images are -1. In these rows, group 1 always goes with state -1.
    const Case table[] = {
        {{"ITEM1=Grundeinstellung(0\\0\\0\\-1),+Allgemeines(100\\4)"},
         {"1|Grundeinstellung|0|0|0|-1|1", "2|Allgemeines|100|4|4|4|0"}},
        // braces stand for parentheses; missing numbers take their defaults
        {{"A=Top", "B=++Tief{7\\2\\3}"}, {"3|Tief|7|2|3|2|0"}},
        {{"A=Gruppe(3)"}, {"1|Gruppe|3|-1|-1|-1|1"}},
        // tag -1 and no numbers create no node
        {{"A=Weg(-1\\4),Ohne,+Da(12\\1\\2\\3)"}, {"2|Da|12|1|2|3|0"}},
        // comment lines, lines without "=" and blank entries
        {{"; X=Kommentar(1\\1)", "// Y=Kommentar(2\\2)", "Z", "W=,,+Nur(9\\1),"}, {"2|Nur|9|1|1|1|0"}},
        {{"A=Ebene(4\\0\\0\\0)", "B=+++Drei(5\\1)"}, {"1|Ebene|4|0|0|0|0", "4|Drei|5|1|1|1|0"}},
    };
    for (const Case &c : table) {
        QStringList got;
        for (const SetupNode &node : ParseSetupItems(c.lines))
            got << nodeText(node);
        // Both sides are compared as std::string, so a failure prints the whole node list next to
        // the input lines.
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), c.nodes.join(QLatin1Char(' ')).toStdString())
            << c.lines.join(QLatin1Char('/')).toStdString();
    }
}

class SetupFormTest : public SetupTest {};

TEST_F(SetupFormTest, Item1IsRestoredWhenMissingOrDifferent)
{
    const QString extra = QStringLiteral(",+Mehr(900\\4)");
    // The rows cover a missing key, a different ITEM1, and the default with an extra node.
    const QString table[] = {QString(), QStringLiteral("Anders(0\\0\\0\\-1),+Allgemeines(100\\4)"),
                             TKalvo_SetupForm::DefaultItem1 + extra};
    for (const QString &item1 : table) {
        openConfig(item1.isEmpty() ? QString() : QStringLiteral("[SETUPITEMS]\nITEM1=") + item1 + QLatin1Char('\n'));
        TKalvo_SetupForm form;
        const QString stored = MainIniFile()->ReadString(QStringLiteral("SETUPITEMS"), QStringLiteral("ITEM1"), {});
        // An ITEM1 that begins with the default (and may add to it) is kept.
        EXPECT_EQ(stored, item1.startsWith(TKalvo_SetupForm::DefaultItem1) ? item1 : TKalvo_SetupForm::DefaultItem1);
        ASSERT_GE(form.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(form.Tree()->topLevelItem(0)->text(0), QStringLiteral("Grundeinstellung"));
        // The default root has six children, and the extra node adds a seventh.
        EXPECT_EQ(form.Tree()->topLevelItem(0)->childCount(), item1.endsWith(extra) ? 7 : 6);
        closeConfig();
    }
}

TEST_F(SetupFormTest, RegistrationAppendsItsNodeOnce)
{
    struct Case {
        QString before; // empty: key missing
        QString after;
    };
    // Each row registers the same page twice; its node text must appear in ITEM2 only once. When
    // the key is missing, the root text is written in front. The last row shows that a deeper node
    // containing the same text is a different node, so the new one is still appended.
    const Case table[] = {
        {QString(), "Kalvorix(0\\0\\0\\-1),+Allgemeines(1010\\4)"},
        {"Kalvorix(0\\0\\0\\-1),+Allgemeines(1010\\4),+Web(1040\\4)",
         "Kalvorix(0\\0\\0\\-1),+Allgemeines(1010\\4),+Web(1040\\4)"},
        // a longer node that merely contains the text is another node
        {"Kalvorix(0\\0\\0\\-1),++Allgemeines(1010\\4)",
         "Kalvorix(0\\0\\0\\-1),++Allgemeines(1010\\4),+Allgemeines(1010\\4)"},
    };
    for (const Case &c : table) {
        openConfig(c.before.isEmpty() ? QString()
                                      : QStringLiteral("[SETUPITEMS]\nITEM2=") + c.before + QLatin1Char('\n'));
        for (int i = 0; i < 2; ++i)
            RegisterSetupPage([](QWidget *parent) { return new FakePage(parent, 1010, "K", true); },
                              QStringLiteral("ITEM2"), QStringLiteral("+Allgemeines(1010\\4)"),
                              QStringLiteral("Kalvorix(0\\0\\0\\-1)"));
        EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("SETUPITEMS"), QStringLiteral("ITEM2"), {}), c.after);
        // Both calls are counted, even though ITEM2 received the node only once.
        EXPECT_EQ(RegisteredSetupPageCount(), 2);
        closeConfig();
    }
}

TEST_F(SetupFormTest, ApplyWritesOnlyValidPagesAndKeepsTheOthersEdits)
{
    openConfig(QStringLiteral("[SETUPITEMS]\nITEM1=Wurzel(0\\0\\0\\-1),+Gut(501\\4),+Schlecht(502\\4),+Leer(503\\4)\n"
                              "[FAKE]\nGOOD=alt\nBAD=alt\n"));
    // A value bound to [FAKE] VAR; after it is changed below, the disk check shows that Apply
    // writes it even though one page fails.
    tASCII variable(nullptr, false, true, true, QStringLiteral(","), QStringLiteral("v0"), QStringLiteral("VAR"),
                    QStringLiteral("FAKE"));
    FakePage *good = nullptr;
    FakePage *bad = nullptr;
    RegisterSetupPage([&](QWidget *parent) { return good = new FakePage(parent, 501, "GOOD", true); });
    RegisterSetupPage([&](QWidget *parent) { return bad = new FakePage(parent, 502, "BAD", false); });
    TSetupForm form(nullptr, 501);
    form.show();
    ASSERT_EQ(form.CurrentPage(), good);
    // Nothing is changed yet, so Apply is disabled.
    EXPECT_FALSE(form.ApplyButton()->isEnabled());
    good->edit->setText(QStringLiteral("neu"));
    EXPECT_TRUE(form.ApplyButton()->isEnabled());
    EXPECT_TRUE(form.OkButton()->isEnabled());
    form.SelectTag(502);
    ASSERT_EQ(form.CurrentPage(), bad);
    // Apply follows the shown page only; the changed page behind it does not enable it.
    EXPECT_FALSE(form.ApplyButton()->isEnabled()); // the shown page is unchanged
    bad->edit->setText(QStringLiteral("kaputt"));
    EXPECT_TRUE(form.ApplyButton()->isEnabled());
    variable.SetValue(0, QStringLiteral("v1"));

    // Apply returns false because the bad page fails Validate. The good page is still written,
    // while the bad page keeps its edit, stays shown and reports its problem.
    EXPECT_FALSE(form.Apply(false));
    const QString disk = ReadUtf8(work.filePath(QStringLiteral("Kalvorix.INI")));
    EXPECT_TRUE(disk.contains(QStringLiteral("GOOD=neu"))) << disk.toStdString();
    EXPECT_TRUE(disk.contains(QStringLiteral("BAD=alt"))) << disk.toStdString();
    EXPECT_TRUE(disk.contains(QStringLiteral("VAR=v1"))) << disk.toStdString();
    EXPECT_EQ(good->applied, 1);
    // Applying clears the page's Changed flag.
    EXPECT_FALSE(good->Changed);
    EXPECT_EQ(bad->applied, 0);
    EXPECT_TRUE(bad->Changed);
    EXPECT_EQ(bad->edit->text(), QStringLiteral("kaputt"));
    EXPECT_EQ(form.CurrentPage(), bad);
    EXPECT_EQ(form.ProblemLabel()->text(), QStringLiteral("Wert von BAD fehlt"));
    EXPECT_TRUE(form.ApplyButton()->isEnabled());
    EXPECT_TRUE(form.CancelButton()->isEnabled());

    // Mended, the page goes out with the next Apply; the other is not applied again.
    bad->valid = true;
    // Only the mended page is applied; the good one has no changes and is skipped.
    EXPECT_TRUE(form.Apply(true));
    EXPECT_EQ(bad->applied, 1);
    EXPECT_TRUE(bad->lastClosing);
    EXPECT_EQ(good->applied, 1);
    EXPECT_FALSE(form.ApplyButton()->isEnabled());
    EXPECT_TRUE(ReadUtf8(work.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("BAD=kaputt")));

    // A node whose page is not registered shows no page.
    form.SelectTag(503);
    // Tag 503 has no registered page, so no page is current and the stack shows index 0.
    EXPECT_EQ(form.CurrentPage(), nullptr);
    EXPECT_EQ(form.PageStack()->currentIndex(), 0);
}

TEST_F(SetupFormTest, GroupNodeSelectsItsFirstChildAndPagesLoadOnce)
{
    // The root has state -1, a group node; selecting it shows its first child Eins.
    openConfig(QStringLiteral("[SETUPITEMS]\nITEM1=Wurzel(0\\0\\0\\-1),+Eins(601\\4),+Zwei(602\\4)\n[FAKE]\nA=a\n"));
    FakePage *first = nullptr;
    RegisterSetupPage([&](QWidget *parent) { return first = new FakePage(parent, 601, "A", true); });
    RegisterSetupPage([](QWidget *parent) { return new FakePage(parent, 602, "B", true); });
    TSetupForm form(nullptr, 0);
    form.show();
    form.Tree()->setCurrentItem(form.Tree()->topLevelItem(0));
    ASSERT_EQ(form.CurrentPage(), first);
    // The page's value is loaded from [FAKE] A when it is first shown.
    EXPECT_EQ(first->edit->text(), QStringLiteral("a"));
    first->edit->setText(QStringLiteral("getippt"));
    form.SelectTag(602);
    // The group node leads to its first child, whether expanded or not.
    form.Tree()->topLevelItem(0)->setExpanded(false);
    form.Tree()->setCurrentItem(form.Tree()->topLevelItem(0));
    EXPECT_EQ(form.CurrentPage(), first);
    form.SelectTag(602);
    form.SelectTag(601);
    // Showing it again does not reload the values over the edit.
    EXPECT_EQ(first->edit->text(), QStringLiteral("getippt"));
    EXPECT_TRUE(first->Changed);
}

TEST_F(SetupFormTest, PageWithoutTagIsNotShown)
{
    openConfig(QStringLiteral("[SETUPITEMS]\nITEM1=Wurzel(0\\0\\0\\-1),+Eins(601\\4)\n"));
    // A page with tag 0 is not added to the form, and the log names its frame.
    RegisterSetupPage([](QWidget *parent) { return new FakePage(parent, 0, "A", true); });
    RegisterSetupPage([](QWidget *parent) { return new FakePage(parent, 601, "B", true); });
    TSetupForm form(nullptr, 601);
    ASSERT_EQ(form.Pages().size(), 1);
    EXPECT_EQ(form.Pages().first()->Tag(), 601);
    EXPECT_TRUE(ReadUtf8(logFile()).contains(QStringLiteral("Frame: Fake0 TAG ID not set")));
}
