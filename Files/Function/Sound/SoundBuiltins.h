// The audio built-ins: each reads its arguments, calls one Audio_ function
// of the front end and writes its answer.
#pragma once

#include "Files/Code/QJObjectBase.h"  // TRoutine

// Registers the audio built-ins in the order scripts know them.
void InitSoundFunctions();

// The play built-ins (SoundPlayBuiltins.cpp).
void F_AudioPlaySound(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_AudioPlaySoundOn(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                        RValue* arguments);
void F_AudioPlaySoundAt(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                        RValue* arguments);
void F_AudioPlaySoundExt(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);

// The bus and effect built-ins (SoundBusBuiltins.cpp).
void F_AudioEmitterGetBus(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                          RValue* arguments);
void F_AudioEmitterBus(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                       RValue* arguments);
void F_AudioBusCreate(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_AudioEffectCreate(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
void F_AudioBusGetEmitters(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                           RValue* arguments);
void F_AudioBusClearEmitters(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                             RValue* arguments);
