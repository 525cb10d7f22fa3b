// The one FreeType library of the runner and the fonts made from font files.
// Main thread only.
#pragma once

class CFontKZ;
struct FT_LibraryRec_;

// Starts the library the first time and reads the distance-field spread its
// "bsdf" renderer uses into g_Font_SDF_Spread; failures are logged.
void FontFreeType_Init();
FT_LibraryRec_* FontFreeType_Library();  // null before Font_Init or after a failed start
// Closes a FreeType font's face (its records and slots go with the font).
void FontFreeType_CloseFace(CFontKZ& font);
// The glyph cache's texture edge: `start` halved while it holds more than
// four cells of cellWidth x cellHeight per glyph.
int FontFreeType_CacheEdge(int cellWidth, int cellHeight, int glyphs, int start);
// Sets the library's distance-field spread to the font's when they differ.
void FontFreeType_UseSpreadOf(const CFontKZ& font);
