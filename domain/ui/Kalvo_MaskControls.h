#pragma once

#include <QString>

class QCheckBox;
class QGridLayout;
class QWidget;
class TZebDataSource;
class TZeb_DB_MaskInputFrame;
class tZeb_IniFile;

// The data controls of the business masks, laid out in grids with German
// captions. The field configuration may name a field itself (Caption,
// MASKFIELDNAMES); where it does not, the mask's caption stands instead of
// the bare field name.

// A labelled masked edit bound to `field` of the source at row, column of
// the grid (label in `column`, edit in `column` + 1).
QWidget *AddBoundEdit(QGridLayout *grid, int row, int column, TZebDataSource *source, const QString &field,
                      const QString &caption, int width = 0);
// A check box bound to `field`, captioned by itself, over `span` columns.
QCheckBox *AddBoundCheck(QGridLayout *grid, int row, int column, TZebDataSource *source, const QString &field,
                         const QString &caption, int span = 2);
// After the field configuration was applied (InitMaskFrame): the mask's
// captions for every field the configuration leaves unnamed.
void ApplyMaskCaptions(QWidget *root, tZeb_IniFile *settings);

// Until the clerk's own heights are kept: the mask pages take 55 % of the
// frame's height, the list the rest. True when the frame had its height.
bool GiveMaskTheLargerPart(TZeb_DB_MaskInputFrame *frame);
// While the frame has no heights of the clerk's (none stored, the splitter
// not dragged): whenever the frame is shown or resized, the mask pages take
// the height the shown page asks for, at most `maxPercent` of the frame's,
// and the list the rest.
void KeepMaskFittedToPage(TZeb_DB_MaskInputFrame *frame, int maxPercent);
