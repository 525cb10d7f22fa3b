#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gameart/Canvas.h"
#include "tools/gameart/LabelFont.h"
#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/JsonValue.h"
#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace gamebuild {

// Where one frame of a sprite lies on the texture pages.
struct FramePlacement {
  int page = 0;
  int x = 0;
  int y = 0;
};

// One sprite of the sheet: its index and size, origin and frames.
struct SheetSprite {
  std::string name;
  int64_t index = -1;
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
  std::vector<FramePlacement> frames;
};

struct SheetPage {
  std::string file;  // "textures/<group>_<n>.png"
  std::string group;
  int width = 0;
  int height = 0;
};

// The packed placeholder art: the entry table of every sprite frame, in
// sprite index order, and the pages. This is what the texture-page and
// sprite chunk writers take once they exist.
struct SpriteSheet {
  std::vector<SheetPage> pages;
  std::vector<SheetSprite> sprites;
};

// Packs every frame of every sprite into pages of pageSize per texture group
// (groups in project order), 2 pixels apart.
SpriteSheet PackSpriteSheet(const manifest::AssignedManifest& assigned,
                            const std::vector<std::string>& groups, int pageSize);

// The canvases a thread draws its pages on, kept from page to page: a page
// is 16 MB and the game's frames together several hundred, and fresh memory
// of that size costs more to map and zero than the drawing does.
struct PageCanvases {
  gameart::Canvas page;
  gameart::Canvas frame;
};

// Renders page `page` of the sheet: each frame drawn where the sheet placed it.
// The request of each sprite comes from its manifest entry.
std::vector<uint8_t> RenderPagePng(const SpriteSheet& sheet, size_t page,
                                   const manifest::AssignedManifest& assigned,
                                   const std::vector<manifest::SpriteEntry>& entries,
                                   gameart::LabelFont& font, PageCanvases& canvases, bool names = false);

// Renders every page of the sheet as PNG into pngs. Pages are independent,
// so they render on a few threads, each with its own FreeType face; every
// page's bytes depend only on the sheet, whichever thread draws it. False,
// with a problem, when the label font cannot be opened. With `names` each
// picture carries its sprite's name, variant and frame number (for
// developers); without, no words.
bool RenderSheetPages(const SpriteSheet& sheet, const manifest::AssignedManifest& assigned,
                      const manifest::Manifest& m, const std::string& fontPath,
                      std::vector<std::vector<uint8_t>>& pngs, manifest::Problems& problems,
                      bool names = false);

// The entry table as JSON: pages and, per sprite, index, size, origin and
// the page and position of every frame.
manifest::JsonValue SheetJson(const SpriteSheet& sheet);

}  // namespace gamebuild
