#pragma once

class tASCII;
class tBoolean;
class tInteger;

// The registered ini variables of the report module, on the global ini
// variable file, section FASTREPORT. Do not keep the pointers: they are made
// again when the global ini variable file is replaced. Null before
// CreateFR3IniVars.
struct TFR3IniVars {
    tASCII *FASTREPORTDIR = nullptr;       // "REPORTS\"
    tASCII *ResourceFile = nullptr;        // "German.frc"
    tInteger *Designer = nullptr;          // 0 (label printing)
    tBoolean *ReportPreview = nullptr;     // 1 (labels: always preview)
    tBoolean *ShowPrinterDialog = nullptr; // 1 (labels: always ask for the printer)
    tBoolean *noEditinPreview = nullptr;   // 0: a preview is a test print when on
};

const TFR3IniVars &FR3Vars();

// Creates the variables on the global ini variable file (without one they
// hold their defaults). Once per file: a second call on the same file keeps
// the variables and their values.
void CreateFR3IniVars();
