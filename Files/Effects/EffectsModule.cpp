// What the effects hand the modules below them: the FEDS loader, the layer
// drawing's effect calls, the step's effect phase and the game flow's start,
// end and room events.
#include "Files/Code/ObjectAccessors.h"
#include "Files/Code/RValue.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Step/StepHooks.h"

namespace {

// The layer id goes along as the single argument, the one a filter host's layer_begin and
// layer_end read. A layer whose value holds no effect calls nothing and gives false. True only
// says that the call was made, because the result of CallObjectFunc is not looked at.
bool CallLayerEffect(CLayer* layer, const char* name) {
  QJObjectBase* owner = EffectsManager::GetEffectFromRValue(&layer->m_effect);
  if (owner == nullptr) return false;
  RValue argument;
  RValue_SetInt32(&argument, layer->m_id);
  CallObjectFunc(owner, name, 1, &argument);
  return true;
}

void StepLayerEffects() { Effects_Manager().StepEffectsForRoom(Run_Room); }
void StartEffects() { Effects_Manager().Init(); }
void EndEffects() { Effects_Manager().Clean(); }
// False for onlyVisible makes hidden layers take part, so an effect on a layer that is hidden when
// the room starts still gets its event.
void RoomEffectEvent(const char* method) {
  Effects_Manager().ExecuteEffectEventsForRoom(method, Run_Room, false);
}

}  // namespace

void Effects_Init() {
  RegisterChunkLoader(ChunkTag("FEDS"), MalformedUnlessLoaded<EffectDefs_Load>);
  RoomDraw_Hooks().callLayerEffect = CallLayerEffect;
  Step_Hooks().layerEffects = StepLayerEffects;
  GameFlowServices& services = GameFlow_Services();
  services.effectsStart = StartEffects;
  services.effectsEnd = EndEffects;
  services.effectsRoomEvent = RoomEffectEvent;
}

void Effects_Reset() {
  Effects_Manager().Reset();
  if (FindChunkLoader(ChunkTag("FEDS")) == MalformedUnlessLoaded<EffectDefs_Load>)
    RegisterChunkLoader(ChunkTag("FEDS"), nullptr);
  // The drawing hook and the step hook below are cleared only while they still point at this
  // module's functions, so a hook that other code has put in since stays.
  if (RoomDraw_Hooks().callLayerEffect == CallLayerEffect) RoomDraw_Hooks().callLayerEffect = nullptr;
  if (Step_Hooks().layerEffects == StepLayerEffects) Step_Hooks().layerEffects = nullptr;
  GameFlowServices& services = GameFlow_Services();
  services.effectsStart = nullptr;
  services.effectsEnd = nullptr;
  services.effectsRoomEvent = nullptr;
}
