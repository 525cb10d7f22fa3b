// The FEDS chunk: effect and filter definitions as named JSON texts. Every
// offset and text is checked against the file before anything is stored, so
// a damaged chunk leaves the registry as it was.
#include <memory>
#include <utility>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Effects/EffectInfo.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/GameReader/GameImage.h"

namespace {

struct DefinitionText {
  const char* name;
  const char* json;
};

// A record offset of 0 is an entry without a record: nothing to register.
bool ReadEntry(uint32_t offset, uint32_t index, DefinitionText& entry) {
  entry = {nullptr, nullptr};
  if (offset == 0) return true;
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, 8, record)) {
    rel_csol->Output("FEDS chunk: definition record %u lies outside the file\n", index);
    return false;
  }
  if (!Wad_Text(ReadU32LE(record), entry.name) || !Wad_Text(ReadU32LE(record + 4), entry.json)) {
    rel_csol->Output("FEDS chunk: a text of definition %u lies outside the file\n", index);
    return false;
  }
  return true;
}

}  // namespace

bool EffectDefs_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t word = 0;
  if (!Chunk_Word(chunk, length, 1, word)) {
    rel_csol->Output("FEDS chunk: %u bytes hold no definition count\n", length);
    return false;
  }
  if (int32_t(word) <= 0) return true;
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk + 4, length - 4, "FEDS definition", count)) return false;
  std::vector<DefinitionText> entries(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadEntry(ReadU32LE(chunk + 8 + size_t(i) * 4), i, entries[i])) return false;
  for (const DefinitionText& entry : entries) {
    // A definition without a name cannot be looked up.
    if (entry.name == nullptr) continue;
    auto info = std::make_unique<EffectInfo>();
    info->SetupFromJson(entry.json, false);
    Effects_Manager().RegisterEffectInfo(entry.name, std::move(info));
  }
  return true;
}
