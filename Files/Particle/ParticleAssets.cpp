/*
 * Reads designed particle systems from the game data and turns them into running ones. The emitter
 * loader fills a table of templates, each with a newly created particle type; the system loader
 * fills a table of assets that refer to templates by index, so the templates have to be loaded
 * first. Both loaders check the whole chunk before they touch the shared tables.
 * ParticleAsset_MakeInstance later copies an asset's templates into the emitters of a new system
 * and starts them. The getters check the index and give null for a bad one or an empty entry.
 */
#include "Files/Particle/ParticleAssets.h"

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleRecords.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"

namespace {

constexpr uint32_t kTemplateBytes = 236;
constexpr uint32_t kSystemHeaderBytes = 0x18;

// Keeps the index list beside the asset because asset.templates points into it; the list must not
// change size once MakeAsset has set that pointer.
struct AssetRecord {
  ParticleAsset asset;
  std::vector<int32_t> templates;
};

struct Tables {
  std::vector<std::unique_ptr<SEmitter>> templates;  // null for an empty entry
  std::vector<std::unique_ptr<AssetRecord>> assets;  // null for an empty entry
  // Names stay until the module shuts down: running systems' emitters point
  // at them even when the chunks are loaded again.
  std::deque<std::string> names;
};

Tables& AssetTables() {
  static Tables tables;
  return tables;
}

// A deque leaves its elements in place when one is appended, so pointers handed out earlier stay
// valid; a growing vector would move the strings and break them. A null text is kept as an empty
// string.
const char* KeepName(const char* text) {
  AssetTables().names.emplace_back(text != nullptr ? text : "");
  return AssetTables().names.back().c_str();
}

float F32(const uint8_t* p) {
  const uint32_t bits = ReadU32LE(p);
  float value;
  static_assert(sizeof value == sizeof bits);
  // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
  // 1065353216.0.
  __builtin_memcpy(&value, &bits, sizeof value);
  return value;
}

int32_t I32(const uint8_t* p) { return int32_t(ReadU32LE(p)); }
bool Bool(const uint8_t* p) { return ReadU32LE(p) != 0; }

// A stored float made an integer by truncation; values outside int32 (and
// NaN, as 0) are held at the nearest end rather than converted unchecked.
int32_t Truncated(float value) {
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 rounds to 2147483648, so this test catches exactly the values too large
  // for int32; the next float below is 2147483520. Within range, 2.9 gives 2 and -2.9 gives -2.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return int32_t(value);
}

// The header shared by both chunks: a word not read, the count, the offsets.
bool ReadEntryOffsets(const uint8_t* chunk, uint32_t length, const char* what,
                      std::vector<uint32_t>& offsets) {
  if (length < 8) {
    rel_csol->Output("%s chunk: %u bytes hold no entry count\n", what, length);
    Wad_NoteProblem(0, "it holds no entry count");
    return false;
  }
  // A zero or negative count is a valid empty list, not an error: offsets stays empty, and the
  // calling loader then clears its table.
  if (int32_t(ReadU32LE(chunk + 4)) <= 0) return true;
  uint32_t count = 0;
  // The count sits at byte 4 and the offsets start at byte 8, hence the length less 4. This check
  // has to pass before count sizes the vector and drives the reads below.
  if (!Chunk_CountedList(chunk + 4, length - 4, what, count)) return false;
  offsets.resize(count);
  for (uint32_t i = 0; i < count; ++i) offsets[i] = ReadU32LE(chunk + 8 + size_t(i) * 4);
  return true;
}

struct TemplateEntry {
  const uint8_t* record = nullptr;  // null: an empty entry
  const char* name = nullptr;
};

bool CheckTemplate(uint32_t offset, uint32_t index, TemplateEntry& entry) {
  if (offset == 0) return true;
  uint8_t* record = nullptr;
  // The whole entry is checked at once, so FillType and MakeTemplate can read up to its last word,
  // at 0xE8 (bytes 232 to 235), without further checks.
  if (!Wad_Pointer(offset, kTemplateBytes, record)) {
    rel_csol->Output("PSEM chunk: emitter template %u lies outside the file\n", index);
    return false;
  }
  if (!Wad_Text(ReadU32LE(record), entry.name)) {
    rel_csol->Output("PSEM chunk: the name of emitter template %u lies outside the file\n", index);
    return false;
  }
  entry.record = record;
  return true;
}

void FillType(int handle, const uint8_t* e) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  type->sprite = I32(e + 0x48);
  type->shape = I32(e + 0x4C);
  type->frame = Truncated(F32(e + 0x50));
  type->animate = Bool(e + 0x54);
  type->stretch = Bool(e + 0x58);
  type->random = Bool(e + 0x5C);
  type->colourMode = kParticleColourThree;
  for (int i = 0; i < 3; ++i) type->colour[i] = ReadU32LE(e + 0x60 + 4 * i);
  // The top byte of each colour word is its alpha: 0x80FFFFFF gives 128 / 255, about 0.502.
  type->alpha1 = float(type->colour[0] >> 24) / 255.0f;
  type->alpha2 = float(type->colour[1] >> 24) / 255.0f;
  type->alpha3 = float(type->colour[2] >> 24) / 255.0f;
  type->additive = Bool(e + 0x6C);
  type->life_min = Truncated(F32(e + 0x70));
  type->life_max = Truncated(F32(e + 0x74));
  type->xscale = F32(e + 0x78);
  type->yscale = F32(e + 0x7C);
  type->size_xmin = F32(e + 0x80);
  type->size_xmax = F32(e + 0x84);
  type->size_ymin = F32(e + 0x88);
  type->size_ymax = F32(e + 0x8C);
  type->size_xincr = F32(e + 0x90);
  type->size_yincr = F32(e + 0x94);
  type->size_xwiggle = F32(e + 0x98);
  type->size_ywiggle = F32(e + 0x9C);
  type->speed_min = F32(e + 0xA0);
  type->speed_max = F32(e + 0xA4);
  type->speed_incr = F32(e + 0xA8);
  type->speed_wiggle = F32(e + 0xAC);
  type->grav_amount = F32(e + 0xB0);
  type->grav_dir = F32(e + 0xB4);
  type->dir_min = F32(e + 0xB8);
  type->dir_max = F32(e + 0xBC);
  type->dir_incr = F32(e + 0xC0);
  type->dir_wiggle = F32(e + 0xC4);
  type->ang_min = F32(e + 0xC8);
  type->ang_max = F32(e + 0xCC);
  type->ang_incr = F32(e + 0xD0);
  type->ang_wiggle = F32(e + 0xD4);
  type->ang_relative = Bool(e + 0xD8);
  type->death_type = I32(e + 0xDC);
  type->death_number = I32(e + 0xE0);
  type->step_type = I32(e + 0xE4);
  type->step_number = I32(e + 0xE8);
}

std::unique_ptr<SEmitter> MakeTemplate(const TemplateEntry& entry) {
  const uint8_t* e = entry.record;
  auto emitter = std::make_unique<SEmitter>();
  emitter->name = KeepName(entry.name);
  emitter->enabled = Bool(e + 0x04);
  emitter->mode = I32(e + 0x08);
  emitter->number = F32(e + 0x0C);
  emitter->relative = Bool(e + 0x10);
  emitter->delay_min = F32(e + 0x14);
  emitter->delay_max = F32(e + 0x18);
  emitter->delay_unit = I32(e + 0x1C);
  emitter->interval_min = F32(e + 0x20);
  emitter->interval_max = F32(e + 0x24);
  emitter->interval_unit = I32(e + 0x28);
  emitter->distribution = I32(e + 0x2C);
  emitter->shape = I32(e + 0x30);
  const float x = F32(e + 0x34), y = F32(e + 0x38), w = F32(e + 0x3C), h = F32(e + 0x40);
  // The record stores centre and size, the emitter stores edges: x = 10 with w = 40 gives xmin =
  // -10 and xmax = 30.
  emitter->xmin = x - w * 0.5f;
  emitter->xmax = x + w * 0.5f;
  emitter->ymin = y - h * 0.5f;
  emitter->ymax = y + h * 0.5f;
  // The type is created at load, and emitters made from this template share its handle; instances
  // get no copy of their own.
  emitter->type = ParticleType_Create();
  FillType(emitter->type, e);
  return emitter;
}

struct SystemEntry {
  const uint8_t* record = nullptr;  // null: an empty entry
  const char* name = nullptr;
  uint32_t templateCount = 0;
};

bool CheckSystem(uint32_t offset, uint32_t index, size_t templatesLoaded, SystemEntry& entry) {
  if (offset == 0) return true;
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, kSystemHeaderBytes, record)) {
    rel_csol->Output("PSYS chunk: particle system %u lies outside the file\n", index);
    return false;
  }
  if (!Wad_Text(ReadU32LE(record), entry.name)) {
    rel_csol->Output("PSYS chunk: the name of particle system %u lies outside the file\n", index);
    return false;
  }
  const int32_t count = I32(record + 0x14);
  uint8_t* list = nullptr;
  // The sign test comes first because a negative count cast to size_t would become huge. The list
  // directly follows the 24-byte header, so three templates take bytes 24 to 35.
  if (count < 0 || !Wad_Pointer(offset + kSystemHeaderBytes, size_t(count) * 4, list)) {
    rel_csol->Output("PSYS chunk: the emitter list of particle system %u does not fit the file\n", index);
    Wad_NoteProblem(offset, "its emitter list does not fit the file");
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t t = I32(record + kSystemHeaderBytes + size_t(i) * 4);
    // templatesLoaded counts empty entries too, so an index of an empty template passes here and
    // is skipped when an instance is made. With no templates loaded, an asset that lists one is
    // refused.
    if (t < 0 || size_t(t) >= templatesLoaded) {
      rel_csol->Output(
          "PSYS chunk: particle system %u names emitter template %d, which the PSEM list lacks\n", index, t);
      Wad_NoteProblem(offset, "it names emitter template %d, which the PSEM list lacks", t);
      return false;
    }
  }
  entry.record = record;
  entry.templateCount = uint32_t(count);
  return true;
}

std::unique_ptr<AssetRecord> MakeAsset(const SystemEntry& entry, int index) {
  const uint8_t* e = entry.record;
  auto record = std::make_unique<AssetRecord>();
  ParticleAsset& asset = record->asset;
  asset.name = KeepName(entry.name);
  asset.xorigin = I32(e + 0x04);
  asset.yorigin = I32(e + 0x08);
  asset.drawOrder = I32(e + 0x0C);
  asset.globalSpace = Bool(e + 0x10);
  asset.index = index;
  record->templates.resize(entry.templateCount);
  for (uint32_t i = 0; i < entry.templateCount; ++i)
    record->templates[i] = I32(e + kSystemHeaderBytes + size_t(i) * 4);
  asset.templateCount = int32_t(entry.templateCount);
  // The record lives on the heap behind a unique_ptr, so this pointer stays good when the record's
  // owner is moved into the asset table.
  asset.templates = record->templates.data();
  return record;
}

}  // namespace

bool ParticleSystem_Emitters_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  std::vector<uint32_t> offsets;
  if (!ReadEntryOffsets(chunk, length, "PSEM", offsets)) return false;
  // Entries are checked in a first pass and built in a second, so a failed check returns before
  // the old table is cleared and before particle types are created.
  std::vector<TemplateEntry> entries(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i)
    if (!CheckTemplate(offsets[i], uint32_t(i), entries[i])) return false;
  std::vector<std::unique_ptr<SEmitter>>& templates = AssetTables().templates;
  templates.clear();
  templates.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].record != nullptr) templates[i] = MakeTemplate(entries[i]);
  return true;
}

bool ParticleSystems_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  std::vector<uint32_t> offsets;
  if (!ReadEntryOffsets(chunk, length, "PSYS", offsets)) return false;
  std::vector<SystemEntry> entries(offsets.size());
  const size_t templatesLoaded = AssetTables().templates.size();
  for (size_t i = 0; i < offsets.size(); ++i)
    if (!CheckSystem(offsets[i], uint32_t(i), templatesLoaded, entries[i])) return false;
  std::vector<std::unique_ptr<AssetRecord>>& assets = AssetTables().assets;
  assets.clear();
  assets.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].record != nullptr) assets[i] = MakeAsset(entries[i], int(i));
  return true;
}

const ParticleAsset* ParticleAsset_Get(int asset) {
  const auto& assets = AssetTables().assets;
  if (asset < 0 || size_t(asset) >= assets.size() || assets[size_t(asset)] == nullptr) return nullptr;
  return &assets[size_t(asset)]->asset;
}

bool ParticleAsset_Exists(int asset) { return ParticleAsset_Get(asset) != nullptr; }

int ParticleAsset_Count() { return int(AssetTables().assets.size()); }

const SEmitter* ParticleTemplate_Get(int index) {
  const auto& templates = AssetTables().templates;
  if (index < 0 || size_t(index) >= templates.size()) return nullptr;
  return templates[size_t(index)].get();
}

int ParticleTemplate_Count() { return int(AssetTables().templates.size()); }

int ParticleAsset_TemplateCount(int asset) {
  const ParticleAsset* record = ParticleAsset_Get(asset);
  return record != nullptr ? record->templateCount : -1;
}

const SEmitter* ParticleAsset_Template(int asset, int i) {
  const ParticleAsset* record = ParticleAsset_Get(asset);
  if (record == nullptr || i < 0 || i >= record->templateCount) return nullptr;
  return ParticleTemplate_Get(record->templates[i]);
}

int ParticleAsset_MakeInstance(int asset, int layerId, bool persistent, CLayerParticleElement* element) {
  const ParticleAsset* record = ParticleAsset_Get(asset);
  if (record == nullptr) return -1;
  const int handle = element != nullptr ? ParticleSystem_CreateOnElement(element, persistent)
                                        : ParticleSystem_Create(layerId, persistent);
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return -1;
  system->assetIndex = asset;
  system->oldtonew = record->drawOrder == 0;
  system->globalSpace = record->globalSpace;
  // Runs backwards, so templates 0, 1, 2 give emitters made in the order 2, 1, 0. An empty
  // template gives no emitter.
  for (int i = record->templateCount - 1; i >= 0; --i) {
    const SEmitter* source = ParticleTemplate_Get(record->templates[i]);
    if (source == nullptr) continue;
    const int em = ParticleSystem_Emitter_Create(handle);
    SEmitter* emitter = ParticleEmitter_Get(system, em);
    if (emitter == nullptr) continue;
    emitter->name = source->name;
    emitter->enabled = source->enabled;
    emitter->mode = source->mode;
    emitter->number = source->number;
    emitter->relative = source->relative;
    emitter->distribution = source->distribution;
    emitter->shape = source->shape;
    emitter->xmin = source->xmin;
    emitter->xmax = source->xmax;
    emitter->ymin = source->ymin;
    emitter->ymax = source->ymax;
    emitter->type = source->type;
    // Delay and interval go through their setters, with range and unit, instead of being copied as
    // fields. This has to happen before delayRemaining is tested below.
    ParticleSystem_Emitter_Delay(handle, em, double(float(source->delay_min)),
                                 double(float(source->delay_max)), source->delay_unit);
    ParticleSystem_Emitter_Interval(handle, em, double(float(source->interval_min)),
                                    double(float(source->interval_max)), source->interval_unit);
    if (!emitter->enabled) continue;
    // A stream is handed its number; a burst with no delay left emits now, and one still waiting
    // is left alone here. Particle_Emit is given a corner and a size, so the edges are turned
    // back: -10 and 30 give width 40.
    if (emitter->mode == kEmitterModeStream)
      ParticleSystem_Emitter_Stream(handle, em, emitter->type, emitter->number);
    else if (emitter->delayRemaining <= 0)
      Particle_Emit(system, emitter, emitter->shape, emitter->distribution, emitter->type, emitter->xmin,
                    emitter->ymin, emitter->xmax - emitter->xmin, emitter->ymax - emitter->ymin,
                    emitter->number, emitter->relative);
  }
  return handle;
}

void ParticleAssets_Free() {
  Tables& tables = AssetTables();
  tables.templates.clear();
  tables.assets.clear();
  // Name pointers handed out by KeepName end here, so the names of emitters made from assets must
  // not be read afterwards.
  tables.names.clear();
}
