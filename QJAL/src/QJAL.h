// Public frame of the audio library: result codes, the last-error text and
// the host hook records. Every QJAL_ call reports through a qjal_result_t.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

typedef int32_t qjal_result_t;

enum : qjal_result_t {
  QJAL_OK = 0,
  QJAL_ERR_FAILED = 1,
  QJAL_ERR_NOT_INITIALISED = 2,
  QJAL_ERR_NULL_PARAMETER = 3,
  QJAL_ERR_INVALID_REQUEST = 4,
  QJAL_ERR_INVALID_INDEX = 5,
  QJAL_ERR_INVALID_INSTANCE = 6,
  QJAL_ERR_INVALID_VALUE = 7,
  QJAL_NOTHING_PENDING = 8,
};

// Voices are numbered above this; the first handle issued is BASE + 1.
constexpr int32_t BASE_SOUND_INDEX = 400000;

struct qjal_alloc_fns_t {
  void* (*malloc)(size_t size);
  void* (*aligned_alloc)(size_t alignment, size_t size);
  void (*free)(void* block);
};

typedef void (*qjal_file_open_cb)(void* file, void* user_data);
typedef void (*qjal_file_fail_cb)(void* user_data);

// Opening reports through callbacks so a host may open asynchronously.
struct qjal_file_fns_t {
  void (*fopen)(const char* path, void* user_data, qjal_file_open_cb on_open, qjal_file_fail_cb on_fail);
  int (*fclose)(void* file);
  size_t (*fread)(void* buffer, size_t element_size, size_t count, void* file);
  int (*fseek)(void* file, long offset, int origin);
  long (*ftell)(void* file);
};

struct qjal_log_fns_t {
  void (*log)(unsigned level, const char* format, va_list args);
};

// Every mutex handed out must be recursive.
struct qjal_mutex_fns_t {
  void* (*create)();
  void (*destroy)(void* handle);
  void (*lock)(void* handle);
  void (*unlock)(void* handle);
};

typedef void (*qjal_thread_entry)(void* argument);

struct qjal_thrd_fns_t {
  // Starts entry(argument) on a new thread and stores its handle in *handle.
  void (*create)(void** handle, qjal_thread_entry entry, void* argument);
  // Asks the thread to stop, waits for it and releases the handle.
  void (*join)(void* handle);
  void (*sleep)(int milliseconds);
  bool (*stop_requested)(void* handle);
};

// Log levels passed to the log hook.
enum : unsigned {
  QJAL_LOG_UNSUPPORTED = 1,
  QJAL_LOG_ERROR = 2,
  QJAL_LOG_WARNING = 3,
  QJAL_LOG_NOTE = 4,
  QJAL_LOG_DEBUG = 5,
};

const char* QJAL_GetErrorMsg();
qjal_result_t QJAL_SetAllocatorFunctions(const qjal_alloc_fns_t* fns);
qjal_result_t QJAL_SetFilesystemFunctions(const qjal_file_fns_t* fns);
qjal_result_t QJAL_SetLogFunctions(const qjal_log_fns_t* fns);
qjal_result_t QJAL_SetMutexFunctions(const qjal_mutex_fns_t* fns);
qjal_result_t QJAL_SetThreadFunctions(const qjal_thrd_fns_t* fns);
