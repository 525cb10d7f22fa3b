// Recording surfaces into animated GIF images: a table of open encoders, each
// writing into a growing buffer, frames mapped to a fixed 3-3-2 palette or
// quantised to a palette of their own.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

#define GIF_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
GIF_BUILTIN(F_GifOpen);
GIF_BUILTIN(F_GifAddSurface);
GIF_BUILTIN(F_GifSave);
GIF_BUILTIN(F_GifSaveBuffer);
#undef GIF_BUILTIN

// The fixed palette's index of a colour.
int GifFixedPaletteIndex(int red, int green, int blue);
// Closes every open GIF and frees its buffer (tests, program end).
void GifRecording_Reset();
