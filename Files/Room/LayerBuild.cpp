// Building a room template's layers from the layer list of its record in the
// game data file. Every offset, count and text is checked against the file
// before it is used; a list that does not fit leaves the layers built so far
// in the room (they go with it) and answers false.
#include <cstring>
#include <string>

#include "Files/Base/ByteOrder.h"
#include "Files/Code/NumberParse.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerEffectInfo.h"
#include "Files/Room/LayerManager.h"

namespace {

// Turns the layer list of a room record in the game data into live layers and elements.
// BuildRoomLayers checks each layer record, puts the layer in the room, reads its effect
// parameters and then passes the payload behind them to BuildLayerPayload, which makes elements
// according to the layer's kind. FileWords reads with no bounds check of its own, so the Wad_
// checks have to come before any read through it. Names and tile data are not copied but point
// into the loaded file, which must therefore outlive the layers.
enum : int32_t {
  kLayerKindBackground = 1,
  kLayerKindInstances = 2,
  kLayerKindAssets = 3,
  kLayerKindTilemap = 4,
  kLayerKindEffect = 6,
};
enum : int32_t { kFileParamFloat = 0, kFileParamColour = 1, kFileParamSampler = 2 };
// Twelve words. The parameters start right after them, three words each: type, offset of the name,
// offset of the value.
constexpr size_t kLayerHeaderBytes = 48;
constexpr size_t kParamBytes = 12;
constexpr uint64_t kMaxCellsPerByte = 128;

// Words of a record already checked to lie inside the file.
struct FileWords {
  const uint8_t* at;
  // The index counts words, not bytes: U(10) reads bytes 40 to 43. The caller must have checked
  // that far.
  uint32_t U(size_t i) const { return ReadU32LE(at + 4 * i); }
  int32_t I(size_t i) const { return int32_t(U(i)); }
  float F(size_t i) const {
    const uint32_t bits = U(i);
    float value;
    // Copying the bits gives the float stored in the file; a cast from the integer would convert
    // its value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

// Unlike a list, a record may not have offset 0. On failure out keeps its former value, so callers
// must stop at false.
bool BuildRecordAt(uint32_t offset, size_t words, FileWords& out) {
  uint8_t* p = nullptr;
  if (offset == 0 || !Wad_Pointer(offset, words * 4, p)) return false;
  out.at = p;
  return true;
}

// A count word and that many words after it; an offset of 0 is an empty list.
bool BuildCountedList(uint32_t offset, int32_t& count, FileWords& items) {
  // Cleared first because callers reuse the same variables for several lists; an absent list must
  // not show the previous one's items.
  count = 0;
  items.at = nullptr;
  if (offset == 0) return true;
  uint8_t* p = nullptr;
  // Checked in two steps: the count has to be readable before the length of the whole list is
  // known.
  if (!Wad_Pointer(offset, 4, p)) return false;
  count = int32_t(ReadU32LE(p));
  // A negative count is treated as an empty list, not as an error.
  if (count <= 0) {
    count = 0;
    return true;
  }
  if (!Wad_Pointer(offset, 4 + 4 * size_t(count), p)) return false;
  items.at = p + 4;
  return true;
}

bool BuildText(uint32_t offset, char*& out) {
  const char* text = nullptr;
  if (!Wad_Text(offset, text)) return false;
  // Names in the data file are shared, never freed (MemoryInWad).
  out = const_cast<char*>(text);
  return true;
}

// The top byte is the alpha: 0x80FFFFFF gives 128 / 255, about 0.502.
float BuildAlpha(uint32_t colour) { return float(colour >> 24) / 255.0f; }

void AppendParamValue(LayerEffectParam& entry, int32_t fileType, const char* value) {
  bool failed = false;
  if (fileType == kFileParamSampler) {
    entry.strings.emplace_back(value);
  } else if (fileType == kFileParamColour) {
    // Stays 0 for text that does not begin with '#', which then adds four zeros.
    uint32_t colour = 0;
    if (value[0] == '#')
      colour = uint32_t(ConvertStringToInt64(("0x" + std::string(value + 1)).c_str(), false, &failed));
    // The lowest byte goes first: "#FF336699" adds 0.6, 0.4, 0.2 and 1.0.
    for (int byte = 0; byte < 4; ++byte)
      entry.floats.push_back(float((colour >> (8 * byte)) & 0xFF) / 255.0f);
  } else {
    entry.floats.push_back(float(ConvertStringToDouble(value, false, &failed)));
  }
}

// Looks for the extension anywhere in the text and with case counted, so "a.png" is skipped and
// "a.PNG" is not. The null test must come first, as strstr needs a string.
bool SkipsParam(const char* value) {
  return value == nullptr || std::strstr(value, ".png") != nullptr || std::strstr(value, ".jpg") != nullptr;
}

// Parameters of one name that follow each other fill one entry; the names
// are told apart by their offsets, as the file shares equal texts.
bool BuildEffectInfo(const FileWords& layer, CLayerEffectInfo*& out) {
  out = nullptr;
  // Word 10 is the offset of the effect's type; 0 means the layer has no effect, and out stays
  // null.
  const uint32_t typeOffset = layer.U(10);
  if (typeOffset == 0) return true;
  const char* type = nullptr;
  if (!Wad_Text(typeOffset, type)) return false;
  // BuildRoomLayers has already checked that this many parameters lie inside the file.
  const int32_t count = layer.I(11);
  auto* info = new CLayerEffectInfo();
  info->effectType = type;
  info->affectsSingleLayerOnly = true;
  // Handed over before the parameters are read, so that after a failure below the info can still
  // be reached through the layer.
  out = info;
  uint32_t previousName = 0;
  // Needed beside previousName, whose starting 0 could equal the first parameter's offset; without
  // it back() could be called on an empty list.
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const FileWords param{layer.at + kLayerHeaderBytes + kParamBytes * size_t(i)};
    const char* name = nullptr;
    const char* value = nullptr;
    if (!Wad_Text(param.U(1), name) || !Wad_Text(param.U(2), value)) return false;
    // A skipped parameter leaves previousName alone and so does not end a run: for the names A, B,
    // A with B skipped, both values of A land in one entry.
    if (SkipsParam(value)) continue;
    if (!any || param.U(1) != previousName) {
      LayerEffectParam entry;
      entry.name = name != nullptr ? name : "";
      entry.type = ConvertFileEffectParamType(param.I(0), nullptr, nullptr);
      info->params.push_back(std::move(entry));
    }
    AppendParamValue(info->params.back(), param.I(0), value);
    previousName = param.U(1);
    any = true;
  }
  return true;
}

// A template because sprite and sequence elements share these field names; tiles, particles and
// texts set their colour separately.
template <typename Element>
void BuildSetColour(Element* element, uint32_t colour) {
  element->m_imageBlend = colour & 0xFFFFFF;
  element->m_imageAlpha = BuildAlpha(colour);
}

}  // namespace

void CLayerManager::AddBuiltElement(CRoom* room, CLayer* layer, CLayerElementBase* element) {
  // Ids are given in build order, so the order of the lists in the file decides them.
  element->m_id = m_CurrentElementID++;
  AddElementToLayer(room, layer, element, false);
}

bool CLayerManager::BuildAssetElements(CRoom* room, CLayer* layer, const uint8_t* payload) {
  // The payload is five offsets, one each for the lists of tiles, sprites, sequences, particles
  // and texts, read in that order. The caller has checked these 20 bytes.
  const FileWords lists{payload};
  int32_t count = 0;
  FileWords items{};
  FileWords r{};
  if (!BuildCountedList(lists.U(0), count, items)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // The record has 12 words, but the fields go from word 6 to word 9; words 7 and 8 are not
    // read.
    if (!BuildRecordAt(items.U(size_t(i)), 12, r)) return false;
    CLayerTileElement* tile = GetNewTileElement();
    tile->m_visible = true;
    tile->m_x = float(r.I(0));
    tile->m_y = float(r.I(1));
    tile->m_index = r.I(2);
    tile->m_xo = r.I(3);
    tile->m_yo = r.I(4);
    tile->m_w = r.I(5);
    tile->m_h = r.I(6);
    tile->m_xscale = r.F(9);
    tile->m_yscale = r.F(10);
    tile->m_blend = r.U(11) & 0xFFFFFF;
    tile->m_alpha = BuildAlpha(r.U(11));
    AddBuiltElement(room, layer, tile);
  }
  if (!BuildCountedList(lists.U(1), count, items)) return false;
  for (int32_t i = 0; i < count; ++i) {
    char* name = nullptr;
    // Record and name are both checked before an element is taken, so a failure here leaves no
    // element outside a layer.
    if (!BuildRecordAt(items.U(size_t(i)), 11, r) || !BuildText(r.U(0), name)) return false;
    CLayerSpriteElement* sprite = GetNewSpriteElement();
    sprite->m_pName = name;
    sprite->m_spriteIndex = r.I(1);
    sprite->m_x = float(r.I(2));
    sprite->m_y = float(r.I(3));
    sprite->m_scaleX = r.F(4);
    sprite->m_scaleY = r.F(5);
    BuildSetColour(sprite, r.U(6));
    sprite->m_imageSpeed = r.F(7);
    sprite->m_speedType = r.I(8);
    // One word sets both the image index and the sequence position.
    sprite->m_imageIndex = sprite->m_sequencePos = r.F(9);
    sprite->m_angle = r.F(10);
    AddBuiltElement(room, layer, sprite);
  }
  if (!BuildCountedList(lists.U(2), count, items)) return false;
  for (int32_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (!BuildRecordAt(items.U(size_t(i)), 11, r) || !BuildText(r.U(0), name)) return false;
    CLayerSequenceElement* sequence = GetNewSequenceElement();
    sequence->m_pName = name;
    sequence->m_sequenceIndex = r.I(1);
    sequence->m_x = float(r.I(2));
    sequence->m_y = float(r.I(3));
    sequence->m_scaleX = r.F(4);
    sequence->m_scaleY = r.F(5);
    BuildSetColour(sequence, r.U(6));
    sequence->m_playbackSpeed = r.F(7);
    sequence->m_speedType = r.I(8);
    sequence->m_headPosition = r.F(9);
    sequence->m_angle = r.F(10);
    AddBuiltElement(room, layer, sequence);
  }
  if (!BuildCountedList(lists.U(3), count, items)) return false;
  for (int32_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (!BuildRecordAt(items.U(size_t(i)), 8, r) || !BuildText(r.U(0), name)) return false;
    CLayerParticleElement* particle = GetNewParticleElement();
    particle->m_pName = name;
    particle->m_ps = r.I(1);
    particle->m_systemID = -1;
    particle->m_x = float(r.I(2));
    particle->m_y = float(r.I(3));
    particle->m_xscale = r.F(4);
    particle->m_yscale = r.F(5);
    particle->m_imageBlend = int32_t(r.U(6) & 0xFFFFFF);
    particle->m_imageAlpha = BuildAlpha(r.U(6));
    particle->m_angle = r.F(7);
    AddBuiltElement(room, layer, particle);
  }
  if (!BuildCountedList(lists.U(4), count, items)) return false;
  for (int32_t i = 0; i < count; ++i) {
    char* name = nullptr;
    char* text = nullptr;
    // Text records hold two text offsets, the name in word 0 and the shown text in word 10, and
    // both must be good before the element is made.
    if (!BuildRecordAt(items.U(size_t(i)), 17, r) || !BuildText(r.U(0), name) || !BuildText(r.U(10), text))
      return false;
    CLayerTextElement* element = GetNewTextElement();
    element->m_pName = name;
    element->m_x = float(r.I(1));
    element->m_y = float(r.I(2));
    element->m_fontIndex = r.I(3);
    element->m_xscale = r.F(4);
    element->m_yscale = r.F(5);
    element->m_angle = r.F(6);
    element->m_blend = int32_t(r.U(7) & 0xFFFFFF);
    element->m_alpha = BuildAlpha(r.U(7));
    element->m_xorigin = r.F(8);
    element->m_yorigin = r.F(9);
    element->m_pText = text;
    element->m_alignment = r.I(11);
    element->m_charSpacing = r.F(12);
    element->m_lineSpacing = r.F(13);
    element->m_frameW = r.F(14);
    element->m_frameH = r.F(15);
    element->m_wrap = r.U(16) != 0;
    AddBuiltElement(room, layer, element);
  }
  return true;
}

bool CLayerManager::BuildLayerPayload(CRoom* room, CLayer* layer, int32_t kind, uint32_t payloadOffset) {
  uint8_t* p = nullptr;
  switch (kind) {
    case kLayerKindBackground: {
      // Ten words, matching the reads of words 0 to 9 below.
      if (!Wad_Pointer(payloadOffset, 40, p)) return false;
      const FileWords w{p};
      auto* background = new CBackKZ2();
      background->visible = w.U(0) != 0;
      background->foreground = w.U(1) != 0;
      background->index = w.I(2);
      background->htiled = w.U(3) != 0;
      background->vtiled = w.U(4) != 0;
      background->stretch = w.U(5) != 0;
      background->blend = int32_t(w.U(6) & 0xFFFFFF);
      background->alpha = BuildAlpha(w.U(6));
      background->imageIndex = w.F(7);
      background->imageSpeed = w.F(8);
      background->speedType = w.I(9);
      CLayerBackgroundElement* element = GetNewBackgroundElement();
      element->m_pBackground = background;
      // Shares the layer's name pointer; the payload has no name of its own.
      element->m_pName = layer->m_pName;
      AddBuiltElement(room, layer, element);
      return true;
    }
    case kLayerKindInstances: {
      // Here the payload is itself the counted list, and its items are instance ids rather than
      // offsets of records. Only the id is stored; the instance is not looked up.
      int32_t count = 0;
      FileWords ids{};
      if (!BuildCountedList(payloadOffset, count, ids)) return false;
      for (int32_t i = 0; i < count; ++i) {
        CLayerInstanceElement* element = GetNewInstanceElement();
        element->m_instanceID = ids.I(size_t(i));
        AddBuiltElement(room, layer, element);
      }
      return true;
    }
    case kLayerKindAssets:
      // The size check has to stand first, as BuildAssetElements reads the five offsets without
      // checking them.
      return Wad_Pointer(payloadOffset, 20, p) && BuildAssetElements(room, layer, p);
    case kLayerKindTilemap: {
      if (!Wad_Pointer(payloadOffset, 12, p)) return false;
      const FileWords w{p};
      // A negative index means no tilemap: the layer stays without elements and the build goes on,
      // whatever the sizes say.
      if (w.I(0) < 0) return true;
      // No run yields more than 128 words, so a map larger than that many
      // per byte left in the file cannot be there (and would be a huge
      // array once a copy decodes it).
      const uint64_t cells = uint64_t(uint32_t(w.I(1))) * uint64_t(uint32_t(w.I(2)));
      // With 10 bytes left, 1280 cells are allowed, so 40 by 32 passes and 41 by 32 does not. The
      // sizes are multiplied in 64 bits so the product cannot wrap to a small number, and a
      // negative size is refused on its own.
      if (w.I(1) < 0 || w.I(2) < 0 || cells > uint64_t(g_pWADEndAddress - (p + 12)) * kMaxCellsPerByte)
        return false;
      CLayerTilemapElement* tilemap = GetNewTilemapElement();
      tilemap->m_backgroundIndex = w.I(0);
      tilemap->m_mapWidth = w.I(1);
      tilemap->m_mapHeight = w.I(2);
      // Left encoded in the file until a copy of the room needs the words.
      tilemap->m_pTiles = reinterpret_cast<uint32_t*>(p + 12);
      tilemap->m_pName = layer->m_pName;
      AddBuiltElement(room, layer, tilemap);
      return true;
    }
    case kLayerKindEffect:
      // BuildEffectInfo has set this flag to true beforehand; an effect layer clears it, other
      // kinds leave it set. The info is null when the record names no effect type.
      if (layer->m_pInitialEffectInfo != nullptr) layer->m_pInitialEffectInfo->affectsSingleLayerOnly = false;
      return true;
    default:
      // An unknown kind is no error: the layer stays in the room without elements.
      return true;
  }
}

bool CLayerManager::BuildRoomLayers(CRoom* room, const uint8_t* list) {
  // No list counts as success with nothing to build.
  if (room == nullptr || list == nullptr) return true;
  if (!m_bInitialised) Init();
  if (!Wad_InImage(list, 4)) return false;
  const int32_t count = int32_t(ReadU32LE(list));
  // A count of zero or less skips this check and the loop, and the answer is true.
  if (count > 0 && !Wad_InImage(list, 4 + 4 * size_t(count))) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(list + 4 + 4 * size_t(i));
    FileWords record{};
    char* name = nullptr;
    // Checked before a layer is taken from the pool, so a bad record takes none.
    if (!BuildRecordAt(offset, kLayerHeaderBytes / 4, record) || !BuildText(record.U(0), name)) return false;
    const int32_t params = record.I(11);
    // The sign is tested first because a negative count would turn into a huge size_t.
    if (params < 0 || !Wad_InImage(record.at, kLayerHeaderBytes + kParamBytes * size_t(params))) return false;
    CLayer* layer = m_LayerPool.Take();
    layer->m_pName = name;
    layer->m_id = record.I(1);
    layer->m_depth = record.I(3);
    layer->m_xoffset = record.F(4);
    layer->m_yoffset = record.F(5);
    layer->m_hspeed = record.F(6);
    layer->m_vspeed = record.F(7);
    layer->m_visible = record.U(8) != 0;
    layer->m_effectEnabled = layer->m_effectEnabledRequested = record.U(9) != 0;
    // In the room (and so freed with it) before anything else can fail.
    InsertLayerIntoActiveList(room, layer);
    // Keeps the watermark at the highest layer id seen: after ids 4, 9 and 7 it is at least 9.
    if (layer->m_id > m_LayerIDWatermark) m_LayerIDWatermark = layer->m_id;
    if (!BuildEffectInfo(record, layer->m_pInitialEffectInfo)) return false;
    // A record at 1000 with 2 parameters has its payload at 1000 + 48 + 24 = 1072. The sum is made
    // in 64 bits because in 32 it could wrap round to a small offset that passes the later checks.
    const uint64_t payload = uint64_t(offset) + kLayerHeaderBytes + kParamBytes * uint64_t(params);
    if (payload > UINT32_MAX || !BuildLayerPayload(room, layer, record.I(2), uint32_t(payload))) return false;
  }
  return true;
}
