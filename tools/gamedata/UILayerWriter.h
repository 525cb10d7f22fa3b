// The "UILR" chunk: the room UI layers, each a tree of flex panels and leaf
// elements (instances, sequences, sprites, texts) with their flexbox style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// A value and its unit: 0 undefined, 1 point, 2 percent, 3 auto.
struct UIFlexValueSpec {
  float value = 0;
  int32_t unit = 0;
};
inline UIFlexValueSpec UIPoints(float v) { return {v, 1}; }
inline UIFlexValueSpec UIPercent(float v) { return {v, 2}; }
inline UIFlexValueSpec UIAuto() { return {0, 3}; }

// Container properties (yoga's enumeration values); edges left, right, top,
// bottom.
struct UIContainerSpec {
  int32_t alignItems = 4;     // stretch
  int32_t flexDirection = 0;  // column
  int32_t flexWrap = 0;
  int32_t alignContent = 1;  // flex start
  float rowGap = 0, columnGap = 0;
  UIFlexValueSpec padding[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
  int32_t justifyContent = 0;
  int32_t direction = 1;  // left to right
};

struct UIPanelItemSpec {
  UIFlexValueSpec width = UIAuto(), height = UIAuto();
  UIFlexValueSpec minWidth, minHeight, maxWidth, maxHeight;  // undefined
  UIFlexValueSpec position[4];
  bool clipContent = false;
  int32_t positionType = 1;  // relative
  int32_t alignSelf = 0;     // auto
  UIFlexValueSpec margin[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
  float flexGrow = 0, flexShrink = 0;
};

// The seven words after each leaf record.
struct UIElementFlexSpec {
  bool visible = true;
  int32_t anchor = 0;
  bool stretchWidth = false, stretchHeight = false;
  bool tileHorizontal = false, tileVertical = false;
  bool stretchKeepAspect = false;
};

struct UIInstanceSpec {
  int32_t x = 0, y = 0;
  int32_t objectIndex = -1;
  int32_t instanceId = 0;
  int32_t creationCode = -1;
  float xscale = 1, yscale = 1, imageSpeed = 1;
  int32_t imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t preCreateCode = -1;
};

// Sequences and sprites.
struct UIAssetSpec {
  std::string name;  // empty: none
  int32_t index = 0;
  int32_t x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float headOrFrame = 0;
  float angle = 0;
};

struct UITextSpec {
  std::string name;  // empty: none
  int32_t x = 0, y = 0;
  int32_t font = 0;
  float xscale = 1, yscale = 1, angle = 0;
  uint32_t colour = 0xFFFFFFFF;
  float xorigin = 0, yorigin = 0;
  std::string text;  // empty: offset 0
  int32_t alignment = 0;
  float charSpacing = 0, lineSpacing = 0;
  float frameWidth = 0, frameHeight = 0;
  bool wrap = false;
};

// A child node: type 1 a panel, 3 instance, 4 sequence, 5 sprite, 6 text;
// any other type is written as a bare node of that type (three words).
struct UINodeSpec {
  int32_t type = 1;
  bool absent = false;  // the parent lists offset 0 for it
  // Panels.
  std::string name;  // empty: unnamed
  UIPanelItemSpec item;
  UIContainerSpec container;
  bool noData = false;  // data offset 0
  std::vector<UINodeSpec> children;
  // Leaves.
  UIElementFlexSpec flex;
  UIInstanceSpec instance;
  UIAssetSpec asset;
  UITextSpec text;
};

struct UILayerSpec {
  bool absent = false;  // the list holds offset 0
  int32_t nodeType = 0;
  std::string name = "UILayer";
  int32_t drawSpace = 1;  // 1 GUI, 2 view
  bool visible = true;
  UIContainerSpec container;
  std::vector<UINodeSpec> children;
};

UINodeSpec UIPanel(const std::string& name, std::vector<UINodeSpec> children = {});
UINodeSpec UIInstance(const UIInstanceSpec& instance);
UINodeSpec UISprite(const UIAssetSpec& sprite);
UINodeSpec UISequence(const UIAssetSpec& sequence);
UINodeSpec UIText(const UITextSpec& text);

// Adds the "UILR" chunk: the layer count, one node offset per layer, then
// each layer's node, data record and subtree.
ChunkBuilder& WriteUILayers(GameDataWriter& writer, const std::vector<UILayerSpec>& layers);

}  // namespace gamedata
