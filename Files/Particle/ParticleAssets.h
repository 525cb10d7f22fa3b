// Particle-system assets: systems designed ahead of time and stored in the
// game data file. The "PSEM" chunk holds emitter templates, each carrying
// its own particle type; the "PSYS" chunk holds the systems, each naming the
// templates it uses by their index in the "PSEM" list. Loading makes one
// particle type and one template per non-empty "PSEM" entry and one asset
// per non-empty "PSYS" entry; both live until the module shuts down.
#pragma once

#include <cstdint>

class CLayerParticleElement;
struct SEmitter;

// One "PSYS" entry.
struct ParticleAsset {
  const char* name = "";  // owned by the asset table
  int32_t xorigin = 0, yorigin = 0;
  int32_t drawOrder = 0;  // 0 oldest first, otherwise newest first
  bool globalSpace = false;
  int32_t index = -1;  // its own asset index
  int32_t templateCount = 0;
  const int32_t* templates = nullptr;  // indices into the template list
};

// The chunk loaders. Every offset, text, 236-byte template entry, count and
// template index is checked against the chunk and the file first; a chunk
// that fails a check is refused whole (false, one line on the debug console)
// and nothing of it is stored. A "PSYS" template index must name an entry of
// the "PSEM" list loaded before it (an empty entry is allowed and skipped).
bool ParticleSystem_Emitters_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
bool ParticleSystems_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

// Null for an index that names no asset (out of range or an empty entry).
const ParticleAsset* ParticleAsset_Get(int asset);
bool ParticleAsset_Exists(int asset);
int ParticleAsset_Count();
// The template of a "PSEM" index; null when out of range or empty.
const SEmitter* ParticleTemplate_Get(int index);
int ParticleTemplate_Count();

// The length of the asset's template list (empty entries included); -1
// when no asset has that index.
int ParticleAsset_TemplateCount(int asset);
// The template at position i of the asset's list; null for an empty entry.
const SEmitter* ParticleAsset_Template(int asset, int i);

// A running system made from the asset, with one emitter per non-empty
// template, the last template's emitter first. With an element (the room's
// own particle element) the system takes that element; otherwise it is made
// on the layer of that id (-1: at depth 0) as ParticleSystem_Create does.
// Enabled stream templates start streaming; enabled burst templates without
// a delay emit at once. -1 when the asset does not exist or no system could
// be made.
int ParticleAsset_MakeInstance(int asset, int layerId, bool persistent, CLayerParticleElement* element);

// Every asset and template forgotten (their types are left to the type table).
void ParticleAssets_Free();
