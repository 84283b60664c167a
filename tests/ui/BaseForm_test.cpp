/*
 * Checks TBaseForm together with the message bus: handler names set on a form are registered only
 * once it is shown, once each, and are removed when the form is destroyed. Commands sent to a
 * registered name reach the form's Execute, and commands the form does not know go on to the base,
 * which refuses them. The startup window is built by ShowStartupForm, is reachable as "STARTUP",
 * shows and logs status texts, and deletes itself on CLOSEFORM. Each test gets its own work
 * directory, fresh logging and a bus that starts with only "MSGCTRL".
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_StartupForm.h"

#include <QLabel>
#include <QPointer>

namespace {

class FormTest : public ::testing::Test {
protected:
    ScopedWorkDir dir{1, QStringLiteral("tester")};
    FreshLogging logging;
    TMessageController bus;
};

// A form with one command of its own; everything else goes to the base.
class SampleForm : public TBaseForm {
public:
    // The test sends "hello" and expects this branch, so the command reaches Execute in upper
    // case.
    bool Execute(const QString &command, const QString &parameters, QString &result) override
    {
        if (command == QLatin1String("HELLO")) {
            result = QStringLiteral("hallo ") + parameters;
            return true;
        }
        // Any other command goes to the base; for "UNKNOWN" the base returns false.
        return TBaseForm::Execute(command, parameters, result);
    }
};

} // namespace

TEST_F(FormTest, NamesAreRegisteredWhenShownOnceEachAndDroppedWhenDestroyed)
{
    {
        SampleForm form;
        // Setting the names does not register them; the bus still holds only "MSGCTRL" until
        // show().
        form.SetHandlerNames(QStringLiteral("SAMPLE,SAMPLEFORM"));
        EXPECT_EQ(bus.Names(), QStringList{"MSGCTRL"});
        form.show();
        EXPECT_EQ(bus.Names(), (QStringList{"MSGCTRL", "SAMPLE", "SAMPLEFORM"}));
        // Hiding and showing again must not register the names a second time.
        form.hide();
        form.show();
        // ';' separates names here; "sample" is already registered under another letter case, so
        // only "EXTRA" is added.
        form.RegisterHandler(QStringLiteral("sample;EXTRA"));
        EXPECT_EQ(bus.Names(), (QStringList{"MSGCTRL", "SAMPLE", "SAMPLEFORM", "EXTRA"}));
        // RegisteredNames lists every name in order of registration, each followed by ';'. The
        // primary name is the first one and HandlerName the last one registered.
        EXPECT_EQ(form.RegisteredNames(), QStringLiteral("SAMPLE;SAMPLEFORM;EXTRA;"));
        EXPECT_EQ(form.PrimaryHandlerName(), QStringLiteral("SAMPLE"));
        EXPECT_EQ(form.HandlerName(), QStringLiteral("EXTRA"));
        // ClassName follows Qt's meta-object, so a subclass without Q_OBJECT reports its base
        // class.
        EXPECT_EQ(form.ClassName(), QStringLiteral("TBaseForm")); // no Q_OBJECT in the sample
    }
    // Leaving the block destroys the form, which removes all three of its names again.
    EXPECT_EQ(bus.Names(), QStringList{"MSGCTRL"});
}

TEST_F(FormTest, UnknownCommandsFallThroughToTheBase)
{
    SampleForm form;
    form.RegisterHandler(QStringLiteral("SAMPLE"));
    QString result;
    EXPECT_TRUE(SendCommandFull(QStringLiteral("SAMPLE"), QStringLiteral("hello"), QStringLiteral("Welt"), result));
    EXPECT_EQ(result, QStringLiteral("hallo Welt"));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("SAMPLE"), QStringLiteral("UNKNOWN"), QString(), result));
}

TEST_F(FormTest, StartupWindowShowsAndLogsStatusAndClosesItself)
{
    TZeb_StartupForm *form = ShowStartupForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Zeb_StartupForm(), form);
    // The QPointer turns null when the form is deleted, so the test can tell that CLOSEFORM
    // deleted it without touching a dangling pointer.
    QPointer<TZeb_StartupForm> watch(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kalvorix Start"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Kalvorix"));
    EXPECT_EQ(form->StaticText1->text(), QStringLiteral("initializing..."));
    EXPECT_TRUE(form->Label3->text().startsWith(QStringLiteral("Version ")));
    EXPECT_TRUE(bus.Names().contains(QStringLiteral("STARTUP")));

    // ExchangeLogLevels returns the previous mask; the create level is switched on only around the
    // STATUS command and then restored.
    const quint32 levels = ExchangeLogLevels(GetLogLevels() | (1u << LOG_CREATE));
    EXPECT_TRUE(
        SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"), QStringLiteral("Init EMail Module...")));
    ExchangeLogLevels(levels);
    EXPECT_EQ(form->StaticText1->text(), QStringLiteral("Init EMail Module..."));
    // The status text is logged with the class name in front, "TZeb_StartupForm::".
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("TZeb_StartupForm::Init EMail Module...")));
    EXPECT_FALSE(SendCommand(QStringLiteral("STARTUP"), QStringLiteral("OTHER"), QString()));

    // CLOSEFORM deletes the form, clears the pointer that Zeb_StartupForm returns and removes
    // "STARTUP" from the bus, so a later STATUS reaches nobody and returns false.
    EXPECT_TRUE(SendCommand(QStringLiteral("STARTUP"), QStringLiteral("CLOSEFORM"), QString()));
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(Zeb_StartupForm(), nullptr);
    EXPECT_FALSE(bus.Names().contains(QStringLiteral("STARTUP")));
    EXPECT_FALSE(SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"), QStringLiteral("x")));
}

// With the startup logo switched off, no form is built and nothing is registered. The settings are
// copied first and written back by hand at the end.
TEST_F(FormTest, StartupWindowIsNotCreatedWhenSwitchedOff)
{
    const CoreSettings saved = Settings();
    MutableSettings().startupLogoEnabled = false;
    EXPECT_EQ(ShowStartupForm(), nullptr);
    EXPECT_EQ(Zeb_StartupForm(), nullptr);
    MutableSettings() = saved;
}
