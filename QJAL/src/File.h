// File hooks. The library only hands the file pointer that on_open gave it
// back to the other four hooks.
#pragma once

#include "QJAL/src/QJAL.h"

namespace qjal {

extern void (*fopen)(const char* path, void* user_data, qjal_file_open_cb on_open, qjal_file_fail_cb on_fail);
extern int (*fclose)(void* file);
extern size_t (*fread)(void* buffer, size_t element_size, size_t count, void* file);
extern int (*fseek)(void* file, long offset, int origin);
extern long (*ftell)(void* file);

namespace file {
void init(const qjal_file_fns_t* fns);  // copies without checks; null = defaults
}

}  // namespace qjal
