#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gameart/GlyphAtlas.h"
#include "tools/gamebuild/SpriteSheet.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/Manifest.h"

namespace gamebuild {

// The rendered art the data file is made of: the sheet's pages as PNG (one
// per sheet page) and each font slot's glyph atlas (empty slots unused).
struct RenderedArt {
  const SpriteSheet* sheet = nullptr;
  std::vector<std::vector<uint8_t>> pagePngs;
  std::vector<gameart::GlyphAtlas> fonts;  // by font index
};

// A texture page kept outside the data file: where the runner reads it
// (relative to the bundle) and its PNG.
struct ExternalPage {
  std::string path;
  const std::vector<uint8_t>* png = nullptr;
};

// Texture groups' page files live in this folder of the bundle, as PNG.
inline constexpr char kPageFolder[] = "textures";
inline constexpr char kPageExtension[] = ".png";

// Adds the page, page entry, sprite, font, texture group and embedded image
// chunks. Pages of the default group are kept in the file; pages of a
// dynamic group go to `external`, named as the runner looks for them. Font
// atlases get a page of their own each, in the default group, and so does
// the transparent 2 x 2 "fallbacktexture" image, after every other page and
// entry. Every sprite carries one collision mask of its whole box.
void WriteArtChunks(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                    const manifest::AssignedManifest& assigned, const RenderedArt& art, bool olderFontLayout,
                    std::vector<ExternalPage>& external);

// The PNG of a font's atlas, for the page it is drawn from.
std::vector<uint8_t> AtlasPng(const gameart::GlyphAtlas& atlas);

}  // namespace gamebuild
