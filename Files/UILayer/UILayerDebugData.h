// The UI section of the debugger's game-structure reply: one record per
// instance leaf of the loaded UI layers that has an object and creation
// code, after the instance records of the rooms.
#pragma once

class IBuffer;

// The debug data's instance-name table: the name at a position, null when
// the position is past its end (or there is no table).
using DebugInstanceNameFn = const char* (*)(int position);

// Without a loaded chunk: a u32 0. Otherwise a u32 record count and the
// records, each: u32 the code entry's code index, u64 its bytecode address
// (0 without), the instance's name (u32 length + 1, the text and its NUL;
// "<null>" without one) and u32 the object index. The names are taken from
// position firstNameIndex on, one per record.
void UILayers_WriteInstCreationCodeDebugData(IBuffer* buffer, int firstNameIndex,
                                             DebugInstanceNameFn names = nullptr);
