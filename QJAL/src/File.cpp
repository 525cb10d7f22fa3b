/*
 * Routes the library's file access through five replaceable function pointers, which start out as
 * wrappers around the C stdio calls. file::init swaps the whole set at once.
 */
#include "QJAL/src/File.h"

#include <cstdio>

namespace {

// Exactly one callback runs, before this function returns; a null path counts as a failed open.
void default_fopen(const char* path, void* user_data, qjal_file_open_cb on_open, qjal_file_fail_cb on_fail) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (file) {
    on_open(file, user_data);
  } else {
    on_fail(user_data);
  }
}

int default_fclose(void* file) { return std::fclose(static_cast<FILE*>(file)); }

size_t default_fread(void* buffer, size_t element_size, size_t count, void* file) {
  return std::fread(buffer, element_size, count, static_cast<FILE*>(file));
}

int default_fseek(void* file, long offset, int origin) {
  return std::fseek(static_cast<FILE*>(file), offset, origin);
}

long default_ftell(void* file) { return std::ftell(static_cast<FILE*>(file)); }

}  // namespace

namespace qjal {

void (*fopen)(const char*, void*, qjal_file_open_cb, qjal_file_fail_cb) = default_fopen;
int (*fclose)(void*) = default_fclose;
size_t (*fread)(void*, size_t, size_t, void*) = default_fread;
int (*fseek)(void*, long, int) = default_fseek;
long (*ftell)(void*) = default_ftell;

// The set is replaced as a whole, because a file pointer from one fopen hook means nothing to
// another set's fread or fclose. Passing null brings the stdio defaults back.
void file::init(const qjal_file_fns_t* fns) {
  qjal::fopen = fns ? fns->fopen : default_fopen;
  qjal::fclose = fns ? fns->fclose : default_fclose;
  qjal::fread = fns ? fns->fread : default_fread;
  qjal::fseek = fns ? fns->fseek : default_fseek;
  qjal::ftell = fns ? fns->ftell : default_ftell;
}

}  // namespace qjal
