/*
 * Collects chunk data in memory and joins it into one file image. Builders append little-endian
 * words and, for each offset, leave a zero word plus a fixup naming a label or a text. Nothing is
 * resolved until Finish, which fills the string table, pads the chunks, computes where each one's
 * data starts and only then writes the offsets over the placeholders. All content therefore has to
 * be added before Finish is called.
 */
#include "tools/gamedata/GameDataWriter.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Files/Base/ByteOrder.h"

namespace gamedata {

ChunkBuilder& ChunkBuilder::U8(uint8_t v) {
  m_data.push_back(v);
  return *this;
}

ChunkBuilder& ChunkBuilder::U16(uint16_t v) {
  m_data.resize(m_data.size() + 2);
  WriteU16LE(m_data.data() + m_data.size() - 2, v);
  return *this;
}

ChunkBuilder& ChunkBuilder::U32(uint32_t v) {
  m_data.resize(m_data.size() + 4);
  WriteU32LE(m_data.data() + m_data.size() - 4, v);
  return *this;
}

ChunkBuilder& ChunkBuilder::U64(uint64_t v) {
  // Low word first, which keeps the whole value little-endian.
  U32(uint32_t(v));
  return U32(uint32_t(v >> 32));
}

ChunkBuilder& ChunkBuilder::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U32(bits);
}

ChunkBuilder& ChunkBuilder::Bytes(const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), p, p + length);
  return *this;
}

ChunkBuilder& ChunkBuilder::Zeros(size_t count) {
  m_data.insert(m_data.end(), count, 0);
  return *this;
}

ChunkBuilder& ChunkBuilder::Align4() {
  while (m_data.size() % 4 != 0) m_data.push_back(0);
  return *this;
}

ChunkBuilder& ChunkBuilder::CString(const std::string& text) {
  Bytes(text.data(), text.size());
  return U8(0);
}

ChunkBuilder& ChunkBuilder::OffsetTo(const Label& label) {
  m_fixups.push_back(Fixup{Size(), false, label, {}});
  return U32(0);
}

ChunkBuilder& ChunkBuilder::OffsetToString(const std::string& text) {
  // Interning now guarantees that Finish finds the text in the string table; the fixup keeps the
  // text itself because its position is not known yet.
  m_owner.InternString(text);
  m_fixups.push_back(Fixup{Size(), true, {}, text});
  return U32(0);
}

void ChunkBuilder::PatchU32(uint32_t position, uint32_t value) {
  if (position + 4 > m_data.size()) throw std::out_of_range("PatchU32 past the chunk's data");
  WriteU32LE(m_data.data() + position, value);
}

void ChunkBuilder::PatchOffset(uint32_t position, const Label& label) {
  if (position + 4 > m_data.size()) throw std::out_of_range("PatchOffset past the chunk's data");
  // The word keeps its present value until Finish. Fixups are applied in the order added, so the
  // last one for a position wins.
  m_fixups.push_back(Fixup{position, false, label, {}});
}

ChunkBuilder& GameDataWriter::AddChunk(uint32_t tag) {
  // The deque keeps references to earlier chunks valid as more are added, so callers may go on
  // using a returned builder. The index is the chunk count before this one, and labels use it to
  // name their chunk.
  m_chunks.emplace_back(*this, m_chunks.size(), tag);
  return m_chunks.back();
}

void GameDataWriter::PlaceStringTable() {
  if (m_stringTablePlaced) return;
  m_stringTableChunk = AddChunk("STRG").m_index;
  m_stringTablePlaced = true;
}

uint32_t GameDataWriter::InternString(const std::string& text) {
  auto it = m_stringIndex.find(text);
  if (it != m_stringIndex.end()) return it->second;
  uint32_t index = uint32_t(m_strings.size());
  m_strings.push_back(text);
  m_stringIndex.emplace(text, index);
  return index;
}

std::vector<uint8_t> GameDataWriter::Finish() {
  // The string table: count, one offset per text, then each text as a length
  // word followed by its bytes and a zero; offsets point at the text itself.
  std::vector<Label> textLabels;
  // Must come before the layout pass, since it may add a chunk and sets the size of the table. A
  // table placed without any texts still gets a count of 0.
  if (!m_strings.empty() || m_stringTablePlaced) {
    if (!m_stringTablePlaced) PlaceStringTable();
    ChunkBuilder& strg = m_chunks[m_stringTableChunk];
    // Rebuilding from nothing keeps a second Finish from appending the texts twice.
    strg.m_data.clear();
    strg.m_fixups.clear();
    strg.U32(uint32_t(m_strings.size()));
    uint32_t table = strg.Size();
    strg.Zeros(4 * m_strings.size());
    for (size_t i = 0; i < m_strings.size(); ++i) {
      strg.U32(uint32_t(m_strings[i].size()));
      // Taken after the length word, so with the single text "ab" the slot is at 4, the length at
      // 8 and the label at 12.
      Label text = strg.Here();
      textLabels.push_back(text);
      strg.m_fixups.push_back(ChunkBuilder::Fixup{uint32_t(table + 4 * i), false, text, {}});
      strg.CString(m_strings[i]);
      strg.Align4();
    }
  }

  std::vector<uint32_t> dataStart(m_chunks.size());
  size_t position = 8;
  for (size_t i = 0; i < m_chunks.size(); ++i) {
    ChunkBuilder& c = m_chunks[i];
    // Padding is added to the data itself and so counts in the chunk's length word.
    if (!c.m_unpadded) c.Align4();
    // Skips the tag and length words. If the first chunk holds 12 bytes, its data starts at 16,
    // the next chunk's header at 28 and that chunk's data at 36.
    dataStart[i] = uint32_t(position + 8);
    position += 8 + c.m_data.size();
  }
  if (position > 0xFFFFFFFFu) throw std::length_error("game data file larger than 4 GiB");

  auto resolve = [&](const Label& label) { return dataStart[label.chunk] + label.position; };
  for (ChunkBuilder& c : m_chunks) {
    for (const ChunkBuilder::Fixup& f : c.m_fixups) {
      uint32_t target = f.toString ? resolve(textLabels[m_stringIndex.at(f.text)]) : resolve(f.label);
      c.PatchU32(f.position, target);
    }
  }

  std::vector<uint8_t> out;
  out.reserve(position);
  auto put32 = [&out](uint32_t v) {
    out.resize(out.size() + 4);
    WriteU32LE(out.data() + out.size() - 4, v);
  };
  put32(ChunkTag("FORM"));
  put32(uint32_t(position - 8));
  for (const ChunkBuilder& c : m_chunks) {
    put32(c.m_tag);
    // An override changes only this word; the data and the offsets still follow the real size.
    put32(c.m_hasLengthOverride ? c.m_lengthOverride : c.Size());
    out.insert(out.end(), c.m_data.begin(), c.m_data.end());
  }
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the expression so that the file is closed even after a short write; a
  // failed close also gives false.
  return (std::fclose(f) == 0) && ok;
}

}  // namespace gamedata
