// Emitter routing between the mixer's buses.
#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/EmitterApi.h"

namespace {

// These helpers record the message and return the result code in one step, so callers can return
// them directly.
qjal_result_t NoMixer() {
  return qjal::error::set(QJAL_ERR_NOT_INITIALISED, "Audio mixer has not been initialised\n");
}
qjal_result_t NoBus() {
  return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Handle did not map to an existing audio bus\n");
}

}  // namespace

// Checks the mixer, then the bus, then the emitter, and the first failure decides the error. The
// link goes through the mixer because CEmitter::SetBus alone leaves the buses' lists of emitters
// untouched.
qjal_result_t QJAL_EmitterSetBus(int32_t emitter, int32_t bus) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* target = mixer->GetBusWithHandle(bus);
  if (!target) return NoBus();
  CEmitter* found = GetEmitter(emitter);
  if (!found) return qjal::fail::NoEmitter();
  mixer->LinkEmitterToBus(found, target);
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterGetBus(int32_t emitter, int32_t* bus) {
  if (!bus) return qjal::fail::NullParameter();
  CEmitter* found = GetEmitter(emitter);
  if (!found) return qjal::fail::NoEmitter();
  // An emitter created while there was no mixer can have no bus yet.
  if (!found->GetBus()) return NoBus();
  *bus = found->GetBus()->GetHandle();
  return QJAL_OK;
}

// Writes no count and no end marker, so the caller needs the number of entries beforehand.
qjal_result_t QJAL_BusGetEmitterIds(int32_t bus, int32_t* ids) {
  if (!ids) return qjal::fail::NullParameter();
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  const std::vector<CEmitter*>& emitters = Audio_Emitters();
  for (size_t i = 0; i < emitters.size(); ++i) {
    // Freed emitters are moved to the main bus, so the bus test alone would list them there. With
    // emitters 0 and 2 in use on the bus and 1 freed, the ids are 0 and 2.
    if (emitters[i]->m_inUse && emitters[i]->GetBus() == found) *ids++ = static_cast<int32_t>(i);
  }
  return QJAL_OK;
}

qjal_result_t QJAL_BusClearEmitters(int32_t bus) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  // Clearing moves emitters to the main bus, so for that bus itself there is nowhere to move them.
  if (found == mixer->GetMainBus())
    return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Cannot clear emitters on the main audio bus\n");
  const std::vector<CEmitter*> linked = found->GetLinkedEmitters();  // moving edits the list
  // Goes through the mixer, as single moves do; a bus with no emitters leaves the loop empty and
  // still returns QJAL_OK.
  for (CEmitter* emitter : linked) mixer->LinkEmitterToMainBus(emitter);
  return QJAL_OK;
}
