// The script properties of "NineSlice" objects, served from the shared
// prototype: a getter receives the element index (the no-index marker when
// the whole property is read), a setter the value and the index.
#pragma once

#include "Files/Code/SharedPrototypes.h"

// left, top, right, bottom, enabled, tilemode.
constexpr int kNineSliceProperties = 6;
PropListEntry* NineSlice_Properties();

void NineSlice_prop_GetLeft(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                            RValue* arguments);
void NineSlice_prop_GetTop(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                           RValue* arguments);
void NineSlice_prop_GetRight(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                             RValue* arguments);
void NineSlice_prop_GetBottom(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                              RValue* arguments);
void NineSlice_prop_GetEnabled(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                               RValue* arguments);
void NineSlice_prop_GetTilemode(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                RValue* arguments);
void NineSlice_prop_SetLeft(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                            RValue* arguments);
void NineSlice_prop_SetTop(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                           RValue* arguments);
void NineSlice_prop_SetRight(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                             RValue* arguments);
void NineSlice_prop_SetBottom(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                              RValue* arguments);
void NineSlice_prop_SetEnabled(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                               RValue* arguments);
void NineSlice_prop_SetTilemode(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                RValue* arguments);
