// Comma-separated text files loaded into a new grid whose cells hold the
// fields as strings.
//
// The reading rules: a quote outside a quoted run starts one anywhere in a
// field and is dropped; inside a run a doubled quote stands for one quote and
// a single quote ends the run; commas and line breaks inside a run belong to
// the field. Outside runs CR and LF break lines, and a run of breaks (CR LF,
// blank lines, breaks before the first line) never makes an empty line.
// Fields are not trimmed or converted. The grid is as wide as the first line
// has fields and as high as there are lines; later lines with fewer fields
// leave their remaining cells 0, extra fields are dropped. The text ends at
// its length or its first NUL byte.
#pragma once

class CDS_Grid;

// The grid index for the file (the save area's copy first, then the
// bundle's), or -1 when neither exists, it holds no line or the grid could
// not be made (its size error is raised by the grid creation).
int LoadCSV(const char* name);
// The same for text held in memory: length bytes, with text[length] a NUL
// the reader may rely on. The text is split in place.
int LoadCSV_FromText(char* text, int length);

// The pieces, for tests and the fuzz target.
// The number of lines (0 for a null or empty text).
int _CountLinesInText(const char* text, int length);
// count line starts in a zero-filled memory-manager block (the caller frees
// it), or null for a null or empty text or count below 1. Line breaks outside
// quoted runs become NULs, so each start is a NUL-terminated line.
char** _BuildLineList(char* text, int count, int length);
// A line's commas outside quoted runs plus one.
int _GetNumEntriesInLine(const char* line);
// Cell (column, row) becomes a new string of the text, when both are given
// and the cell lies inside the grid.
void AddStringToGrid(CDS_Grid* grid, int column, int row, const char* text);
// Fills the grid in that slot from the lines (the third argument is not
// read); false when the slot holds no grid.
bool _PopulateDSGrid(char** lines, int count, int ignored, int gridIndex);
