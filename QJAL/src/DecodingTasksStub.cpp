// Replaced by the decoding pipeline: until it lands no decoding task starts,
// so streamed and compressed assets do not play, and there is no task to
// send anything to.
#include "QJAL/src/DecodingTasks.h"

bool DecodingTask_Start(cAudio_Sound*, CNoise*) { return false; }
void DecodingTask_Stop(const CNoise*) {}
void DecodingTask_Seek(const CNoise*, float) {}
void DecodingTask_UpdateLoop(const CNoise*) {}
