// The particle-system assets (systems and their emitter templates from the
// game data file) as the asset burst reads them. Stands in until the asset
// loader exists: no asset exists.
#pragma once

struct SEmitter;

// The length of the asset's template list (empty entries included); -1
// when no asset has that index.
int ParticleAsset_TemplateCount(int asset);
// The template at position i of the asset's list; null for an empty entry.
const SEmitter* ParticleAsset_Template(int asset, int i);
