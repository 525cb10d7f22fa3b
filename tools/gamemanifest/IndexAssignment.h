#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// The slots of one asset kind after assignment: slot i holds the name of the
// asset at index i, or "" for an empty slot (the loaders accept offset 0).
struct IndexTable {
  std::vector<std::string> slots;
  std::map<std::string, int64_t> byName;

  // -1 when no asset has that name.
  int64_t Find(const std::string& name) const;
  // "" for an empty or out-of-range slot.
  const std::string& At(int64_t index) const;
};

// One asset to place: its name, the index it pins (-1 none) and where it was
// written (for problems).
struct IndexRequest {
  std::string name;
  int64_t pinned = -1;
  std::string file;
};

// Pinned assets go to their index; the others fill the lowest free slots in
// the order given. Reports a name given twice and two assets pinned to one
// index (the later ones are then placed as if unpinned, so checks go on).
IndexTable AssignIndices(const std::vector<IndexRequest>& requests, const std::string& kind,
                         Problems& problems);

// One sprite asset after expanding a manifest entry's period and size variants.
struct SpriteAsset {
  std::string name;
  size_t entry = 0;    // position in Manifest::sprites
  std::string size;    // "1k", "2k" or "" (plain)
  std::string period;  // "dia", "noite" or ""
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
  int frames = 1;
  uint32_t colour = 0;
  std::string label;
  // The art's frame boxes in this asset's pixels (halved outward for 1k).
  bool boxed = false;
  ArtBox firstBox, lastBox;
  std::string textureGroup;
  int64_t pinned = -1;
  int64_t index = -1;
};

// Every variant of every sprite entry, in manifest order: for each period
// (none, or dia then noite) the sizes in the order listed; names are
// base + "_" + period + "_" + size. A 1k variant is half the 2k size, rounded
// up, with its origin halved.
std::vector<SpriteAsset> ExpandSprites(const std::vector<SpriteEntry>& entries);

// Everything indexed.
struct AssignedManifest {
  std::vector<SpriteAsset> sprites;  // with index set; in expansion order
  IndexTable spriteTable;
  IndexTable objects;
  IndexTable rooms;
  IndexTable fonts;
  IndexTable curves;
  IndexTable paths;
  IndexTable shaders;
  IndexTable sounds;
};

AssignedManifest AssignAll(const Manifest& manifest, Problems& problems);

}  // namespace manifest
