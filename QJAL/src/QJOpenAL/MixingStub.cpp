// Replaced when voice mixing lands. Until then a render only does what a
// render does to the sources' states, without producing any audio: waiting
// sources take their data and start, and each playing source takes its
// target gain and a pitch ratio of 1, so fades finish and positions advance
// as after a real render.
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/Source.h"

void aluMixData(ALCdevice_struct* device, void*, int, bool) {
  ALCcontext_struct* context = g_pCurrentContext.load();
  if (!context || !device) return;
  qjal::mutex_lock hold(context->lock);
  for (ALsource* source : context->sources) {
    if (source->state != AL_INITIAL && source->state != AL_STOPPED) source->BufferNewData();
  }
  for (ALsource* source : context->playing) {
    if (!(source->listenerMask & device->m_listenerMask) || !source->currentBuffer) continue;
    source->startOffsetFrames = 0;
    source->firstMix = 0;
    source->resamplePitch = 1.0f;
    source->currentGain = source->targetGain;
  }
}
