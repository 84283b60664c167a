#pragma once

#include <QApplication>

// The one QApplication of a widget test program, created on first use (the
// tests run with QT_QPA_PLATFORM=offscreen).
inline QApplication *TestApplication()
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return existing;
    static int argc = 1;
    static char name[] = "Kalvorix";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return &application;
}
