// The five hook installers. A record with any function missing changes
// nothing, so a half-filled record can never leave the library with a mix of
// host and default functions.
#include "QJAL/src/Error.h"
#include "QJAL/src/File.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/Mutex.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/Thread.h"

qjal_result_t QJAL_SetAllocatorFunctions(const qjal_alloc_fns_t* fns) {
  // A null record skips this check and goes on to init. In a given record one missing pointer is
  // enough to fail, and the functions in use then stay in place.
  if (fns && !(fns->malloc && fns->aligned_alloc && fns->free))
    return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "Required allocator function was not supplied\n");
  qjal::memory::init(fns);
  return QJAL_OK;
}

qjal_result_t QJAL_SetFilesystemFunctions(const qjal_file_fns_t* fns) {
  // Five read-side functions are needed; no write function is asked for.
  if (fns && !(fns->fopen && fns->fclose && fns->fread && fns->fseek && fns->ftell))
    return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "Required filesystem function was not supplied\n");
  qjal::file::init(fns);
  return QJAL_OK;
}

qjal_result_t QJAL_SetLogFunctions(const qjal_log_fns_t* fns) {
  // Null brings back the default logger. A record without log is refused here because init stores
  // the pointer unchecked and print calls it without a test.
  if (fns && !fns->log)
    return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "Required logging function was not supplied\n");
  qjal::log::init(fns);
  return QJAL_OK;
}

qjal_result_t QJAL_SetMutexFunctions(const qjal_mutex_fns_t* fns) {
  if (fns && !(fns->create && fns->destroy && fns->lock && fns->unlock))
    return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "Required mutex function was not supplied\n");
  qjal::mutex::init(fns);
  return QJAL_OK;
}

qjal_result_t QJAL_SetThreadFunctions(const qjal_thrd_fns_t* fns) {
  // sleep and stop_requested are as mandatory as create and join.
  if (fns && !(fns->create && fns->join && fns->sleep && fns->stop_requested))
    return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "Required thread function was not supplied\n");
  qjal::thread::init(fns);
  return QJAL_OK;
}
