// The runner's services as the audio library's host hooks: memory, files,
// log, recursive mutexes and threads. The library calls them from any of its
// threads (render callback, decoders, group loaders).
#pragma once

#include "QJAL/src/QJAL.h"

const qjal_alloc_fns_t* AudioHost_AllocatorFunctions();
const qjal_log_fns_t* AudioHost_LogFunctions();
const qjal_mutex_fns_t* AudioHost_MutexFunctions();
const qjal_thrd_fns_t* AudioHost_ThreadFunctions();
