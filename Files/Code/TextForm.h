// The text form of values, as printing, string building and messages use it.
#pragma once

struct RValue;

// Appends value's text form to a caller-owned growable buffer (allocated
// with QJAlloc): *position is where the text ends, *start the buffer, and
// *capacity its size. A null *start starts a new buffer.
void STRING_RValue(char** position, char** start, int* capacity, const RValue* value);

// Arrays and structs being printed, so a structure that holds itself prints a
// warning instead of recursing.
void STRING_AddVisited(const void* address);
void STRING_RemoveVisited(const void* address, const void* unused = nullptr);
bool STRING_HasBeenVisited(const void* address);
