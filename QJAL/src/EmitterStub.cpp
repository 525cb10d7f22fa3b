// Replaced when emitters land: until then an emitter has no voices, so
// routing it only records its bus.
#include "QJAL/src/Emitter.h"

void CEmitter::SetBus(AudioBus* bus) { m_bus = bus; }
