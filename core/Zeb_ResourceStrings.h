#pragma once

class tZeb_IniFile;

// The resource-string file of caption translations itself, for the field
// captions and column titles that are read and written under their own keys
// (opened on first use, closed by CloseResourceStrings).
tZeb_IniFile *ResourceStringFile();
