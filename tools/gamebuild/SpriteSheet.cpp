/*
 * Places the frames of the assigned sprites on texture pages, draws those pages as placeholder
 * PNGs and describes the result as JSON. PackSpriteSheet comes first: it fixes the page list and
 * one placement per frame, and the other functions only read that sheet. RenderSheetPages spreads
 * the pages over a few threads, each calling RenderPagePng with its own font and canvases.
 * RenderPagePng looks the sprites up again by name, so drawing needs the same assigned manifest
 * the sheet was packed from.
 */
#include "tools/gamebuild/SpriteSheet.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "tools/gameart/PagePacker.h"
#include "tools/gameart/PlaceholderArt.h"
#include "tools/gameart/PngWrite.h"

namespace gamebuild {

namespace {

constexpr int kPadding = 2;

// Sprites in index order, so the sheet's table reads like the sprite chunk.
std::vector<const manifest::SpriteAsset*> ByIndex(const manifest::AssignedManifest& assigned) {
  std::vector<const manifest::SpriteAsset*> sprites;
  for (const manifest::SpriteAsset& a : assigned.sprites) {
    // An asset is kept only when the sprite table holds its own name at its index; a negative
    // index is dropped before the table is asked.
    if (a.index >= 0 && assigned.spriteTable.At(a.index) == a.name) sprites.push_back(&a);
  }
  std::sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) { return a->index < b->index; });
  return sprites;
}

std::string Caption(const manifest::SpriteAsset& a) {
  std::string caption = a.period;
  // The space goes in only between two parts: with an empty period, size "1k" gives "1k" alone.
  if (!a.size.empty()) caption += (caption.empty() ? "" : " ") + a.size;
  return caption;
}

}  // namespace

SpriteSheet PackSpriteSheet(const manifest::AssignedManifest& assigned,
                            const std::vector<std::string>& groups, int pageSize) {
  SpriteSheet sheet;
  const std::vector<const manifest::SpriteAsset*> sprites = ByIndex(assigned);
  for (const manifest::SpriteAsset* a : sprites) {
    SheetSprite s;
    s.name = a->name;
    s.index = a->index;
    s.width = a->width;
    s.height = a->height;
    s.originX = a->originX;
    s.originY = a->originY;
    // The slots exist before packing so that each group fills its frames in place; sheet.sprites
    // keeps the order of sprites, so one i serves both lists.
    s.frames.resize(size_t(a->frames));
    sheet.sprites.push_back(s);
  }
  for (const std::string& group : groups) {
    std::vector<gameart::PackItem> items;
    std::vector<std::pair<size_t, size_t>> owners;  // sprite, frame
    for (size_t i = 0; i < sprites.size(); ++i) {
      if (sprites[i]->textureGroup != group) continue;
      for (size_t f = 0; f < size_t(sprites[i]->frames); ++f) {
        items.push_back({sprites[i]->width, sprites[i]->height});
        owners.emplace_back(i, f);
      }
    }
    if (items.empty()) continue;
    const gameart::PackedPages packed = gameart::PackItems(items, pageSize, kPadding);
    // Placements number their pages from 0 within a group, so the count of earlier pages is added:
    // after a group of 2 pages, page 0 of the next is page 2 of the sheet.
    const int firstPage = int(sheet.pages.size());
    for (size_t p = 0; p < packed.pageSizes.size(); ++p) {
      sheet.pages.push_back({"textures/" + group + "_" + std::to_string(p) + ".png", group,
                             packed.pageSizes[p].first, packed.pageSizes[p].second});
    }
    for (size_t k = 0; k < items.size(); ++k) {
      const gameart::Placement& at = packed.placements[k];
      sheet.sprites[owners[k].first].frames[owners[k].second] = {firstPage + at.page, at.x, at.y};
    }
  }
  return sheet;
}

std::vector<uint8_t> RenderPagePng(const SpriteSheet& sheet, size_t page,
                                   const manifest::AssignedManifest& assigned,
                                   const std::vector<manifest::SpriteEntry>& entries,
                                   gameart::LabelFont& font, PageCanvases& canvases, bool names) {
  const SheetPage& info = sheet.pages[page];
  gameart::Canvas& canvas = canvases.page;
  canvas.Reset(info.width, info.height);
  std::map<std::string, const manifest::SpriteAsset*> assets;
  for (const manifest::SpriteAsset& a : assigned.sprites) assets.emplace(a.name, &a);
  for (const SheetSprite& s : sheet.sprites) {
    // at() throws for a name the assigned manifest lacks, and entry is used unchecked as a
    // position in entries, so sheet, assigned and entries have to belong together.
    const manifest::SpriteAsset& a = *assets.at(s.name);
    const manifest::ArtSpec& art = entries[a.entry].art;
    gameart::ArtRequest request;
    request.shape = art.shape;
    request.width = a.width;
    request.height = a.height;
    request.colour = a.colour;
    // Halved with rounding up: a border of 3 becomes 2, and a border of 1 stays 1 instead of
    // vanishing.
    request.border = a.size == "1k" ? (art.border + 1) / 2 : art.border;
    request.label = a.label;
    request.caption = Caption(a);
    request.words = names;
    request.boxed = a.boxed;
    request.firstBox = {a.firstBox.left, a.firstBox.top, a.firstBox.right, a.firstBox.bottom};
    request.lastBox = {a.lastBox.left, a.lastBox.top, a.lastBox.right, a.lastBox.bottom};
    for (size_t f = 0; f < s.frames.size(); ++f) {
      if (s.frames[f].page != int(page)) continue;
      if (f < art.frameColours.size()) {
        request.colour = art.frameColours[f];
        request.frameBar = false;
      }
      gameart::RenderPlaceholder(request, int(f), int(s.frames.size()), font, canvases.frame);
      canvas.Paste(canvases.frame, s.frames[f].x, s.frames[f].y);
    }
  }
  return gameart::EncodePng(canvas);
}

manifest::JsonValue SheetJson(const SpriteSheet& sheet) {
  using manifest::JsonValue;
  JsonValue root = JsonValue::Object();
  JsonValue& pages = root.Add("pages", JsonValue::Array());
  for (const SheetPage& p : sheet.pages) {
    JsonValue page = JsonValue::Object();
    page.Add("file", JsonValue::String(p.file));
    page.Add("group", JsonValue::String(p.group));
    page.Add("size", JsonValue::Array({JsonValue::Int(p.width), JsonValue::Int(p.height)}));
    pages.items.push_back(page);
  }
  JsonValue& sprites = root.Add("sprites", JsonValue::Array());
  for (const SheetSprite& s : sheet.sprites) {
    JsonValue sprite = JsonValue::Object();
    sprite.Add("name", JsonValue::String(s.name));
    sprite.Add("index", JsonValue::Int(s.index));
    sprite.Add("size", JsonValue::Array({JsonValue::Int(s.width), JsonValue::Int(s.height)}));
    sprite.Add("origin", JsonValue::Array({JsonValue::Int(s.originX), JsonValue::Int(s.originY)}));
    JsonValue& frames = sprite.Add("frames", JsonValue::Array());
    for (const FramePlacement& f : s.frames) {
      // The page number counts over all groups and is a position in the pages array above.
      frames.items.push_back(
          JsonValue::Array({JsonValue::Int(f.page), JsonValue::Int(f.x), JsonValue::Int(f.y)}));
    }
    sprites.items.push_back(sprite);
  }
  return root;
}

namespace {

// The cores this process may run on: a build pinned to two cores gets two
// drawing threads, not one per core of the machine (each keeps a page-sized
// canvas of its own).
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
  // This may answer 0 when the count is unknown; RenderSheetPages raises that to one thread.
  return std::thread::hardware_concurrency();
}

}  // namespace

bool RenderSheetPages(const SpriteSheet& sheet, const manifest::AssignedManifest& assigned,
                      const manifest::Manifest& m, const std::string& fontPath,
                      std::vector<std::vector<uint8_t>>& pngs, manifest::Problems& problems, bool names) {
  // Sized before the threads start and not resized while they run, so each can write its page's
  // element without a lock.
  pngs.assign(sheet.pages.size(), {});
  const unsigned workers = std::max(1u, std::min(4u, UsableCores()));
  std::atomic<size_t> next{0};
  std::atomic<bool> fontFailed{false};
  std::string fontError;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      gameart::LabelFont font;
      std::string error;
      if (!font.Open(fontPath, error)) {
        // Only thread 0 writes the message, which keeps the plain string free of a race; when only
        // another thread fails, the general text below is used.
        if (w == 0) fontError = error;
        fontFailed = true;
        return;
      }
      PageCanvases canvases;
      // Reading and raising the counter is one atomic step, so no page is drawn twice and a thread
      // that finishes early takes the next one.
      for (size_t p = next++; p < sheet.pages.size(); p = next++)
        pngs[p] = RenderPagePng(sheet, p, assigned, m.sprites, font, canvases, names);
    });
  }
  for (std::thread& t : threads) t.join();
  // One failed thread fails the whole call, even if the others drew every page.
  if (fontFailed) {
    problems.Add(fontPath, "", fontError.empty() ? "cannot open the font" : fontError);
    return false;
  }
  return true;
}

}  // namespace gamebuild
