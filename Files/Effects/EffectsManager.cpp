/*
 * Resolves effect names to definitions, builds instances from them, attaches those to room layers
 * and calls their methods each frame. A name goes through GetEffectInfo, which registers what it
 * finds or makes up, then CreateNewEffectInstance pairs the definition with a filter host or a
 * script-built struct. SetupLayerEffect puts the instance on a layer and records the layer's id in
 * the room; the step, event and cleaning passes walk that id list, not the layers. Init creates
 * the instance that constructor scripts run as before it sets up any layer. Clean undoes this, and
 * Reset also drops the definitions.
 */
#include "Files/Effects/EffectsManager.h"

#include <cstring>
#include <string>
#include <utility>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/ObjectAccessors.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/FilterHost.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerEffectInfo.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/Script.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Variable/GlobalVariables.h"

namespace {

bool StartsWith(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Layer names carry no leading underscore, but their definitions are looked up with one: layer
// "filter_blur" uses the definition "_filter_blur".
bool IsEffectLayerName(const char* name) {
  return StartsWith(name, "effect_") || StartsWith(name, "filter_");
}

// The result can still be null when there is no current room, so callers test it again.
CRoom* RoomOrCurrent(CRoom* room) { return room != nullptr ? room : Run_Room; }

// The static_cast checks nothing at run time, so the kind test has to come first.
EffectInstance* InstanceOf(const RValue* value) {
  if (!EffectsManager::IsRValueAnEffect(value)) return nullptr;
  return static_cast<EffectInstance*>(value->pObj);
}

void SetSingleLayer(EffectInstance* instance, bool single) {
  if (instance->m_pOwner == nullptr) return;
  RValue flag;
  RValue_SetInt32(&flag, single ? 1 : 0);
  instance->m_pOwner->Add(kSingleLayerVar, flag, MEMBER_DEFAULT);
}

// The effect struct's "@@Dispose@@": its own "cleanup" method, when it has one.
void DisposeEffectStruct(RValue&, CInstance* self, CInstance*, int, RValue*) {
  CallObjectFunc(AsObject(self), "cleanup", 0, nullptr);
}

// An effect's owner: the struct its constructor script builds, run as the
// manager's owner instance.
QJObjectBase* ConstructEffectStruct(const EffectInfo* info, CInstance* self) {
  if (info->implementation.empty()) return nullptr;
  const int script = Script_Find_Id(info->implementation.c_str());
  const int newObject = Function_FindBuiltin("@@NewKZLObject@@");
  // Each null returned from this function makes CreateNewEffectInstance give up without an
  // instance.
  if (script < 0 || newObject < 0) return nullptr;
  RValue argument;
  RValue_SetInt32(&argument, script);
  RValue made;
  RValue_SetUndefined(&made);
  // The builtin gets the script's index as its single argument, with the manager's instance as
  // both self and other.
  the_functions[newObject].f_routine(made, self, self, 1, &argument);
  if (made.Kind() != VALUE_OBJECT || made.pObj == nullptr) {
    FREE_RValue(&made);
    return nullptr;
  }
  // The pointer is taken before the local value is released. From then on the EffectInstance made
  // around it reports it to the collector as its owner.
  QJObjectBase* owner = made.pObj;
  owner->Add("@@Dispose@@", JS_SetupFunction(DisposeEffectStruct, 0, false), MEMBER_DEFAULT);
  FREE_RValue(&made);
  return owner;
}

// A layer's described parameters onto the instance, as the room gave them.
void ApplyLayerParameters(EffectInstance* instance, const CLayerEffectInfo& described) {
  // Runs after the defaults are set, so described values win. Anything not of string type is
  // stored as floats, whatever type the definition declares, and an empty list leaves the default
  // in place.
  for (const LayerEffectParam& parameter : described.params) {
    if (parameter.type == kEffectParamString) {
      std::vector<const char*> names;
      for (const std::string& text : parameter.strings) names.push_back(text.c_str());
      if (!names.empty())
        instance->SetParamNames(parameter.name.c_str(), int32_t(names.size()), names.data());
      continue;
    }
    if (!parameter.floats.empty())
      instance->SetParam(parameter.name.c_str(), kEffectTypeFloat, int32_t(parameter.floats.size()),
                         parameter.floats.data());
  }
  // Comes last, so it overrides the 0 stored at creation and any described parameter of the same
  // name.
  SetSingleLayer(instance, described.affectsSingleLayerOnly);
}

// Both steps are needed: a layer whose id is not in the room's list would hold the effect but
// never be stepped, sent events or cleaned by the passes below.
void AttachToLayer(CRoom* room, CLayer* layer, EffectInstance* instance) {
  RValue value;
  RValue_SetObject(&value, instance);
  layer->SetEffect(&value);
  room->AddEffectLayerID(layer->m_id);
}

}  // namespace

EffectsManager& Effects_Manager() {
  static EffectsManager manager;
  return manager;
}

// --- Definitions ---

EffectInfo* EffectsManager::RegisterEffectInfo(const std::string& name, std::unique_ptr<EffectInfo> info) {
  // Saved before the move, which leaves info null. The definition stays at this address when the
  // map grows, because the map holds only the owning pointer.
  EffectInfo* stored = info.get();
  auto found = m_registry.find(name);
  if (found == m_registry.end()) {
    m_registry.emplace(name, std::move(info));
    return stored;
  }
  // Instances may still point at the old definition.
  m_replaced.push_back(std::move(found->second));
  // The old definition now lives in m_replaced until Reset, and later lookups find the new one.
  found->second = std::move(info);
  return stored;
}

// A plain lookup: unlike GetEffectInfo it neither makes up nor registers anything.
const EffectInfo* EffectsManager::FindEffectInfo(const char* name) const {
  if (name == nullptr) return nullptr;
  auto found = m_registry.find(name);
  return found != m_registry.end() ? found->second.get() : nullptr;
}

void EffectsManager::AddEffectInfo(const char* name, const char* json) {
  if (name == nullptr) return;
  auto info = std::make_unique<EffectInfo>();
  // The result is not looked at, so a refused definition is registered as well. Its kind stays
  // none, and CreateNewEffectInstance then returns null for that name.
  info->SetupFromJson(json);
  RegisterEffectInfo(name, std::move(info));
}

// Tries the registry, then the global text, then the name alone, and registers the outcome. A
// global set after the first lookup is therefore not read; AddEffectInfo can still replace the
// entry.
EffectInfo* EffectsManager::GetEffectInfo(const char* name) {
  if (name == nullptr) return nullptr;
  auto found = m_registry.find(name);
  if (found != m_registry.end()) return found->second.get();

  auto info = std::make_unique<EffectInfo>();
  const std::string infoName = std::string(name) + "_info";
  const RValue* text = g_pGlobal != nullptr ? g_pGlobal->FindValue(infoName.c_str()) : nullptr;
  if (text != nullptr && text->Kind() == VALUE_STRING) {
    const char* json = RValue_StringText(text);
    dbg_csol->Output("Info string found for filter/effect \"%s\":\n%s\n", name, json);
    info->SetupFromJson(json);
  } else {
    info->name = name;
    info->displayname = name;
    // Only the two effect prefixes select a script; any other name becomes a filter.
    // "_effect_rain" runs the script "_effect_rain", while "_filter_blur" needs the shader
    // "_filter_blur_shader".
    const bool effect = StartsWith(name, "effect_") || StartsWith(name, "_effect_");
    info->kind = effect ? kEffectKindEffect : kEffectKindFilter;
    info->implementation = effect ? std::string(name) : std::string(name) + "_shader";
  }
  return RegisterEffectInfo(name, std::move(info));
}

// --- Life ---

void EffectsManager::Init() {
  // A repeated call does nothing until Clean resets the flag.
  if (m_initialised) return;
  if (m_pOwnerInstance != nullptr) RemoveGlobalObject(m_pOwnerInstance);
  m_pOwnerInstance = new CInstance(0.0f, 0.0f, 0, g_DummyObjectIndex, false);
  AddGlobalObject(m_pOwnerInstance);
  // Must follow the creation of the owner instance, because setting up layers can run constructor
  // scripts as that instance.
  SetupEffectInfo();
  m_initialised = true;
}

void EffectsManager::Clean() {
  // Effects come off the layers first, while the owner instance still exists.
  ClearEffectsFromRooms();
  if (m_pOwnerInstance != nullptr) RemoveGlobalObject(m_pOwnerInstance);
  m_pOwnerInstance = nullptr;
  for (const TempSurfaceEntry& entry : m_pool)
    if (GR_Surface_Exists(entry.surface)) GR_Surface_Free(entry.surface, false);
  m_pool.clear();
  m_initialised = false;
}

void EffectsManager::Reset() {
  // Clean goes first so that the listed layers let go of their instances before the definitions
  // those point at are destroyed.
  Clean();
  m_registry.clear();
  m_replaced.clear();
  m_frame = 0;
  // The next instance gets id 1 again.
  EffectID_Set(0);
}

// --- Instances ---

EffectInstance* EffectsManager::CreateNewEffectInstance(const char* name, bool) {
  // Null only for a null name. An unknown name still gets a definition and fails further down,
  // when its shader or script is not found.
  EffectInfo* info = GetEffectInfo(name);
  if (info == nullptr) return nullptr;
  QJObjectBase* owner = nullptr;
  if (info->kind == kEffectKindFilter) {
    const int index = Shader_Find(info->implementation.c_str());
    Shader* shader = index >= 0 ? GetShader(index) : nullptr;
    if (shader == nullptr) return nullptr;
    owner = new FilterHost(shader, info);
  } else if (info->kind == kEffectKindEffect) {
    owner = ConstructEffectStruct(info, m_pOwnerInstance);
  }
  // Also reached with a definition of kind none, for which no owner was made.
  if (owner == nullptr) return nullptr;
  auto* instance = new EffectInstance(owner, info);
  // Defaults are written to the owner at once, so a filter or script finds them as members before
  // any layer values are applied.
  instance->SetDefaultValues();
  SetSingleLayer(instance, false);
  return instance;
}

bool EffectsManager::IsRValueAnEffect(const RValue* value) {
  // The order matters: pObj is read only once the kind says the value is an object.
  return value != nullptr && value->Kind() == VALUE_OBJECT && value->pObj != nullptr &&
         value->pObj->m_kind == OBJECT_KIND_EFFECT_INSTANCE;
}

// Gives the owner, the object that does the work, not the instance wrapped around it.
QJObjectBase* EffectsManager::GetEffectFromRValue(const RValue* value) {
  EffectInstance* instance = InstanceOf(value);
  return instance != nullptr ? instance->m_pOwner : nullptr;
}

// --- Layers ---

void EffectsManager::SetupEffectInfo() {
  for (int i = 0; i < Room_Number(); ++i) {
    CRoom* room = Room_Data(i);
    if (room == nullptr) continue;
    for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
      if (layer->m_pInitialEffectInfo == nullptr && !IsEffectLayerName(layer->m_pName)) continue;
      // Registers the definition even if the layer already holds an effect, in which case
      // SetupLayerEffect returns before looking it up.
      if (layer->m_pInitialEffectInfo == nullptr) GetEffectInfo((std::string("_") + layer->m_pName).c_str());
      SetupLayerEffect(room, layer);
    }
  }
}

void EffectsManager::SetupRoomEffects(CRoom* room) {
  room = RoomOrCurrent(room);
  if (room == nullptr) return;
  // No filter is needed here, since SetupLayerEffect ignores layers with neither a description nor
  // an effect name.
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext)
    SetupLayerEffect(room, layer);
}

void EffectsManager::SetupLayerEffect(CRoom* room, CLayer* layer) {
  room = RoomOrCurrent(room);
  if (room == nullptr || layer == nullptr) return;
  // A description takes precedence over the layer's name and replaces an effect already there. If
  // its instance cannot be made, the name is not tried instead.
  if (const CLayerEffectInfo* described = layer->m_pInitialEffectInfo) {
    EffectInstance* instance = CreateNewEffectInstance(described->effectType.c_str());
    if (instance == nullptr) return;
    AttachToLayer(room, layer, instance);
    ApplyLayerParameters(instance, *described);
    return;
  }
  // The name only fills a layer whose effect is still undefined, so repeated setup keeps the
  // existing instance.
  if (!IsEffectLayerName(layer->m_pName) || layer->m_effect.Kind() != VALUE_UNDEFINED) return;
  EffectInstance* instance = CreateNewEffectInstance((std::string("_") + layer->m_pName).c_str());
  if (instance == nullptr) return;
  AttachToLayer(room, layer, instance);
  SetSingleLayer(instance, false);
}

// Leaves the layer's id in the room's list; callers clear the list once their loop over it is
// done.
void EffectsManager::CleanLayerEffect(CRoom* room, CLayer* layer) {
  if (RoomOrCurrent(room) == nullptr || layer == nullptr) return;
  RValue undefined;
  RValue_SetUndefined(&undefined);
  layer->SetEffect(&undefined);
}

void EffectsManager::CleanRoomEffects(CRoom* room) {
  room = RoomOrCurrent(room);
  if (room == nullptr) return;
  for (int32_t i = 0; i < room->m_EffectLayerIds.count; ++i)
    CleanLayerEffect(room, CLayerManager::GetLayerFromID(room, room->m_EffectLayerIds.items[i]));
  room->ClearEffectLayerIDs();
}

// Covers every room, unlike CleanRoomEffects, and also hints each dropped object to the collector.
void EffectsManager::ClearEffectsFromRooms() {
  for (int i = 0; i < Room_Number(); ++i) {
    CRoom* room = Room_Data(i);
    if (room == nullptr) continue;
    for (int32_t k = 0; k < room->m_EffectLayerIds.count; ++k) {
      CLayer* layer = CLayerManager::GetLayerFromID(room, room->m_EffectLayerIds.items[k]);
      if (layer == nullptr) continue;
      // Read before cleaning, which overwrites the layer's value. The hint follows only after the
      // layer has let go.
      QJObjectBase* dropped = layer->m_effect.Kind() == VALUE_OBJECT ? layer->m_effect.pObj : nullptr;
      CleanLayerEffect(room, layer);
      if (dropped != nullptr) GCCollectHint(dropped);
    }
    room->ClearEffectLayerIDs();
  }
}

// --- Each frame ---

void EffectsManager::StepEffectsForRoom(CRoom* room) {
  room = RoomOrCurrent(room);
  // Without a room the steps are skipped, but old surfaces are still cleaned up and the frame
  // still advances.
  if (room != nullptr) {
    for (int32_t i = 0; i < room->m_EffectLayerIds.count; ++i) {
      CLayer* layer = CLayerManager::GetLayerFromID(room, room->m_EffectLayerIds.items[i]);
      if (layer == nullptr) continue;
      // The requested state is taken over only here, so a change made during a frame counts from
      // the next step. This happens for invisible layers too.
      layer->m_effectEnabled = layer->m_effectEnabledRequested;
      if (!layer->m_visible || !layer->m_effectEnabled) continue;
      EffectInstance* instance = InstanceOf(&layer->m_effect);
      // An instance several layers share steps once a frame.
      if (instance == nullptr || instance->m_lastStepFrame == m_frame) continue;
      CallObjectFunc(instance->m_pOwner, "step", 0, nullptr);
      // A new instance starts at -1 and m_frame at 0, so it is stepped on the first pass that
      // reaches it.
      instance->m_lastStepFrame = m_frame;
    }
  }
  CleanupOldTempSurfaces();
  // Counts calls of this method, whatever the room: stepping two rooms in turn counts as two
  // frames for a shared instance.
  ++m_frame;
}

// Looks at visibility only when asked and never at m_effectEnabled. An instance shared by several
// layers gets the call once for each of them, unlike in StepEffectsForRoom.
void EffectsManager::ExecuteEffectEventsForRoom(const char* method, CRoom* room, bool onlyVisible) {
  room = RoomOrCurrent(room);
  if (room == nullptr || method == nullptr) return;
  for (int32_t i = 0; i < room->m_EffectLayerIds.count; ++i) {
    CLayer* layer = CLayerManager::GetLayerFromID(room, room->m_EffectLayerIds.items[i]);
    if (layer == nullptr || (onlyVisible && !layer->m_visible)) continue;
    EffectInstance* instance = InstanceOf(&layer->m_effect);
    if (instance != nullptr) CallObjectFunc(instance->m_pOwner, method, 0, nullptr);
  }
}
