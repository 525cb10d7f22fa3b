// The resource figures of debug_event("ResourceCounts"): for each table the
// number of used entries, the highest used index and the allocated size,
// as struct members and console lines.
#pragma once

class QJObjectBase;

// The tables whose owners are not built into this library: each owner
// installs its count function; until then a table reads as empty.
enum class CountedTable {
  VertexBuffers,
  Surfaces,
  AudioEmitters,
  ParticleSystems,
  ParticleEmitters,
  ParticleTypes,
  Sprites,
  Fonts,
  Count,
};
// Answers the number of used entries and sets the highest used index (-1
// when none) and the allocated size.
using ResourceCounter = int (*)(int& maxIndex, int& allocatedSize);
// Null puts the table back to empty (count 0, highest index -1, size 0).
void ResourceCounts_SetCounter(CountedTable table, ResourceCounter counter);

// Adds every figure to the struct and, unless silent, prints them on the
// debug console after a "Resource Counts" heading.
void ResourceCounts_Report(QJObjectBase* figures, bool silent);
