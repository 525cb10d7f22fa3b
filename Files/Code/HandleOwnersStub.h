// The owners a handle can name that are not built yet. Each answers
// "nothing exists" until its module lands and takes its place: rooms, time
// sources, surfaces, vertex buffers and formats, particles and debug
// references.
#pragma once

// The room's next free instance id (instance ids below it were handed out).
int HandleOwner_RoomMaxId();
bool HandleOwner_TimeSourceExists(int index);
int HandleOwner_DebugRefCapacity();
int HandleOwner_ParticleSystemCount();
int HandleOwner_ParticleTypeCount();
int HandleOwner_VertexBufferCount();
int HandleOwner_VertexFormatCount();
int HandleOwner_SurfaceCount();
