// Running particle systems. Each lives in a slot of the system table (the
// lowest empty slot is reused) and is placed in the current room through one
// particle layer element, which gives it its depth and draws it. Persistent
// systems outlive rooms and are put back on a layer of the same name in the
// next room; the others are destroyed when their room ends. Every function
// ignores an invalid or empty handle. Main thread only.
#pragma once

#include "Files/Particle/ParticleRecords.h"

class CLayerParticleElement;

// A new system on the layer of that id in the layer functions' target room
// (an element at depth 0 of the current room when that room is another one),
// or, for -1, on the dynamic layer of depth 0 of the current room. -1 when
// the target room or the layer is missing or the layer refuses the element.
int ParticleSystem_Create(int layerId, bool persistent);
// A new system in the lowest empty slot that takes the given element (one
// of the room's own particle elements) as its place in the room.
int ParticleSystem_CreateOnElement(CLayerParticleElement* element, bool persistent);
// Clears it, removes its element from the current room and empties the slot.
void ParticleSystem_Destroy(int handle);
// Deletes every emitter with its particles and restores the settings; with
// reattach, a system whose element is not on a layer of depth 0 moves to a
// new element at depth 0.
void ParticleSystem_Clear(int handle, bool reattach);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int handle);
// Slots, empty ones included.
int ParticleSystem_Number();
// Systems, with the highest handle in use (-1 when none) and the slot count.
int CountParticleSystems(int& highest, int& slots);

// The id of the layer holding its element in the current room, or -1.
int ParticleSystem_GetLayer(int handle);
// Moves it to the layer of that id. When the layer is not in the current
// room, or refuses the element, the system gets an element at its own depth
// in the current room instead, so it keeps being drawn.
void ParticleSystem_Layer(int handle, int layerId);
// Stores the depth; the element moves when the step processes the
// depth-change list (ParticleSystem_ProcessDepthChanges).
void ParticleSystem_Depth(int handle, float depth);
// A new element at the system's depth (truncated) in the current room.
void ParticleSystem_ChangeDepth(int handle);
// The step's phase: every listed system changes depth, then the list empties.
void ParticleSystem_ProcessDepthChanges();
// The handles waiting for ParticleSystem_ProcessDepthChanges, in order.
int ParticleSystem_PendingDepthChanges(const int** handles);

void ParticleSystem_GlobalSpace(int handle, bool on);
void ParticleSystem_DrawOrder(int handle, bool oldtonew);
void ParticleSystem_Color(int handle, uint32_t colour, float alpha);
void ParticleSystem_Position(int handle, float x, float y);
void ParticleSystem_Angle(int handle, float degrees);
void ParticleSystem_AutomaticUpdate(int handle, bool on);
void ParticleSystem_AutomaticDraw(int handle, bool on);
void ParticleSystem_SetMatrix(int handle, const float matrix[16]);

// Room end: non-persistent systems are destroyed (an element on a layer of
// the room's own design stays there without a system); persistent ones leave
// their elements and remember their layer's name.
void ParticleSystem_RemoveAllFromLayers();
// Room start: every system without an element gets one, on the layer of its
// remembered name (made at its depth when missing) or at its depth.
void ParticleSystem_AddAllToLayers();

// Engine start and exit: every type and system destroyed.
void INITIALIZE_Particle_Main();
void FINALIZE_Particle_Main();
