#pragma once

#include <QString>

class ReportResources;

// Captions of the designer. A language resource file may replace any of them
// by key; the German text built in here is used otherwise.
QString designerText(const ReportResources *resources, const char *key);
