// The main of every test program: the application object its folder needs,
// then every test.
#include <gtest/gtest.h>

#if defined(KALVO_TEST_APPLICATION_Widgets)
#include "ui/Zeb_UserInterface.h"
#include <QApplication>
using TestApplication = QApplication;
#elif defined(KALVO_TEST_APPLICATION_Gui)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication application(argc, argv);
#if defined(KALVO_TEST_APPLICATION_Widgets)
    InstallWidgetUserInterface();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
