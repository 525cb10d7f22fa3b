// The effects manager: the definition registry, effect instances made by
// name and attached to room layers, their step once a frame, their room and
// layer events, and a pool of temporary surfaces filters draw through.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Effects/EffectInfo.h"

class CInstance;
class CLayer;
class CRoom;
class EffectInstance;
class QJObjectBase;

class EffectsManager {
 public:
  // --- Definitions ---
  // The definition of a name; made and registered on first use (from the
  // global "<name>_info" JSON text, else from the name alone). Null only for
  // a null name.
  EffectInfo* GetEffectInfo(const char* name);
  // Makes a definition from a JSON text and registers it under a copy of
  // the name.
  void AddEffectInfo(const char* name, const char* json);
  // Registers a definition under a name; a name already present is replaced
  // (the old definition is kept alive for instances that still use it).
  EffectInfo* RegisterEffectInfo(const std::string& name, std::unique_ptr<EffectInfo> info);
  const EffectInfo* FindEffectInfo(const char* name) const;

  // --- Life ---
  // Once per game: the owner instance effect constructors run as, then the
  // effects of every room's layers.
  void Init();
  // Every effect detached, the owner instance released, the pool freed.
  void Clean();
  bool Initialised() const { return m_initialised; }

  // --- Instances ---
  // A new instance of the named definition with its default parameter
  // values and kzAffectsSingleLayerOnly 0; null when the shader or script is
  // missing or the definition has no kind.
  EffectInstance* CreateNewEffectInstance(const char* name, bool unused = false);
  static bool IsRValueAnEffect(const RValue* value);
  // The owner of the instance a value holds; null for any other value.
  static QJObjectBase* GetEffectFromRValue(const RValue* value);

  // --- Layers (a null room is the current room) ---
  void SetupEffectInfo();
  void SetupRoomEffects(CRoom* room);
  void SetupLayerEffect(CRoom* room, CLayer* layer);
  void CleanLayerEffect(CRoom* room, CLayer* layer);
  void CleanRoomEffects(CRoom* room);
  void ClearEffectsFromRooms();

  // --- Each frame ---
  void StepEffectsForRoom(CRoom* room);
  // Calls the named method of the owner of every effect layer of the room.
  void ExecuteEffectEventsForRoom(const char* method, CRoom* room, bool onlyVisible);
  int32_t FrameCounter() const { return m_frame; }

  // --- Temporary surfaces ---
  // A surface of exactly that size, reused when one waits in the pool.
  int AcquireTempSurface(int width, int height);
  // Back to the pool at the current frame; a surface not in use is reported.
  void ReleaseTempSurface(int surface);
  // Frees pooled surfaces released two or more frames ago and drops entries
  // whose surface no longer exists.
  void CleanupOldTempSurfaces();
  int TempSurfaceCount() const { return int(m_pool.size()); }
  // How many times a temporary surface was taken since the program started:
  // what a frame's filters cost, read before and after the frame.
  int64_t TempSurfacesTaken() const { return m_taken; }

  // Everything back to the state at program start (tests).
  void Reset();

 private:
  struct TempSurfaceEntry {
    int32_t width, height, surface, lastReleasedFrame;
    bool inUse;
  };

  std::unordered_map<std::string, std::unique_ptr<EffectInfo>> m_registry;
  std::vector<std::unique_ptr<EffectInfo>> m_replaced;
  CInstance* m_pOwnerInstance = nullptr;
  int32_t m_frame = 0;
  std::vector<TempSurfaceEntry> m_pool;
  int64_t m_taken = 0;
  bool m_initialised = false;
};

EffectsManager& Effects_Manager();

// Registers the FEDS loader and installs what the room drawing, the step and
// the game flow call.
void Effects_Init();
// The hooks out again and the manager back to its start (tests).
void Effects_Reset();
