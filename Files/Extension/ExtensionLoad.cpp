// The "EXTN" chunk: a counted list of package record offsets; each package
// points at its include list and option list, each include at its function
// records. Every count and offset is checked against the game data image
// before anything is built from it, so a chunk that does not fit is refused
// whole (the first failed check says why) rather than read past the file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Extension/ExtensionBinding.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/GameReader/GameImage.h"

namespace {

// count words at offset, after the count word there; the words stay in the
// image, so the count is bounded by the file before anything is reserved.
bool OffsetList(uint32_t offset, std::vector<uint32_t>& out) {
  out.clear();
  uint8_t* p = nullptr;
  if (!Wad_Pointer(offset, 4, p)) return false;
  if (p == nullptr) return true;  // no list
  const uint32_t count = ReadU32LE(p);
  if (!Wad_Pointer(offset, 4 + size_t(count) * 4, p)) return false;
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) out[i] = ReadU32LE(p + 4 + size_t(i) * 4);
  return true;
}

bool Text(uint32_t offset, std::string& out) {
  const char* text = nullptr;
  if (!Wad_Text(offset, text)) return false;
  out = text != nullptr ? text : "";
  return true;
}

bool Words(uint32_t offset, size_t count, const uint8_t*& out) {
  uint8_t* p = nullptr;
  if (!Wad_Pointer(offset, count * 4, p)) return false;
  out = p;
  return true;
}

uint32_t Word(const uint8_t* p, size_t i) { return ReadU32LE(p + i * 4); }

bool ReadFunction(uint32_t offset, CExtensionFunction& function) {
  const uint8_t* p = nullptr;
  if (!Words(offset, 6, p)) return false;
  if (!Text(Word(p, 0), function.name) || !Text(Word(p, 4), function.externalName)) return false;
  function.id = int32_t(Word(p, 1));
  function.kind = int32_t(Word(p, 2));
  function.resultKind = int32_t(Word(p, 3));
  function.argumentCount = int32_t(Word(p, 5));
  // Only the first 16 kinds have a place; the words beyond are not read.
  const int kinds =
      function.argumentCount < kExtensionArgumentSlots ? function.argumentCount : kExtensionArgumentSlots;
  if (kinds > 0) {
    if (!Words(offset, 6 + size_t(kinds), p)) return false;
    for (int j = 0; j < kinds; ++j) function.SetArgType(j, int32_t(Word(p, 6 + size_t(j))));
  }
  return true;
}

bool ReadFile(uint32_t offset, CExtensionFile& file) {
  const uint8_t* p = nullptr;
  if (!Words(offset, 5, p)) return false;
  if (p == nullptr) return true;
  // The final function's name comes before the init function's.
  if (!Text(Word(p, 0), file.fileName) || !Text(Word(p, 1), file.finalFunction) ||
      !Text(Word(p, 2), file.initFunction))
    return false;
  file.kind = int32_t(Word(p, 3));
  const uint32_t count = Word(p, 4);
  if (!Words(offset, 5 + size_t(count), p)) return false;
  file.functions.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = Word(p, 5 + i);
    if (at != 0 && !ReadFunction(at, file.functions[i])) return false;
  }
  return true;
}

bool ReadOption(uint32_t offset, CExtensionOption& option) {
  const uint8_t* p = nullptr;
  if (!Words(offset, 3, p)) return false;
  if (p == nullptr) return true;
  if (!Text(Word(p, 0), option.name) || !Text(Word(p, 1), option.value)) return false;
  option.kind = int32_t(Word(p, 2));
  return true;
}

bool ReadPackage(uint32_t offset, CExtensionPackage& package) {
  const uint8_t* p = nullptr;
  if (!Words(offset, 6, p) || p == nullptr) return false;
  if (!Text(Word(p, 0), package.folder) || !Text(Word(p, 1), package.name) ||
      !Text(Word(p, 2), package.version) || !Text(Word(p, 3), package.className))
    return false;
  std::vector<uint32_t> offsets;
  if (!OffsetList(Word(p, 4), offsets)) return false;
  package.includes.resize(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i)
    if (offsets[i] != 0 && !ReadFile(offsets[i], package.includes[i])) return false;
  if (!OffsetList(Word(p, 5), offsets)) return false;
  package.options.resize(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i)
    if (offsets[i] != 0 && !ReadOption(offsets[i], package.options[i])) return false;
  return true;
}

}  // namespace

bool Extension_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
  Extension_Free();
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "Extension", count)) return false;
  std::vector<std::unique_ptr<CExtensionPackage>> packages(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    if (offset == 0) continue;
    packages[i] = std::make_unique<CExtensionPackage>();
    if (!ReadPackage(offset, *packages[i])) return false;
  }
  Extension_Packages() = std::move(packages);
  return true;
}
