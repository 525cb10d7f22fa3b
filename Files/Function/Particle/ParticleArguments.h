// How the particle built-ins read their arguments. Each reader raises the
// argument's script error and answers false when the argument is not
// usable, so a handler that gets false returns without acting (the error
// may be suppressed rather than end the event).
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class CLayer;

// A type, system or sprite handle (a reference of its kind or a number)
// that names an existing one.
bool ParticleTypeArgument(RValue* arguments, int index, int* out);
bool ParticleSystemArgument(RValue* arguments, int index, int* out);
bool ParticleSpriteArgument(RValue* arguments, int index, int* out);
// An emitter handle of the system.
bool ParticleEmitterArgument(RValue* arguments, int index, int system, int* out);
// A particle-system asset.
bool ParticleAssetArgument(RValue* arguments, int index, int* out);
// Any value as a handle of the kind, without an error: -1 when the value is
// of another kind.
int QuietHandle(RValue* arguments, int index, uint32_t refType);
// A layer named by a text or identified by its id in the layer functions'
// target room; null after the layer argument's error.
CLayer* ParticleLayerArgument(RValue* arguments, int index);
// A time unit (0 seconds, 1 frames); any other value is returned too, after
// the unit error is raised by CheckTimeUnit.
void CheckTimeUnit(int unit, int index);
