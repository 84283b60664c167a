/*
 * Checks TZebBaseFrame, the frame base class: handler names are registered by InitFrame rather
 * than on construction and are removed on destruction, and InitFrame and LayoutFrame write trace
 * lines. A subclass that counts its instances through InstanceCount makes later instances use
 * numbered handler names such as "Lager_2". Commands reach the frame's Execute, and once InitFrame
 * has run, Alt+F12 shows the text of password fields for as long as it is held. All trace levels
 * are switched on in SetUp so that TraceRecorder sees the frame's lines.
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "ui/Zeb_BaseFrame.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { SetTraceLevels(QStringLiteral("ALL")); }
    ScopedWorkDir dir{1, QStringLiteral("tester")};
    FreshLogging logging;
    TMessageController bus;
};

// A frame that counts its instances, as record frames do.
class CountedFrame : public TZebBaseFrame {
public:
    // The static count is shared by every CountedFrame; the constructor adds one and the
    // destructor takes one away, and InstanceCount returns the new total, which HandlerNameFor
    // uses to number the names.
    CountedFrame() { InstanceCount(+1); }
    ~CountedFrame() override { InstanceCount(-1); }
    int InstanceCount(int delta) override
    {
        static int count = 0;
        count += delta;
        return count;
    }
    bool Execute(const QString &command, const QString &parameters, QString &result) override
    {
        if (command == QLatin1String("REFRESH")) {
            result = QStringLiteral("neu geladen ") + parameters;
            return true;
        }
        return TZebBaseFrame::Execute(command, parameters, result);
    }
};

} // namespace

TEST_F(FrameTest, NamesAreRegisteredWhenTheFrameInitialisesAndDroppedWhenDestroyed)
{
    TraceRecorder trace;
    {
        TZebBaseFrame frame;
        frame.setObjectName(QStringLiteral("AdressenFrame"));
        frame.SetHandlerNames(QStringLiteral("Adressen,ADR"));
        EXPECT_FALSE(bus.Names().contains(QStringLiteral("Adressen")));
        // NeedsInit stays true until InitFrame has run; the names given earlier are not yet on the
        // bus.
        EXPECT_TRUE(frame.NeedsInit());
        frame.InitFrame();
        EXPECT_FALSE(frame.NeedsInit());
        EXPECT_TRUE(bus.Names().contains(QStringLiteral("Adressen")));
        EXPECT_TRUE(bus.Names().contains(QStringLiteral("ADR")));
        EXPECT_EQ(frame.PrimaryHandlerName(), QStringLiteral("Adressen"));
        // As with forms, the primary name is the first one given and HandlerName the last.
        EXPECT_EQ(frame.HandlerName(), QStringLiteral("ADR"));
        EXPECT_TRUE(trace.has(QStringLiteral("<AdressenFrame")));
        EXPECT_TRUE(trace.has(QStringLiteral("initBaseFrame()")));
    }
    EXPECT_FALSE(bus.Names().contains(QStringLiteral("Adressen")));
    EXPECT_FALSE(bus.Names().contains(QStringLiteral("ADR")));
}

// LayoutFrame returns whether the frame had been laid out before: false the first time, true
// afterwards.
TEST_F(FrameTest, LayoutFrameReportsWhetherItWasLaidOutBefore)
{
    TraceRecorder trace;
    TZebBaseFrame frame;
    EXPECT_FALSE(frame.LayoutDone());
    EXPECT_FALSE(frame.LayoutFrame());
    EXPECT_TRUE(frame.LayoutDone());
    EXPECT_TRUE(frame.LayoutFrame());
    EXPECT_TRUE(trace.has(QStringLiteral("SetFrameLayout()")));
}

TEST_F(FrameTest, CommandsReachTheFrameAndUnknownOnesAreNotHandled)
{
    CountedFrame frame;
    frame.RegisterHandler(QStringLiteral("Lager"));
    QString result;
    // Both the handler name and the command are matched regardless of letter case: "lager" finds
    // "Lager", and "refresh" reaches Execute as "REFRESH".
    EXPECT_TRUE(SendCommandFull(QStringLiteral("lager"), QStringLiteral("refresh"), QStringLiteral("alles"), result));
    EXPECT_EQ(result, QStringLiteral("neu geladen alles"));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("Lager"), QStringLiteral("UNBEKANNT"), QString(), result));
    EXPECT_EQ(frame.Help(0), QStringLiteral("no help available"));
    EXPECT_EQ(frame.ClassName(), QStringLiteral("TZebBaseFrame")); // the sample has no Q_OBJECT
}

// While the second frame lives the count is 2, so its name becomes "Lager_2"; once it is destroyed
// the count is back to 1 and the first frame gets "Lager" again.
TEST_F(FrameTest, HandlerNamesOfFurtherInstancesCarryTheCount)
{
    CountedFrame first;
    EXPECT_EQ(first.HandlerNameFor(QStringLiteral("Lager")), QStringLiteral("Lager"));
    {
        CountedFrame second;
        EXPECT_EQ(second.HandlerNameFor(QStringLiteral("Lager")), QStringLiteral("Lager_2"));
    }
    EXPECT_EQ(first.HandlerNameFor(QStringLiteral("Lager")), QStringLiteral("Lager"));
}

// The base InstanceCount counts nothing and returns 0, so HandlerNameFor uses the name as given
// and traces that the class keeps no count.
TEST_F(FrameTest, WithoutInstanceCountTheBaseNameIsUsedAndTheGapIsTraced)
{
    TraceRecorder trace;
    TZebBaseFrame frame;
    frame.setObjectName(QStringLiteral("MemoFrame"));
    EXPECT_EQ(frame.InstanceCount(+1), 0);
    EXPECT_EQ(frame.HandlerNameFor(QStringLiteral("Memo")), QStringLiteral("Memo"));
    EXPECT_TRUE(trace.has(QStringLiteral("no refcount for this class")));
}

TEST_F(FrameTest, InitialisedFramesRevealTheirPasswordsWithTheKeys)
{
    TZebBaseFrame frame;
    auto *password = new QLineEdit(&frame);
    password->setEchoMode(QLineEdit::Password);
    frame.InitFrame();
    // The key events go to the line edit itself, not to the frame; the press shows the text and
    // the release hides it again.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier);
    QCoreApplication::sendEvent(password, &press);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F12, Qt::AltModifier);
    QCoreApplication::sendEvent(password, &release);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}
