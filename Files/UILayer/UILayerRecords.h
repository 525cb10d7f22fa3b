// The UI layer records of the game data file ("UILR" chunk), read out of the
// file into plain values. Node and record sizes are fixed by the file
// format; the writer in tools/gamedata uses the same constants.
//
// Chunk body: u32 layer count, then one node offset per layer (0: skipped).
// Node: i32 type, then for containers (layer, panel) u32 data offset, u32
// child count and the child offsets; a leaf's element record starts at
// byte 12 and its instance flex properties follow it directly.
#pragma once

#include <cstdint>
#include <string>

namespace kz::uilayer {

enum class NodeType : int32_t {
  UILayer = 0,
  FlexPanel = 1,
  Instance = 3,
  Sequence = 4,
  Sprite = 5,
  Text = 6,
};

enum class DrawSpace : int32_t { Gui = 1, View = 2 };

// Value units, numbered as yoga numbers them.
enum : int32_t { kUnitUndefined = 0, kUnitPoint = 1, kUnitPercent = 2, kUnitAuto = 3 };

// Which units a property accepts (bit 1 << unit). A unit above 3 leaves the
// property untouched and is accepted everywhere; a unit outside the set is
// corrupt data.
enum : uint32_t {
  kAcceptsUndefined = 1u << kUnitUndefined,
  kAcceptsPoint = 1u << kUnitPoint,
  kAcceptsPercent = 1u << kUnitPercent,
  kAcceptsAuto = 1u << kUnitAuto,
  kSizeUnits = kAcceptsPoint | kAcceptsPercent | kAcceptsAuto,
  kLimitUnits = kAcceptsUndefined | kAcceptsPoint | kAcceptsPercent,
  kMarginUnits = kAcceptsPoint | kAcceptsPercent | kAcceptsAuto,
  kPaddingUnits = kAcceptsPoint | kAcceptsPercent,
};

struct FlexValue {
  float value = 0.0f;
  int32_t unit = kUnitUndefined;
};

// Sizes in bytes.
constexpr uint32_t kNodeHeaderSize = 12;
constexpr uint32_t kLayerDataSize = 76;
constexpr uint32_t kPanelDataSize = 200;
constexpr uint32_t kContainerPropsSize = 64;
constexpr uint32_t kFlexValueSize = 8;
constexpr uint32_t kInstanceFlexPropsSize = 28;
constexpr uint32_t kInstanceRecordSize = 48;
constexpr uint32_t kAssetRecordSize = 44;  // sequence and sprite
constexpr uint32_t kTextRecordSize = 68;
// Where an instance leaf keeps its creation and pre-create code fields,
// counted from the node's start; loading writes code-entry indices there.
constexpr uint32_t kInstanceCreationCodeAt = kNodeHeaderSize + 16;
constexpr uint32_t kInstancePreCreateCodeAt = kNodeHeaderSize + 44;

// The element record size of a leaf node type; 0 for other types.
constexpr uint32_t LeafRecordSize(int32_t type) {
  switch (type) {
    case int32_t(NodeType::Instance):
      return kInstanceRecordSize;
    case int32_t(NodeType::Sequence):
    case int32_t(NodeType::Sprite):
      return kAssetRecordSize;
    case int32_t(NodeType::Text):
      return kTextRecordSize;
    default:
      return 0;
  }
}

// The container flex properties of a layer or panel (64 bytes).
struct ContainerFlexPropertiesData {
  int32_t alignItems = 0;
  int32_t flexDirection = 0;
  int32_t flexWrap = 0;
  int32_t alignContent = 0;
  float rowGap = 0.0f;
  float columnGap = 0.0f;
  FlexValue padding[4];  // left, right, top, bottom
  int32_t justifyContent = 0;
  int32_t direction = 0;
};

// A panel's own item properties (the first 136 bytes of its 200-byte record
// after the name); edges in the order left, right, top, bottom.
struct FlexPanelItemData {
  FlexValue width, height, minWidth, minHeight, maxWidth, maxHeight;
  FlexValue position[4];
  bool clipContent = false;
  int32_t positionType = 0;
  int32_t alignSelf = 0;
  FlexValue margin[4];
  float flexGrow = 0.0f;
  float flexShrink = 0.0f;
};

// Seven words after each leaf record (named after their struct keys).
struct InstanceFlexProperties {
  bool visible = false;            // "flexVisible"
  int32_t anchor = 0;              // "flexAnchor": an origin 0-9
  bool stretchWidth = false;       // "flexStretchWidth"
  bool stretchHeight = false;      // "flexStretchHeight"
  bool tileHorizontal = false;     // "flexTileHorizontal"
  bool tileVertical = false;       // "flexTileVertical"
  bool stretchKeepAspect = false;  // "flexStretchKeepAspect"
};

// Leaf records.
struct InstanceRecord {
  float x = 0, y = 0;
  int32_t objectIndex = -1;
  int32_t instanceId = 0;
  int32_t creationCode = -1;  // a code-entry index once loaded
  float xscale = 1, yscale = 1;
  float imageSpeed = 1;
  float imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t preCreateCode = -1;  // a code-entry index once loaded
};

// Sequence and sprite elements share one layout.
struct AssetRecord {
  std::string name;
  int32_t index = -1;  // sequence or sprite
  float x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float headOrFrame = 0;  // sequence: head position; sprite: image index
  float angle = 0;
};

struct TextRecord {
  std::string name;
  float x = 0, y = 0;
  int32_t font = -1;
  float xscale = 1, yscale = 1;
  float angle = 0;
  uint32_t colour = 0xFFFFFFFF;
  float xorigin = 0, yorigin = 0;
  std::string text;
  int32_t alignment = 0;
  float charSpacing = 0, lineSpacing = 0;
  float frameWidth = 0, frameHeight = 0;
  bool wrap = false;
};

}  // namespace kz::uilayer
