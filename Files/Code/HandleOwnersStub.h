// The owners a handle can name that are not built yet. Each answers
// "nothing exists" until its module lands and takes its place: particles
// and debug references.
#pragma once

int HandleOwner_DebugRefCapacity();
int HandleOwner_ParticleSystemCount();
int HandleOwner_ParticleTypeCount();
