#pragma once

#include <QString>

// Printing: the printer by name (empty: the default printer), copies and
// whether the print dialog is shown.
struct PrintOptions {
    QString printerName;
    int copies = 1;
    bool showDialog = true;
    QString outputFileName; // when set, printing goes into this PDF file
};

// The preview window's start-up state and the buttons callers may turn off.
struct PreviewOptions {
    enum class ZoomMode { Zoom, WholePage, PageWidth };

    bool maximized = false;
    ZoomMode zoomMode = ZoomMode::WholePage;
    double zoom = 1.0; // used with ZoomMode::Zoom
    bool thumbnails = true;
    bool printButton = true;
    bool exportButton = true;
    bool emailButton = true;
};

// What an export writes: the file (a name, with a folder in `folder` or in
// the name), which pages ("1,3,5-12"; empty: all), whether a dialog asks for
// the file first and whether the file is opened afterwards.
struct ExportOptions {
    QString fileName;
    QString folder;
    QString pageList;
    bool showDialog = false;
    bool openAfterExport = false;
    // PDF document information.
    QString title;
    QString author;
    QString subject;
    QString creator;

    // The folder and file name joined.
    QString filePath() const;
};
