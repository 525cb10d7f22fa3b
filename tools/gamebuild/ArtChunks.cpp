/*
 * Builds the art chunks in two passes: it first collects groups, pages, page entries, sprites and
 * fonts in plain vectors, then hands them to the writers in one go. The parts refer to each other
 * by position: a group lists page, sprite and font indices, an entry names its page, and a sprite
 * or font names its entries. An index is therefore taken from a vector's size just before the
 * push, and reordering the steps would shift what the others point at. Sheet pages come first,
 * then font atlases, then the fallback image.
 */
#include "tools/gamebuild/ArtChunks.h"

#include <map>

#include "Files/GameReader/PageFileName.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/FontWriter.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureGroupWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace gamebuild {

namespace {

constexpr char kDefaultGroup[] = "default";
// The runner draws a page that is not in memory yet (a dynamic group no code
// has loaded) with the embedded image of this name; without one it draws
// nothing and reports every such draw. Fully transparent, so those pages
// still show nothing until they load, only quietly.
constexpr char kFallbackImage[] = "fallbacktexture";
constexpr int kFallbackSide = 2;
constexpr uint32_t kCharsetDefault = 1;
constexpr uint32_t kAntialiased = 1;

// The crop and original sizes equal the drawn size, so an entry stands for an untrimmed picture.
// Positions, sizes and the page index are narrowed to 16 bits and have to stay within 32767.
gamedata::PageEntrySpec Entry(int x, int y, int w, int h, int page) {
  gamedata::PageEntrySpec e;
  e.x = int16_t(x);
  e.y = int16_t(y);
  e.width = e.cropWidth = e.originalWidth = int16_t(w);
  e.height = e.cropHeight = e.originalHeight = int16_t(h);
  e.page = int16_t(page);
  return e;
}

// The collision mask of a whole w x h box: a bit per pixel, rows of whole bytes.
std::vector<uint8_t> BoxMask(int w, int h) {
  // Rounds up to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes a row.
  const size_t rowBytes = (size_t(w) + 7) / 8;
  std::vector<uint8_t> row(rowBytes, 0xFF);
  // The leftmost pixel is the highest bit, so the spare low bits of the last byte are cleared. For
  // a width of 10 the shift is 8 - 2 = 6 and the row becomes FF C0. A width that is a multiple of
  // 8 keeps its full last byte.
  if (w % 8 != 0) row.back() = uint8_t(0xFF << (8 - w % 8));
  std::vector<uint8_t> mask;
  mask.reserve(rowBytes * size_t(h));
  for (int y = 0; y < h; ++y) mask.insert(mask.end(), row.begin(), row.end());
  return mask;
}

gamedata::SpriteSpec Sprite(const SheetSprite& s, int firstEntry) {
  gamedata::SpriteSpec spec;
  spec.name = s.name;
  spec.width = s.width;
  spec.height = s.height;
  // The box edges are inclusive: a sprite 16 wide ends at column 15.
  spec.bboxRight = s.width - 1;
  spec.bboxBottom = s.height - 1;
  spec.xorigin = s.originX;
  spec.yorigin = s.originY;
  spec.version = 1;
  // Relies on the sprite's frames having consecutive entries, in frame order: with firstEntry 3,
  // frame 2 is entry 5.
  for (size_t f = 0; f < s.frames.size(); ++f) spec.frames.push_back(firstEntry + int(f));
  spec.masks.push_back(BoxMask(s.width, s.height));
  return spec;
}

gamedata::FontSpec Font(const manifest::FontSpec& f, const gameart::GlyphAtlas& atlas, int entry) {
  gamedata::FontSpec spec;
  spec.name = f.name;
  spec.faceName = f.name;
  spec.size = float(f.size);
  spec.bold = f.bold;
  // The range runs from the first glyph to the last, so the atlas has to list its glyphs by
  // ascending code point. An atlas without glyphs gets the range 32 to 32.
  const int first = atlas.glyphs.empty() ? 32 : atlas.glyphs.front().codePoint;
  // Packs three values into one word: the first code point in the low 16 bits, the charset above
  // it and the antialias setting plus one in the top byte. A font starting at 32 gives 0x02010020.
  spec.rangeWord = uint32_t(first) | kCharsetDefault << 16 | (kAntialiased + 1) << 24;
  spec.last = atlas.glyphs.empty() ? first : atlas.glyphs.back().codePoint;
  spec.entry = entry;
  spec.ascender = atlas.ascender;
  spec.lineHeight = atlas.lineHeight;
  for (const gameart::AtlasGlyph& g : atlas.glyphs) {
    gamedata::GlyphSpec glyph;
    glyph.ch = uint16_t(g.codePoint);
    glyph.x = int16_t(g.x);
    glyph.y = int16_t(g.y);
    glyph.w = int16_t(g.w);
    glyph.h = int16_t(g.h);
    glyph.shift = int16_t(g.shift);
    glyph.offset = int16_t(g.offset);
    glyph.yoffset = int16_t(g.yoffset);
    spec.glyphs.push_back(glyph);
  }
  return spec;
}

// Adds a page of its own in the default group (kept in the file, so it is
// in memory from the start) holding the transparent fallback image, and its
// entry; returns the entry's index.
int AddFallbackPage(gamedata::TextureGroupSpec& defaultGroup, std::vector<gamedata::TexturePageSpec>& pages,
                    std::vector<gamedata::PageEntrySpec>& entries) {
  gamedata::TexturePageSpec spec;
  spec.width = spec.height = kFallbackSide;
  // Both this number and the page index below are read before their vectors grow, so they are the
  // positions the new page is about to take.
  spec.groupPage = int32_t(defaultGroup.textures.size());
  spec.image = gameart::EncodePng(gameart::Canvas(kFallbackSide, kFallbackSide));
  defaultGroup.textures.push_back(int32_t(pages.size()));
  entries.push_back(Entry(0, 0, kFallbackSide, kFallbackSide, int(pages.size())));
  pages.push_back(std::move(spec));
  return int(entries.size()) - 1;
}

}  // namespace

// WriteArtChunks encodes font pages through this same function, so a caller gets the very bytes
// that the data file holds for that atlas.
std::vector<uint8_t> AtlasPng(const gameart::GlyphAtlas& atlas) { return gameart::EncodePng(atlas.image); }

void WriteArtChunks(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                    const manifest::AssignedManifest& assigned, const RenderedArt& art, bool olderFontLayout,
                    std::vector<ExternalPage>& external) {
  const SpriteSheet& sheet = *art.sheet;
  std::vector<gamedata::TextureGroupSpec> groups;
  std::map<std::string, size_t> groupOf;
  for (const manifest::TextureGroupSpec& g : manifest.project.textureGroups) {
    gamedata::TextureGroupSpec spec;
    spec.name = g.name;
    spec.loadType = g.dynamic ? 1 : 0;
    if (g.dynamic) {
      spec.directory = kPageFolder;
      spec.extension = kPageExtension;
    }
    // Maps the name to the position the group takes with the push on the next line.
    groupOf[g.name] = groups.size();
    groups.push_back(spec);
  }
  if (!groupOf.count(kDefaultGroup)) {
    groupOf[kDefaultGroup] = groups.size();
    groups.push_back({kDefaultGroup, "", "", 0, {}, {}, {}, {}});
  }
  // This reference stays valid only while groups does not grow, so any further group has to be
  // added above this line.
  gamedata::TextureGroupSpec& defaultGroup = groups[groupOf[kDefaultGroup]];

  std::vector<gamedata::TexturePageSpec> pages;
  for (size_t p = 0; p < sheet.pages.size(); ++p) {
    const SheetPage& page = sheet.pages[p];
    // A page whose group name is unknown falls to the first group in the list.
    gamedata::TextureGroupSpec& group = groups[groupOf.count(page.group) ? groupOf[page.group] : 0];
    gamedata::TexturePageSpec spec;
    spec.width = page.width;
    spec.height = page.height;
    spec.groupPage = int32_t(group.textures.size());
    if (group.loadType == 1) {
      std::string name;
      TexturePageFileName(group.directory.c_str(), group.name.c_str(), group.extension.c_str(),
                          spec.groupPage, int(p), name);
      // Only a pointer to the PNG is kept, so art.pagePngs has to outlive the external list and
      // must not be resized meanwhile. The page's own image stays empty.
      external.push_back({name, &art.pagePngs[p]});
    } else {
      spec.image = art.pagePngs[p];
    }
    // Sheet pages are the first to enter pages, so p is also the page's index there and the page
    // numbers in the frame placements need no translation.
    group.textures.push_back(int32_t(p));
    pages.push_back(std::move(spec));
  }

  std::vector<gamedata::PageEntrySpec> entries;
  std::map<int64_t, int> firstEntry;
  for (const SheetSprite& s : sheet.sprites) {
    // Sprites of 3 and 2 frames start at entries 0 and 3, and the next one at 5.
    firstEntry[s.index] = int(entries.size());
    for (const FramePlacement& f : s.frames) entries.push_back(Entry(f.x, f.y, s.width, s.height, f.page));
  }
  std::vector<int> fontEntry(art.fonts.size(), -1);
  for (size_t i = 0; i < art.fonts.size(); ++i) {
    // An unassigned font slot gets no page or entry; its fontEntry stays -1.
    if (assigned.fonts.At(int64_t(i)).empty()) continue;
    const gameart::GlyphAtlas& atlas = art.fonts[i];
    gamedata::TexturePageSpec spec;
    spec.width = atlas.image.Width();
    spec.height = atlas.image.Height();
    spec.groupPage = int32_t(defaultGroup.textures.size());
    spec.image = AtlasPng(atlas);
    defaultGroup.textures.push_back(int32_t(pages.size()));
    defaultGroup.fonts.push_back(int32_t(i));
    fontEntry[i] = int(entries.size());
    entries.push_back(Entry(0, 0, spec.width, spec.height, int(pages.size())));
    pages.push_back(std::move(spec));
  }

  std::map<std::string, const SheetSprite*> sheetByName;
  for (const SheetSprite& s : sheet.sprites) sheetByName[s.name] = &s;
  std::map<std::string, std::string> groupOfSprite;
  for (const manifest::SpriteAsset& a : assigned.sprites) groupOfSprite[a.name] = a.textureGroup;
  std::vector<gamedata::SpriteSpec> sprites;
  for (size_t i = 0; i < assigned.spriteTable.slots.size(); ++i) {
    const auto it = sheetByName.find(assigned.spriteTable.slots[i]);
    if (it == sheetByName.end()) {
      // A slot with no sprite on the sheet still gets a placeholder, since a sprite's index is its
      // position in this list.
      gamedata::SpriteSpec empty;
      empty.empty = true;
      sprites.push_back(empty);
      continue;
    }
    sprites.push_back(Sprite(*it->second, firstEntry[it->second->index]));
    // A sprite whose group name is not known is written all the same, but no group lists it.
    const auto g = groupOf.find(groupOfSprite[it->second->name]);
    if (g != groupOf.end()) groups[g->second].sprites.push_back(int32_t(i));
  }

  std::map<std::string, const manifest::FontSpec*> fontByName;
  for (const manifest::FontSpec& f : manifest.fonts) fontByName[f.name] = &f;
  std::vector<gamedata::FontSpec> fonts;
  for (size_t i = 0; i < assigned.fonts.slots.size(); ++i) {
    const auto it = fontByName.find(assigned.fonts.slots[i]);
    if (it == fontByName.end() || i >= art.fonts.size()) {
      gamedata::FontSpec empty;
      empty.empty = true;
      fonts.push_back(empty);
      continue;
    }
    fonts.push_back(Font(*it->second, art.fonts[i], fontEntry[i]));
  }
  // The fallback image's page and entry come after every other, so the
  // sprites' and fonts' pages and entries keep their indices.
  const int fallbackEntry = AddFallbackPage(defaultGroup, pages, entries);
  // The groups come first: the page loader names a group's page files as
  // it registers the pages.
  gamedata::WriteTextureGroups(writer, groups);
  // Filled with one label per entry, in entry order. The sprite, font and embedded image writers
  // take these labels, so the entries have to be written before them.
  std::vector<gamedata::Label> labels;
  gamedata::WritePageEntries(writer, entries, &labels);
  gamedata::WriteTexturePages(writer, pages);
  gamedata::WriteSprites(writer, sprites, labels);
  gamedata::WriteFonts(writer, fonts, labels, olderFontLayout);
  gamedata::WriteEmbeddedImages(writer, {{kFallbackImage, labels[size_t(fallbackEntry)]}});
}

}  // namespace gamebuild
