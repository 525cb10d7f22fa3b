/*
 * Decodes the UI layer records of the loaded data file into plain structs and checks a chunk's
 * node tree as a whole. CheckChunk follows the child offsets down from each layer through Walk,
 * which calls the same Read functions that are open to other callers and discards what they
 * decode. Each reader checks that a record lies inside the file before decoding its fields; a
 * false result comes with the reason in why, and the first failure ends the walk. A NodeView
 * points into the file image, so it is usable only while that image stays loaded.
 */
#include "Files/UILayer/UILayerReader.h"

#include <bit>
#include <cstdio>

#include "Files/Base/ByteOrder.h"
#include "Files/GameReader/GameImage.h"

namespace kz::uilayer {

namespace {

int32_t I32(const uint8_t* p) { return int32_t(ReadU32LE(p)); }
// Takes the stored bits as they are, with no numeric conversion: 0x3F800000 reads as 1.0.
float F32(const uint8_t* p) { return std::bit_cast<float>(ReadU32LE(p)); }
// Eight bytes, the number and then its unit, which is why the readers below step by 8 for each
// edge.
FlexValue Value(const uint8_t* p) { return FlexValue{F32(p), I32(p + 4)}; }

// Both arguments arrive as long long, so format strings must use %lld or %llx. Text beyond 159
// characters is cut off.
std::string Format(const char* format, long long a, long long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Highest value of each yoga enumeration the records carry.
constexpr int32_t kAlignLast = 8;          // auto ... space evenly
constexpr int32_t kFlexDirectionLast = 3;  // column ... row reverse
constexpr int32_t kWrapLast = 2;
constexpr int32_t kJustifyLast = 5;
constexpr int32_t kDirectionLast = 2;  // inherit, LTR, RTL
constexpr int32_t kPositionTypeLast = 2;

bool InRange(int32_t value, int32_t last, const char* what, std::string& why) {
  // The last value is itself allowed: for flex wrap 0, 1 and 2 pass, while -1 and 3 are refused.
  // why is written only on refusal.
  if (value >= 0 && value <= last) return true;
  why = std::string(what) + Format(" %lld is not a value the layout knows", value);
  return false;
}

bool UnitAccepted(const FlexValue& v, uint32_t accepted, const char* what, std::string& why) {
  if (v.unit > kUnitAuto) return true;  // leaves the property as it is
  // accepted holds one bit per unit, so a mask of binary 110 takes units 1 and 2. The sign is
  // tested first because shifting by a negative count is undefined; the line above has already let
  // large units go.
  if (v.unit >= 0 && (accepted & (1u << v.unit)) != 0) return true;
  why = std::string(what) + Format(" has unit %lld, which it does not accept", v.unit);
  return false;
}

bool ReadContainer(const uint8_t* p, ContainerFlexPropertiesData& out, std::string& why) {
  // Reads 64 bytes from p without a bounds check, so the caller must have checked its record with
  // these included. The fields are decoded before any is judged, so out is filled even when the
  // result is false.
  out.alignItems = I32(p);
  out.flexDirection = I32(p + 4);
  out.flexWrap = I32(p + 8);
  out.alignContent = I32(p + 12);
  out.rowGap = F32(p + 16);
  out.columnGap = F32(p + 20);
  // Left, right, top, bottom at 24, 32, 40 and 48, which puts the next field at 56.
  for (int e = 0; e < 4; ++e) out.padding[e] = Value(p + 24 + 8 * e);
  out.justifyContent = I32(p + 56);
  out.direction = I32(p + 60);
  static const char* const kPadding[4] = {"padding left", "padding right", "padding top", "padding bottom"};
  for (int e = 0; e < 4; ++e)
    if (!UnitAccepted(out.padding[e], kPaddingUnits, kPadding[e], why)) return false;
  return InRange(out.alignItems, kAlignLast, "align items", why) &&
         InRange(out.flexDirection, kFlexDirectionLast, "flex direction", why) &&
         InRange(out.flexWrap, kWrapLast, "flex wrap", why) &&
         InRange(out.alignContent, kAlignLast, "align content", why) &&
         InRange(out.justifyContent, kJustifyLast, "justify content", why) &&
         InRange(out.direction, kDirectionLast, "layout direction", why);
}

bool OptionalText(uint32_t offset, std::string& out, const char* what, std::string& why) {
  const char* text = nullptr;
  if (!Wad_Text(offset, text)) {
    why = std::string(what) + Format(" at 0x%llx runs outside the file", offset);
    return false;
  }
  // A null text with a successful lookup means there is no text, and becomes an empty string. Only
  // an offset outside the file counts as a failure.
  out = text != nullptr ? text : "";
  return true;
}

bool ReadProps(const uint8_t* p, InstanceFlexProperties& out, std::string& why) {
  out.visible = I32(p) != 0;
  // Taken without a range check; translate_element_position treats a number it does not know as
  // top left. The flags around it count any nonzero value as true.
  out.anchor = I32(p + 4);
  out.stretchWidth = I32(p + 8) != 0;
  out.stretchHeight = I32(p + 12) != 0;
  out.tileHorizontal = I32(p + 16) != 0;
  out.tileVertical = I32(p + 20) != 0;
  out.stretchKeepAspect = I32(p + 24) != 0;
  (void)why;
  return true;
}

// The leaf's record and flex properties must lie inside the file.
const uint8_t* LeafBytes(const NodeView& node, std::string& why) {
  // One check covers the header, the record and the flex properties, so the leaf readers can
  // decode all their fields without checks of their own.
  const uint32_t size = kNodeHeaderSize + LeafRecordSize(node.type) + kInstanceFlexPropsSize;
  if (!Wad_InImage(node.at, size)) {
    why = Format("a leaf of type %lld needs %lld bytes past the end of the file", node.type, size);
    return nullptr;
  }
  return node.at + kNodeHeaderSize;
}

}  // namespace

// i must be below childCount, since only that many offsets were checked. Widening first keeps i *
// 4 from wrapping at 32 bits.
uint32_t NodeView::Child(uint32_t i) const { return ReadU32LE(childOffsets + size_t(i) * 4); }

bool ReadNode(uint32_t offset, NodeView& out, std::string& why) {
  uint8_t* at = nullptr;
  // Only the four bytes of the type are asked for at first, because how much follows depends on
  // the type.
  if (!Wad_Pointer(offset, 4, at) || at == nullptr) {
    why = Format("node at 0x%llx lies outside the file", offset);
    return false;
  }
  // Cleared so that a reused view carries nothing over from its last node.
  out = NodeView{};
  out.at = at;
  out.type = I32(at);
  // Leaves and unknown types are done here with just their address and type; LeafBytes checks the
  // rest of a leaf later.
  if (out.type != int32_t(NodeType::UILayer) && out.type != int32_t(NodeType::FlexPanel)) return true;
  if (!Wad_InImage(at, kNodeHeaderSize)) {
    why = Format("container node at 0x%llx runs past the end of the file", offset);
    return false;
  }
  out.dataOffset = ReadU32LE(at + 4);
  out.childCount = ReadU32LE(at + 8);
  // The count is widened before the multiplication: in 32 bits 0x40000000 * 4 would wrap to 0 and
  // pass the check.
  if (!Wad_InImage(at + kNodeHeaderSize, size_t(out.childCount) * 4)) {
    why = Format("container node at 0x%llx lists %lld children past the end of the file", offset,
                 out.childCount);
    return false;
  }
  out.childOffsets = at + kNodeHeaderSize;
  return true;
}

bool ReadLayerData(uint32_t offset, LayerData& out, std::string& why) {
  uint8_t* p = nullptr;
  if (offset == 0) {
    why = "a UI layer has no data record";
    return false;
  }
  if (!Wad_Pointer(offset, kLayerDataSize, p)) {
    why = Format("UI layer data at 0x%llx runs past the end of the file", offset);
    return false;
  }
  const uint32_t nameOffset = ReadU32LE(p);
  // A layer must have a name, unlike a panel, for which a zero offset is accepted.
  if (nameOffset == 0) {
    why = Format("UI layer data at 0x%llx has no name", offset);
    return false;
  }
  if (!OptionalText(nameOffset, out.name, "UI layer name", why)) return false;
  out.drawSpace = I32(p + 4);
  if (out.drawSpace != int32_t(DrawSpace::Gui) && out.drawSpace != int32_t(DrawSpace::View)) {
    why = Format("UI layer draw space %lld is neither 1 (GUI) nor 2 (view)", out.drawSpace);
    return false;
  }
  out.visible = I32(p + 8) != 0;
  // The container properties follow the name offset, draw space and visible flag, 4 bytes each.
  return ReadContainer(p + 12, out.container, why);
}

bool ReadPanelData(uint32_t offset, PanelData& out, std::string& why) {
  uint8_t* p = nullptr;
  if (offset == 0) {
    why = "a flex panel has no data record";
    return false;
  }
  if (!Wad_Pointer(offset, kPanelDataSize, p)) {
    why = Format("flex panel data at 0x%llx runs past the end of the file", offset);
    return false;
  }
  const uint32_t nameOffset = ReadU32LE(p);
  // Tells a panel without a name from one whose name is an empty text; both leave out.name empty.
  out.named = nameOffset != 0;
  if (!OptionalText(nameOffset, out.name, "flex panel name", why)) return false;
  FlexPanelItemData& item = out.item;
  item.width = Value(p + 4);
  item.height = Value(p + 12);
  item.minWidth = Value(p + 20);
  item.minHeight = Value(p + 28);
  item.maxWidth = Value(p + 36);
  item.maxHeight = Value(p + 44);
  // Positions take bytes 52 to 83 and margins 96 to 127, both in the order left, right, top,
  // bottom.
  for (int e = 0; e < 4; ++e) item.position[e] = Value(p + 52 + 8 * e);
  item.clipContent = I32(p + 84) != 0;
  item.positionType = I32(p + 88);
  item.alignSelf = I32(p + 92);
  for (int e = 0; e < 4; ++e) item.margin[e] = Value(p + 96 + 8 * e);
  item.flexGrow = F32(p + 128);
  item.flexShrink = F32(p + 132);
  static const char* const kPosition[4] = {"position left", "position right", "position top",
                                           "position bottom"};
  static const char* const kMargin[4] = {"margin left", "margin right", "margin top", "margin bottom"};
  bool ok = UnitAccepted(item.width, kSizeUnits, "width", why) &&
            UnitAccepted(item.height, kSizeUnits, "height", why) &&
            UnitAccepted(item.minWidth, kLimitUnits, "minimum width", why) &&
            UnitAccepted(item.minHeight, kLimitUnits, "minimum height", why) &&
            UnitAccepted(item.maxWidth, kLimitUnits, "maximum width", why) &&
            UnitAccepted(item.maxHeight, kLimitUnits, "maximum height", why) &&
            InRange(item.positionType, kPositionTypeLast, "position type", why) &&
            InRange(item.alignSelf, kAlignLast, "align self", why);
  // ok carries on into the loop, so after an earlier refusal nothing more is checked and why keeps
  // the first reason.
  for (int e = 0; ok && e < 4; ++e)
    ok = UnitAccepted(item.position[e], kLimitUnits, kPosition[e], why) &&
         UnitAccepted(item.margin[e], kMarginUnits, kMargin[e], why);
  // The container properties start right after flex shrink, at 132 + 4.
  return ok && ReadContainer(p + 136, out.container, why);
}

bool ReadInstance(const NodeView& node, InstanceRecord& r, InstanceFlexProperties& props, std::string& why) {
  const uint8_t* p = LeafBytes(node, why);
  if (p == nullptr) return false;
  // Position and image index are stored as whole numbers and converted, while the scales, speed
  // and angle are stored as floats; mixing up I32 and F32 here would give nonsense values without
  // an error.
  r.x = float(I32(p));
  r.y = float(I32(p + 4));
  r.objectIndex = I32(p + 8);
  // A negative instance id or code index is let through, since UILayerInstance::create_element
  // reads it as none given.
  r.instanceId = I32(p + 12);
  r.creationCode = I32(p + 16);
  r.xscale = F32(p + 20);
  r.yscale = F32(p + 24);
  r.imageSpeed = F32(p + 28);
  r.imageIndex = float(I32(p + 32));
  r.colour = ReadU32LE(p + 36);
  r.angle = F32(p + 40);
  r.preCreateCode = I32(p + 44);
  return ReadProps(p + kInstanceRecordSize, props, why);
}

bool ReadAsset(const NodeView& node, AssetRecord& r, InstanceFlexProperties& props, std::string& why) {
  const uint8_t* p = LeafBytes(node, why);
  // The null test must stay on the left: it keeps ReadU32LE from running on a leaf that does not
  // fit in the file.
  if (p == nullptr || !OptionalText(ReadU32LE(p), r.name, "element name", why)) return false;
  r.index = I32(p + 4);
  r.x = float(I32(p + 8));
  r.y = float(I32(p + 12));
  r.xscale = F32(p + 16);
  r.yscale = F32(p + 20);
  r.colour = ReadU32LE(p + 24);
  r.imageSpeed = F32(p + 28);
  r.speedType = I32(p + 32);
  r.headOrFrame = F32(p + 36);
  r.angle = F32(p + 40);
  return ReadProps(p + kAssetRecordSize, props, why);
}

bool ReadText(const NodeView& node, TextRecord& r, InstanceFlexProperties& props, std::string& why) {
  const uint8_t* p = LeafBytes(node, why);
  if (p == nullptr || !OptionalText(ReadU32LE(p), r.name, "element name", why)) return false;
  r.x = float(I32(p + 4));
  r.y = float(I32(p + 8));
  r.font = I32(p + 12);
  r.xscale = F32(p + 16);
  r.yscale = F32(p + 20);
  r.angle = F32(p + 24);
  r.colour = ReadU32LE(p + 28);
  r.xorigin = F32(p + 32);
  r.yorigin = F32(p + 36);
  // The second text of the record, after the element's name at offset 0. If it is refused, the
  // fields read so far stay in r.
  if (!OptionalText(ReadU32LE(p + 40), r.text, "text", why)) return false;
  r.alignment = I32(p + 44);
  r.charSpacing = F32(p + 48);
  r.lineSpacing = F32(p + 52);
  r.frameWidth = F32(p + 56);
  r.frameHeight = F32(p + 60);
  r.wrap = I32(p + 64) != 0;
  return ReadProps(p + kTextRecordSize, props, why);
}

namespace {

// State of one walk. budget is shared by all layers and counts the nodes that may still be
// visited; why refers to the caller's string, so a Walk must not outlive it.
struct Walk {
  uint64_t budget;
  std::string& why;

  // Decodes into locals that are thrown away, as only success matters here. The default case takes
  // any remaining type for which LeafRecordSize gives a size, because Child calls this for no
  // others.
  bool Leaf(const NodeView& node) {
    InstanceFlexProperties props;
    switch (NodeType(node.type)) {
      case NodeType::Instance: {
        InstanceRecord r;
        return ReadInstance(node, r, props, why);
      }
      case NodeType::Sequence:
      case NodeType::Sprite: {
        AssetRecord r;
        return ReadAsset(node, r, props, why);
      }
      default: {
        TextRecord r;
        return ReadText(node, r, props, why);
      }
    }
  }

  bool Children(const NodeView& node, int depth) {
    for (uint32_t i = 0; i < node.childCount; ++i) {
      const uint32_t offset = node.Child(i);
      // A zero offset is an empty slot; it is skipped and costs no budget.
      if (offset == 0) continue;
      if (!Child(offset, depth)) return false;
    }
    return true;
  }

  bool Child(uint32_t offset, int depth) {
    // Depth alone would not stop a loop in time: a panel listing itself twice doubles the visits
    // at each level. One count for the whole walk does. The decrement wraps when budget is already
    // 0, but false then ends the walk, so the wrapped value is not used.
    if (budget-- == 0) {
      why = "the nodes lead to more nodes than the file can hold (a loop?)";
      return false;
    }
    // Child and Children call each other, so this also bounds the stack they use. A layer's direct
    // children are at depth 1.
    if (depth > kMaxNodeDepth) {
      why = Format("nodes nest deeper than %lld levels", kMaxNodeDepth);
      return false;
    }
    NodeView node;
    if (!ReadNode(offset, node, why)) return false;
    if (node.type == int32_t(NodeType::FlexPanel)) {
      PanelData data;
      return ReadPanelData(node.dataOffset, data, why) && Children(node, depth + 1);
    }
    if (LeafRecordSize(node.type) != 0) return Leaf(node);
    return true;  // another type: reported and skipped when built
  }
};

}  // namespace

bool CheckChunk(const uint8_t* body, uint32_t length, std::string& why) {
  if (length < 4) {
    why = "the chunk is too short for its layer count";
    return false;
  }
  const uint32_t count = ReadU32LE(body);
  // Done in 64 bits, since a count of 0x40000000 would wrap to 4 in 32 and pass. A length of 12
  // allows two layers: 2 * 4 + 4.
  if (uint64_t(count) * 4 + 4 > length) {
    why = Format("%lld layer offsets run past the end of the chunk", count);
    return false;
  }
  const size_t fileSize = size_t(g_pWADEndAddress - g_pWADBaseAddress);
  // Nodes that do not overlap each take at least a header, so the file's size divided by the
  // header's limits how many there can be.
  Walk walk{uint64_t(fileSize / kNodeHeaderSize) + 1, why};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(body + 4 + size_t(i) * 4);
    if (offset == 0) continue;
    NodeView node;
    if (!ReadNode(offset, node, why)) return false;
    // Only UI layers may stand at the top; ReadNode itself accepts any type, so the kind is
    // checked before dataOffset is read as layer data.
    if (node.type != int32_t(NodeType::UILayer)) {
      why = Format("layer entry %lld is a node of type %lld, not a UI layer", i, node.type);
      return false;
    }
    LayerData data;
    if (!ReadLayerData(node.dataOffset, data, why) || !walk.Children(node, 1)) return false;
  }
  return true;
}

}  // namespace kz::uilayer
