// Whether a typed handle names something that exists; handle_parse and the
// JSON reader ask it before they hand a handle to a script.
#pragma once

#include <cstdint>

// True when a handle of the ref type tag and index names something that
// exists. Tags outside the checked families are always valid; for counted
// owners only the upper bound is checked (a buffer index of -1 is valid).
bool ValidateHandle(uint32_t tag, int index);

// Owners that live in modules built on this one install how to ask them,
// from a static initialiser beside the answering function; until one is
// linked in, its handles name nothing.
using HandleCountSource = int (*)();
// The buffer table's capacity: buffer handles below it are valid.
void HandleValidation_SetBufferCountSource(HandleCountSource source);
// One past the highest surface id in use: surface handles below it are valid.
// The surface module installs it when it starts (Surface_Init).
void HandleValidation_SetSurfaceCountSource(HandleCountSource source);
// The vertex-buffer table's size and one past the highest vertex-format id
// handed out: handles below them may be valid. The vertex module installs
// them when it starts (VertexBuffers_Init, VertexFormats_Init).
void HandleValidation_SetVertexBufferCountSource(HandleCountSource source);
void HandleValidation_SetVertexFormatCountSource(HandleCountSource source);
// Whether the data structure of a ds_exists kind (1 map, 2 list, 3 stack,
// 4 queue, 5 grid, 6 priority queue) lives in the slot. The data-structure
// module installs it when it starts (DataStructures_Init).
using DataStructureExistsSource = bool (*)(int dsKind, int index);
void HandleValidation_SetDataStructureSource(DataStructureExistsSource source);
// The particle system and particle type tables' slot counts: handles below
// them may name a system or a type. The particle module installs them when
// it starts (Particle_Init).
void HandleValidation_SetParticleSystemCountSource(HandleCountSource source);
void HandleValidation_SetParticleTypeCountSource(HandleCountSource source);
// Whether a time source of the id is in the registry; the time-source module
// installs it when it starts (TimeSources_Init).
using HandleExistsSource = bool (*)(int index);
void HandleValidation_SetTimeSourceSource(HandleExistsSource source);

// Instance ids start here.
constexpr int kFirstInstanceId = 100000;
// The next free instance id (ids below it were handed out); without the
// room module none was, and no instance handle is valid.
void HandleValidation_SetRoomMaxIdSource(HandleCountSource source);
