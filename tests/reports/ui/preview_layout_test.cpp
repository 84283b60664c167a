/*
 * Checks that a preview run by TFR3_DM takes its zoom mode, zoom and maximised state from the
 * station's desktop file, and writes them back when the preview closes. Each case builds a fresh
 * ProgramEnvironment with SAVEDESKTOP=1 and its own desktop text. It then runs a one-page report
 * in preview mode and compares previewOptions and the saved file.
 */
#include "tests/support/FormTestSupport.h"
#include "tests/support/PrintQt.h"

#include "reports/Zeb_FR3_DM.h"

#include <gtest/gtest.h>

// The preview opens as the desktop file says: the stored zoom only in zoom
// mode 0, maximised only for 1; closing it stores zoom and state again.
TEST(PreviewLayout, TheDesktopFileKeepsZoomAndWindowState)
{
    struct Case {
        const char *stored;
        PreviewOptions::ZoomMode mode;
        double zoom;
        bool maximized;
    };
    const Case cases[] = {
        {"[FrxPreview]\nZoomMode=0\nZoom=150\nMaximized=1\n", PreviewOptions::ZoomMode::Zoom, 1.5, true},
        {"[FrxPreview]\nZoomMode=2\nZoom=150\nMaximized=2\n", PreviewOptions::ZoomMode::PageWidth, 1.0, false},
        {"[FrxPreview]\nZoomMode=1\n", PreviewOptions::ZoomMode::WholePage, 1.0, false},
    };
    // In the second case ZoomMode=2 gives PageWidth, so the stored Zoom=150 is ignored and zoom
    // stays 1.0. Maximized=2 is not 1, so maximized stays false. The third case has no Zoom or
    // Maximized keys and gets the same defaults.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ProgramFiles files;
        files.mainIni = QStringLiteral("[DEFAULT]\nSAVEDESKTOP=1\n");
        files.desktop = QString::fromUtf8(c.stored);
        ProgramEnvironment environment(files);
        // Every later check reads or saves the desktop file, so the case stops if none was opened.
        ASSERT_TRUE(DesktopIniFile());
        TFR3_DM module;
        module.report().design().addPage(QStringLiteral("Page1"));
        module.RunReport(nullptr, TFR3_DM::ModePreview, QString(), 1, QString(), 0, false);
        const PreviewOptions &preview = module.report().previewOptions;
        EXPECT_EQ(preview.zoomMode, c.mode);
        EXPECT_DOUBLE_EQ(preview.zoom, c.zoom);
        EXPECT_EQ(preview.maximized, c.maximized);

        // These values differ from what any case opened with, so the saved file can only hold them
        // if closing writes afresh.
        module.report().previewOptions.zoomMode = PreviewOptions::ZoomMode::Zoom;
        module.report().previewOptions.zoom = 0.8;
        module.report().previewOptions.maximized = false;
        module.report().onPreviewClosed();
        const QString saved = environment.SavedDesktop();
        EXPECT_TRUE(saved.contains(QStringLiteral("ZoomMode=0"))) << saved.toStdString();
        // The zoom is stored as a percentage: 0.8 × 100 = 80, the reverse of Zoom=150 being read
        // as 1.5.
        EXPECT_TRUE(saved.contains(QStringLiteral("Zoom=80"))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("Maximized=0"))) << saved.toStdString();
    }
}
