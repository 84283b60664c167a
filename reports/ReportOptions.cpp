#include "reports/ReportOptions.h"

#include <QDir>

// An absolute file name ignores the folder; an empty folder leaves the name as given.
QString ExportOptions::filePath() const
{
    if (folder.isEmpty() || QDir::isAbsolutePath(fileName))
        return fileName;
    return QDir(folder).filePath(fileName);
}
