// The failures the asset, voice, emitter and listener calls share: each sets
// the last-error text and returns its code, so a call can end with
// `return NoAsset();`.
#pragma once

#include "QJAL/src/Error.h"

namespace qjal::fail {

inline qjal_result_t NullParameter() {
  return error::set(QJAL_ERR_NULL_PARAMETER, "A given parameter was nullptr\n");
}
inline qjal_result_t NoAsset() {
  return error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio asset\n");
}
inline qjal_result_t NoInstance() {
  return error::set(QJAL_ERR_INVALID_INSTANCE, "Index did not map to an existing sound instance\n");
}
inline qjal_result_t InstanceWithoutAsset() {
  return error::set(QJAL_ERR_FAILED, "Sound instance did not map to a valid audio asset\n");
}
inline qjal_result_t NoEmitter() {
  return error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio emitter\n");
}
inline qjal_result_t QueueCannotLoop() {
  return error::set(QJAL_ERR_INVALID_INDEX, "Audio queues do not support looping operations\n");
}

}  // namespace qjal::fail
