/*
 * Writes UI layers as trees of nodes, depth first. Each container node starts with a header whose
 * data word and child list are zero; these words are patched as the data record and the children
 * are appended behind it. Node and Children call each other to descend, and a word left unpatched
 * stays 0, which marks absent data or an absent child. The small builder functions at the end
 * prepare node descriptions for callers to nest.
 */
#include "tools/gamedata/UILayerWriter.h"

namespace gamedata {

namespace {

void Value(ChunkBuilder& c, const UIFlexValueSpec& v) { c.F32(v.value).I32(v.unit); }

// Shared by panels and layers, so a change to the field order here alters both records.
void Container(ChunkBuilder& c, const UIContainerSpec& s) {
  c.I32(s.alignItems).I32(s.flexDirection).I32(s.flexWrap).I32(s.alignContent);
  c.F32(s.rowGap).F32(s.columnGap);
  for (const UIFlexValueSpec& v : s.padding) Value(c, v);
  c.I32(s.justifyContent).I32(s.direction);
}

void Flex(ChunkBuilder& c, const UIElementFlexSpec& f) {
  c.I32(f.visible).I32(f.anchor).I32(f.stretchWidth).I32(f.stretchHeight);
  c.I32(f.tileHorizontal).I32(f.tileVertical).I32(f.stretchKeepAspect);
}

void Asset(ChunkBuilder& c, const UIAssetSpec& a) {
  c.OffsetToStringOrNull(a.name).I32(a.index).I32(a.x).I32(a.y).F32(a.xscale).F32(a.yscale);
  c.U32(a.colour).F32(a.imageSpeed).I32(a.speedType).F32(a.headOrFrame).F32(a.angle);
}

// Writes the nodes at the list of placeholder words starting at `listAt`.
void Children(ChunkBuilder& c, uint32_t listAt, const std::vector<UINodeSpec>& children);

// The header of a container: type, data placeholder, count, child
// placeholders; returns the data placeholder's position.
uint32_t ContainerHeader(ChunkBuilder& c, int32_t type, size_t childCount, uint32_t& listAt) {
  // Returns the position of the data word and sets listAt to the first child word; the caller
  // patches both. With three children the header takes 12 + 12 = 24 bytes.
  c.I32(type);
  const uint32_t dataAt = c.Size();
  c.U32(0).U32(uint32_t(childCount));
  listAt = c.Size();
  c.Zeros(4 * childCount);
  return dataAt;
}

void Node(ChunkBuilder& c, const UINodeSpec& n) {
  switch (n.type) {
    case 1: {
      uint32_t listAt = 0;
      const uint32_t dataAt = ContainerHeader(c, 1, n.children.size(), listAt);
      // Without data the header's data word stays 0, but the children are still written.
      if (!n.noData) {
        // The data record goes between the child list and the first child, so the word is patched
        // before anything else is appended.
        c.PatchOffset(dataAt, c.Here());
        const UIPanelItemSpec& i = n.item;
        c.OffsetToStringOrNull(n.name);
        for (const UIFlexValueSpec* v :
             {&i.width, &i.height, &i.minWidth, &i.minHeight, &i.maxWidth, &i.maxHeight})
          Value(c, *v);
        for (const UIFlexValueSpec& v : i.position) Value(c, v);
        c.I32(i.clipContent).I32(i.positionType).I32(i.alignSelf);
        for (const UIFlexValueSpec& v : i.margin) Value(c, v);
        c.F32(i.flexGrow).F32(i.flexShrink);
        Container(c, n.container);
      }
      Children(c, listAt, n.children);
      return;
    }
    case 3: {
      const UIInstanceSpec& s = n.instance;
      // A leaf has the same three header words, but its data offset and child count stay 0 and its
      // fields follow directly.
      c.I32(3).U32(0).U32(0);
      c.I32(s.x).I32(s.y).I32(s.objectIndex).I32(s.instanceId).I32(s.creationCode);
      c.F32(s.xscale).F32(s.yscale).F32(s.imageSpeed).I32(s.imageIndex).U32(s.colour).F32(s.angle);
      c.I32(s.preCreateCode);
      Flex(c, n.flex);
      return;
    }
    case 4:
    // Sequences and sprites share one record layout; only the type word tells them apart.
    case 5:
      c.I32(n.type).U32(0).U32(0);
      Asset(c, n.asset);
      Flex(c, n.flex);
      return;
    case 6: {
      const UITextSpec& t = n.text;
      c.I32(6).U32(0).U32(0);
      c.OffsetToStringOrNull(t.name).I32(t.x).I32(t.y).I32(t.font).F32(t.xscale).F32(t.yscale).F32(t.angle);
      c.U32(t.colour).F32(t.xorigin).F32(t.yorigin).OffsetToStringOrNull(t.text).I32(t.alignment);
      c.F32(t.charSpacing).F32(t.lineSpacing).F32(t.frameWidth).F32(t.frameHeight).I32(t.wrap);
      Flex(c, n.flex);
      return;
    }
    default:
      c.I32(n.type).U32(0).U32(0);
      return;
  }
}

void Children(ChunkBuilder& c, uint32_t listAt, const std::vector<UINodeSpec>& children) {
  for (size_t j = 0; j < children.size(); ++j) {
    // The index still advances past an absent child, so the later ones keep their own words: with
    // child 1 absent, child 2 is patched at listAt + 8.
    if (children[j].absent) continue;
    // Here() has to be taken before Node appends, since it marks where the child begins.
    c.PatchOffset(listAt + uint32_t(4 * j), c.Here());
    Node(c, children[j]);
  }
}

}  // namespace

UINodeSpec UIPanel(const std::string& name, std::vector<UINodeSpec> children) {
  UINodeSpec n;
  n.type = 1;
  n.name = name;
  n.children = std::move(children);
  return n;
}

UINodeSpec UIInstance(const UIInstanceSpec& instance) {
  UINodeSpec n;
  n.type = 3;
  n.instance = instance;
  return n;
}

UINodeSpec UISprite(const UIAssetSpec& sprite) {
  UINodeSpec n;
  n.type = 5;
  n.asset = sprite;
  return n;
}

UINodeSpec UISequence(const UIAssetSpec& sequence) {
  UINodeSpec n;
  n.type = 4;
  n.asset = sequence;
  return n;
}

UINodeSpec UIText(const UITextSpec& text) {
  UINodeSpec n;
  n.type = 6;
  n.text = text;
  return n;
}

ChunkBuilder& WriteUILayers(GameDataWriter& writer, const std::vector<UILayerSpec>& layers) {
  ChunkBuilder& c = writer.AddChunk("UILR");
  c.U32(uint32_t(layers.size()));
  const uint32_t listAt = c.Size();
  c.Zeros(4 * layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const UILayerSpec& layer = layers[i];
    if (layer.absent) continue;
    c.PatchOffset(listAt + uint32_t(4 * i), c.Here());
    uint32_t childList = 0;
    const uint32_t dataAt = ContainerHeader(c, layer.nodeType, layer.children.size(), childList);
    // Unlike a panel, a layer that is present gets a data record in every case.
    c.PatchOffset(dataAt, c.Here());
    c.OffsetToStringOrNull(layer.name).I32(layer.drawSpace).I32(layer.visible);
    Container(c, layer.container);
    Children(c, childList, layer.children);
  }
  return c;
}

}  // namespace gamedata
