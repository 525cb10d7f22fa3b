/*
 * Owns the fonts and their names in two parallel arrays, where a null font marks an empty slot.
 * The chunk loader fills both arrays in one go, Append adds at the end, Replace swaps a font in
 * place and Font_Delete nulls a slot without moving the others. Each of these makes the lazy name
 * index forget its content, and Font_Find supplies the occupied slots for building it again.
 * Font_Init has to run before the game data is read, since it registers the chunk loader.
 */
#include "Files/Font/FontTable.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/NameKey.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Base/TextUtils.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontChunk.h"
#include "Files/Font/FontFreeType.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/UTF8.h"

namespace {

constexpr const char* kUndefinedFontName = "<undefined>";
constexpr int kOlderLayoutVersion = 16;  // font records of this version and below lack the metrics block

struct FontTableState {
  // Owning pointers: release() hands a font over, and EmptyFonts, Replace or Font_Delete deletes
  // it.
  std::vector<CFontKZ*> items;
  // Kept at the same length as items. The texts are freed with delete[], so they must come from
  // new[].
  std::vector<char*> names;
  // Forgotten whenever a slot gains, changes or loses its font or name.
  LazyNameIndex index;
};

FontTableState& Fonts() {
  static FontTableState table;
  return table;
}

void EmptyFonts() {
  FontTableState& table = Fonts();
  for (CFontKZ* font : table.items) delete font;
  for (char* name : table.names) delete[] name;
  table.items.clear();
  table.names.clear();
  table.index.Forget();
}

ChunkResult LoadFontChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Font_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

// Appends a made font, or destroys it when it could not be made.
int Append(std::unique_ptr<CFontKZ> font) {
  // A font that failed to build shows it through `valid`; the unique_ptr destroys it on return and
  // no index is used up.
  if (font == nullptr || !font->valid) return -1;
  FontTableState& table = Fonts();
  const int index = int(table.items.size());
  char name[256];
  std::snprintf(name, sizeof(name), "__newfont%d", index);
  table.items.push_back(font.release());
  table.names.push_back(NewTextCopy(name));
  table.index.Forget();
  return index;
}

// One character per frame from `first` on, as UTF-8.
std::string FrameCharacters(int sprite, int first) {
  std::string text;
  // The result of Sprite_Data is used without a null test, so callers check Sprite_Exists first.
  // Three frames with first 65 give "ABC".
  const int frames = Sprite_Data(sprite)->GetCount();
  for (int i = 0; i < frames; ++i) {
    // A code point takes at most 4 bytes in UTF-8. No terminator is needed, because the returned
    // count sets the length to append.
    char bytes[4];
    text.append(bytes, size_t(utf8_set_char(bytes, uint32_t(first + i))));
  }
  return text;
}

bool Replace(int index, std::unique_ptr<CFontKZ> font) {
  if (index < 0 || index >= Font_Number() || font == nullptr || !font->valid) return false;
  // The old font goes only after the new one has passed the test above, so a failure leaves the
  // slot as it was.
  delete Fonts().items[size_t(index)];
  Fonts().items[size_t(index)] = font.release();
  Fonts().index.Forget();
  return true;
}

}  // namespace

void Font_Init() {
  FontFreeType_Init();
  EmptyFonts();
  RegisterChunkLoader(ChunkTag("FONT"), LoadFontChunk);
  // Font_Find is overloaded, so the casts pick the text version for one entry and the hashed-key
  // version for the other.
  AssetLookup_Install(ASSET_FONT,
                      {static_cast<int (*)(const char*)>(Font_Find), Font_Name, Font_Exists, Font_List,
                       static_cast<int (*)(const NameKey&)>(Font_Find), NameTables_Epoch});
}

bool Font_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "FONT", count)) return false;
  const bool olderLayout = g_wadVersion <= kOlderLayoutVersion;
  // Checks the whole list before EmptyFonts runs, so one bad record leaves the old table
  // untouched. The offsets follow a 4-byte count: entry 2 sits at chunk + 12.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    if (offset != 0 && !FontChunk_Check(offset, olderLayout)) return false;
  }
  EmptyFonts();
  FontTableState& table = Fonts();
  table.items.assign(count, nullptr);
  table.names.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    // An offset of 0 leaves the slot empty instead of skipping it, so the fonts after it keep
    // their indices.
    if (offset == 0) continue;
    uint8_t* record = nullptr;
    Wad_Pointer(offset, 4, record);
    auto font = std::make_unique<CFontKZ>();
    font->LoadFromChunk(record, olderLayout);
    const char* resourceName = nullptr;
    // The first word of the record locates the name. When no text comes back the name is stored as
    // empty, not null.
    Wad_Text(ReadU32LE(record), resourceName);
    table.names[i] = NewTextCopy(resourceName != nullptr ? resourceName : "");
    table.items[i] = font.release();
  }
  table.index.Forget();
  return true;
}

int Font_Number() { return int(Fonts().items.size()); }

int CountFonts() {
  int count = 0;
  for (const CFontKZ* font : Fonts().items) count += font != nullptr ? 1 : 0;
  return count;
}

bool Font_Exists(int index) { return Font_Data(index) != nullptr; }

CFontKZ* Font_Data(int index) {
  if (index < 0 || index >= Font_Number()) return nullptr;
  return Fonts().items[size_t(index)];
}

const char* Font_Name(int index) {
  // The fallback covers an index out of range, an empty slot and a slot without a name.
  if (!Font_Exists(index) || Fonts().names[size_t(index)] == nullptr) return kUndefinedFontName;
  return Fonts().names[size_t(index)];
}

int Font_Find(const char* name) { return name != nullptr ? Font_Find(NameKey(name)) : -1; }

int Font_Find(const NameKey& key) {
  // Names are offered in ascending slot order, and empty slots are left out so that a deleted font
  // cannot be found.
  return Fonts().index.Find(key, [](auto&& offer) {
    const FontTableState& table = Fonts();
    for (size_t i = 0; i < table.items.size(); ++i)
      if (table.items[i] != nullptr) offer(table.names[i], int(i));
  });
}

void Font_List(std::vector<int>& indices) {
  // Appends to the caller's vector without clearing what it already holds.
  for (int i = 0; i < Font_Number(); ++i)
    if (Fonts().items[size_t(i)] != nullptr) indices.push_back(i);
}

int Font_Add(const char* file, float size, bool bold, bool italic, int first, int last) {
  return Append(std::make_unique<CFontKZ>(file, size, bold, italic, first, last));
}

int Font_AddSprite(int sprite, int first, bool proportional, int separation) {
  if (!Sprite_Exists(sprite)) return -1;
  // The temporary string lives until the end of this statement, which keeps the c_str pointer
  // valid during the call.
  return Font_AddSpriteExt(sprite, FrameCharacters(sprite, first).c_str(), proportional, separation);
}

int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation) {
  return Append(std::make_unique<CFontKZ>(sprite, characters, proportional, separation));
}

bool Font_ReplaceSprite(int font, int sprite, int first, bool proportional, int separation) {
  if (!Sprite_Exists(sprite)) return false;
  return Font_ReplaceSpriteExt(font, sprite, FrameCharacters(sprite, first).c_str(), proportional,
                               separation);
}

bool Font_ReplaceSpriteExt(int font, int sprite, const char* characters, bool proportional, int separation) {
  // Tested before the font is built, so a bad index costs no construction.
  if (font < 0 || font >= Font_Number()) return false;
  return Replace(font, std::make_unique<CFontKZ>(sprite, characters, proportional, separation));
}

bool Font_Delete(int index) {
  if (!Font_Exists(index)) return false;
  FontTableState& table = Fonts();
  delete table.items[size_t(index)];
  delete[] table.names[size_t(index)];
  table.items[size_t(index)] = nullptr;
  table.names[size_t(index)] = nullptr;
  table.index.Forget();
  return true;
}

void Font_FreeTextures() {
  for (CFontKZ* font : Fonts().items) {
    // A negative id means there is nothing to free. Setting it to -1 afterwards keeps a second
    // call from freeing the same texture again.
    if (font == nullptr || font->ownTexture < 0) continue;
    GR_Texture_Free(font->ownTexture);
    font->ownTexture = -1;
  }
}

void FINALIZE_Font_Main() {
  // Must come before Font_Init, which deletes the fonts and with them the texture ids in
  // ownTexture.
  Font_FreeTextures();
  Font_Init();
}
