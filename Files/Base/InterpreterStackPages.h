// The pool of the bytecode interpreter's stack blocks: 32 KiB blocks carved
// 31 at a time from 1 MiB chunks, so that starting a run costs no
// allocation in the common case. Kept with the memory manager, which counts
// its free blocks in its figures.
#pragma once

#include <cstdint>

#include "Files/Base/MemoryBucket.h"

using InterpreterStackPool = CBucket<32768, 1048576, false>;
extern InterpreterStackPool stackPages;

// True when block is one of stackPages' blocks.
bool InterpreterStackPagesOwns(const void* block);
int64_t InterpreterStackPagesFreeCount();
