// Reading the UI layer nodes and records out of the loaded game data file.
// Every offset counts from the file's start and is checked against its end;
// a read that would leave the file, a unit a property does not accept or an
// enumeration value yoga does not know fails with a text saying what.
#pragma once

#include <cstdint>
#include <string>

#include "Files/UILayer/UILayerRecords.h"

namespace kz::uilayer {

// A node's header: its type and, for containers, the data offset and the
// child offsets (checked to lie inside the file).
struct NodeView {
  uint8_t* at = nullptr;  // the node's first byte
  int32_t type = -1;
  uint32_t dataOffset = 0;
  uint32_t childCount = 0;
  const uint8_t* childOffsets = nullptr;

  uint32_t Child(uint32_t i) const;
};

struct LayerData {
  std::string name;
  int32_t drawSpace = int32_t(DrawSpace::Gui);
  bool visible = true;
  ContainerFlexPropertiesData container;
};

struct PanelData {
  std::string name;  // empty: unnamed
  bool named = false;
  FlexPanelItemData item;
  ContainerFlexPropertiesData container;
};

// Each returns false with `why` set when the data does not fit the file or
// holds a value the format does not allow.
bool ReadNode(uint32_t offset, NodeView& out, std::string& why);
bool ReadLayerData(uint32_t offset, LayerData& out, std::string& why);
bool ReadPanelData(uint32_t offset, PanelData& out, std::string& why);
// Leaves: the element record at byte 12 of the node and the instance flex
// properties after it.
bool ReadInstance(const NodeView& node, InstanceRecord& record, InstanceFlexProperties& props,
                  std::string& why);
bool ReadAsset(const NodeView& node, AssetRecord& record, InstanceFlexProperties& props, std::string& why);
bool ReadText(const NodeView& node, TextRecord& record, InstanceFlexProperties& props, std::string& why);

// Checks a whole chunk body before anything is built from it: every layer
// node (type 0, its data, name and draw space), every node below it, every
// record, unit and enumeration value. Nodes nest at most kMaxNodeDepth deep
// and the walk visits at most one node per 12 bytes of the file, so looping
// or endlessly shared offsets are refused rather than followed.
constexpr int kMaxNodeDepth = 256;
bool CheckChunk(const uint8_t* body, uint32_t length, std::string& why);

}  // namespace kz::uilayer
