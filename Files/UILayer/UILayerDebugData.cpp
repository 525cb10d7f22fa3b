/*
 * Walks the loaded UI layer chunk once and writes a debug record for each instance leaf that
 * qualifies. UILayers_WriteInstCreationCodeDebugData goes through the chunk's layer offsets and
 * hands the children of each layer to Writer::Node, which descends through panels until it meets
 * instances. The number of records is known only after the walk, so a placeholder is written first
 * and filled in at the end.
 */
#include "Files/UILayer/UILayerDebugData.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/ByteOrder.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/UILayer/UILayerReader.h"
#include "Files/UILayer/UILayerTree.h"

namespace {

using namespace kz::uilayer;

void U32(IBuffer* buffer, uint32_t value) { buffer->WriteScalar(eBuffer_U32, BufferScalar::Integer(value)); }

// The length counts the closing NUL: "ab" is written as 3 and three bytes, and a null text as 7
// and "<null>" with its NUL.
void Text(IBuffer* buffer, const char* text) {
  if (text == nullptr) text = "<null>";
  const size_t length = std::strlen(text) + 1;
  U32(buffer, uint32_t(length));
  buffer->Write(text, 1, length);
}

struct Writer {
  IBuffer* buffer;
  int firstName;
  DebugInstanceNameFn names;
  // Also the offset of the next name from firstName. It rises only when a record is written, so a
  // skipped instance uses up no name.
  uint32_t records = 0;

  // Nodes were checked when the chunk loaded, so every read here fits.
  void Node(uint32_t offset) {
    if (offset == 0) return;
    NodeView node;
    std::string why;
    if (!ReadNode(offset, node, why)) return;
    if (node.type == int32_t(NodeType::FlexPanel)) {
      for (uint32_t i = 0; i < node.childCount; ++i) Node(node.Child(i));
      return;
    }
    if (node.type != int32_t(NodeType::Instance)) return;
    InstanceRecord record;
    InstanceFlexProperties props;
    if (!ReadInstance(node, record, props, why) || record.objectIndex < 0) return;
    const CCode* entry = Code_GetEntry(record.creationCode);
    if (entry == nullptr || int32_t(entry->m_index) == -1) return;
    U32(buffer, entry->m_index);
    buffer->WriteScalar(eBuffer_U64,
                        BufferScalar::Integer(int64_t(reinterpret_cast<uintptr_t>(entry->m_pVM))));
    Text(buffer, names != nullptr ? names(firstName + int(records)) : nullptr);
    U32(buffer, uint32_t(record.objectIndex));
    ++records;
  }
};

}  // namespace

void UILayers_WriteInstCreationCodeDebugData(IBuffer* buffer, int firstNameIndex, DebugInstanceNameFn names) {
  if (g_pUILayers_wad == nullptr) {
    U32(buffer, 0);
    return;
  }
  const int countAt = buffer->Position();
  U32(buffer, 0);
  Writer writer{buffer, firstNameIndex, names};
  const uint32_t count = ReadU32LE(g_pUILayers_wad);
  for (uint32_t i = 0; i < count; ++i) {
    // A u32 count opens the chunk and the u32 offsets follow it, so the offset of layer 2 is at
    // byte 12.
    const uint32_t offset = ReadU32LE(g_pUILayers_wad + 4 + size_t(i) * 4);
    NodeView layer;
    std::string why;
    if (offset == 0 || !ReadNode(offset, layer, why)) continue;
    for (uint32_t j = 0; j < layer.childCount; ++j) writer.Node(layer.Child(j));
  }
  const int end = buffer->Position();
  // Goes back to fill in the count, then returns to the end so that later writes follow the last
  // record instead of overwriting the first.
  buffer->Seek(eBuffer_Start, countAt);
  U32(buffer, writer.records);
  buffer->Seek(eBuffer_Start, end);
}
