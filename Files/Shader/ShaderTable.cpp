/*
 * Fills a slot-indexed table of shaders from a file chunk in two passes: ReadRecord first resolves
 * and checks the records, then BuildShader makes them and Shader_Setup compiles them, so a refused
 * chunk changes nothing. A record owns just its attribute pointer array and its error text; name,
 * sources and blobs are borrowed and must outlive it. g_ShaderArray and g_ShaderTotal hold the
 * same length and change together, which the lookups rely on. Shader_Init registers the loader, so
 * it has to run before the chunk is dispatched. Wherever the whole table is freed, the selection
 * is reset first.
 */
#include "Files/Shader/ShaderTable.h"

#include <cstring>
#include <memory>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/Shader/ShaderSelection.h"

std::vector<Shader*> g_ShaderArray;
int g_ShaderTotal = 0;

namespace {

// Set in a record's type word when a version word follows the attribute list; ReadRecord strips it
// from the stored type.
constexpr uint32_t kVersionedBit = 0x80000000u;
constexpr uint32_t kRecordWords = 11;  // name, type, eight sources, attribute count
constexpr int kBlobCount = 4;
constexpr const char* kInvalidShader = "Invalid shader";

// Indexed by the kSU_ values: Shader_Setup stores the handle of entry i in uniforms[i], so the
// order here has to follow that enumeration.
const char* const kUniformNames[kSU_Count] = {
    "kz_Matrices",        "kz_Lights_Direction", "kz_Lights_PosRange", "kz_Lights_Colour", "kz_AmbientColour",
    "kz_LightingEnabled", "kz_VS_FogEnabled",    "kz_PS_FogEnabled",   "kz_FogStart",      "kz_RcpFogRange",
    "kz_FogColour",       "kz_AlphaTestEnabled", "kz_AlphaRefValue",
};

ShaderCompiler g_compiler = nullptr;

// Releases what the record owns and leaves the borrowed texts and blobs alone. The error text goes
// back to MemoryManager, so whatever sets it must allocate it there.
void FreeShader(Shader* shader) {
  if (shader == nullptr) return;
  delete[] shader->attributeNames;
  if (shader->errorText != nullptr) MemoryManager::Free(shader->errorText);
  delete shader;
}

void FreeTable() {
  for (Shader* shader : g_ShaderArray) FreeShader(shader);
  g_ShaderArray.clear();
  g_ShaderTotal = 0;
}

// Gives an error text the allocation FreeShader expects; storing a literal in errorText would hand
// static memory to MemoryManager::Free.
char* CopyText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(QJ_MEM_ALLOC(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

// Texts of a record, read and checked before the record is built.
struct RecordTexts {
  const char* name = nullptr;
  int type = 0;
  const char* sources[8] = {};
  const uint8_t* blobs[kBlobCount] = {};
  uint32_t blobSizes[kBlobCount] = {};
  std::vector<const char*> attributes;
};

// Layout in bytes from the record's start: name 0, type 4, eight sources 8 to 39, attribute count
// 40, attribute texts from 44. With the versioned bit a version word follows, then four pairs of
// blob offset and size. With 3 attributes the version word sits at (11 + 3) * 4 = 56 and the pairs
// at 60 to 91.
bool ReadRecord(uint32_t offset, RecordTexts& out) {
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, kRecordWords * 4, record)) return false;
  if (!Wad_Text(ReadU32LE(record), out.name)) return false;
  const uint32_t type = ReadU32LE(record + 4);
  out.type = int(type & ~kVersionedBit);
  for (int i = 0; i < 8; ++i) {
    if (!Wad_Text(ReadU32LE(record + 8 + 4 * size_t(i)), out.sources[i])) return false;
  }
  const uint32_t count = ReadU32LE(record + 40);
  uint8_t* names = nullptr;
  // The whole list is checked against the file before the resize below, so a damaged count is
  // refused and not turned into a huge allocation.
  if (count > INT32_MAX / 4 || !Wad_Pointer(offset + kRecordWords * 4, size_t(count) * 4, names))
    return false;
  out.attributes.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!Wad_Text(ReadU32LE(names + 4 * size_t(i)), out.attributes[i])) return false;
  }
  if ((type & kVersionedBit) == 0) return true;
  // Summed in 64 bits, because a 32-bit sum could wrap round to a small offset that passes the
  // range check.
  const uint64_t versionAt = uint64_t(offset) + (kRecordWords + uint64_t(count)) * 4;
  uint8_t* version = nullptr;
  if (versionAt > UINT32_MAX || !Wad_Pointer(uint32_t(versionAt), 4, version)) return false;
  // Version 0 carries no blobs; the pointers stay null and the sizes 0.
  if (ReadU32LE(version) == 0) return true;
  uint8_t* blobWords = nullptr;
  if (versionAt + 4 > UINT32_MAX || !Wad_Pointer(uint32_t(versionAt + 4), kBlobCount * 8, blobWords))
    return false;
  for (int i = 0; i < kBlobCount; ++i) {
    const uint32_t blobOffset = ReadU32LE(blobWords + 8 * i);
    const uint32_t size = ReadU32LE(blobWords + 8 * i + 4);
    uint8_t* blob = nullptr;
    if (!Wad_Pointer(blobOffset, size, blob)) return false;
    out.blobs[i] = blob;
    // A null blob gets size 0, so pointer and size agree.
    out.blobSizes[i] = blob != nullptr ? size : 0;
  }
  return true;
}

// Copies pointers, not texts. Null sources, blobs or sizes leave those fields empty, and a null
// name becomes an empty string, so Shader_Find can compare names without a null check.
Shader* BuildShader(const char* name, int type, const char* const sources[8], const uint8_t* const blobs[4],
                    const uint32_t blobSizes[4], int attributeCount, const char* const* attributeNames,
                    int index) {
  auto* shader = new Shader();
  shader->index = index;
  shader->name = name != nullptr ? name : "";
  shader->type = type;
  for (int i = 0; i < 8; ++i) shader->sources[i] = sources != nullptr ? sources[i] : nullptr;
  for (int i = 0; i < kBlobCount; ++i) {
    shader->blobs[i] = blobs != nullptr ? blobs[i] : nullptr;
    shader->blobSizes[i] = blobSizes != nullptr ? blobSizes[i] : 0;
  }
  shader->attributeCount = attributeCount;
  // One zeroed element more than the count, so the list ends in a null pointer and a count of 0
  // still gives an array to delete.
  shader->attributeNames = new const char*[size_t(attributeCount > 0 ? attributeCount : 0) + 1]();
  for (int i = 0; i < attributeCount; ++i) shader->attributeNames[i] = attributeNames[i];
  return shader;
}

ChunkResult LoadShaderChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Shader_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

}  // namespace

Shader* GetShader(int index) {
  return index >= 0 && index < g_ShaderTotal ? g_ShaderArray[size_t(index)] : nullptr;
}

bool ShaderExists(int index) { return GetShader(index) != nullptr; }

int Shader_Find(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < g_ShaderTotal; ++i) {
    const Shader* shader = g_ShaderArray[size_t(i)];
    if (shader != nullptr && std::strcmp(shader->name, name) == 0) return i;
  }
  return -1;
}

void Shader_List(std::vector<int>& indices) {
  for (int i = 0; i < g_ShaderTotal; ++i)
    if (g_ShaderArray[size_t(i)] != nullptr) indices.push_back(i);
}

const char* Shader_Name(int index) {
  const Shader* shader = GetShader(index);
  return shader != nullptr ? shader->name : "<undefined>";
}

Shader* AddShader(const char* name, int type, const char* const sources[8], const uint8_t* const blobs[4],
                  const uint32_t blobSizes[4], int attributeCount, const char* const* attributeNames,
                  int index) {
  if (index < 0) return nullptr;
  if (index >= g_ShaderTotal) {
    // Slots between the old end and index become empty: adding index 5 to a table of 2 leaves 2, 3
    // and 4 null and the total at 6.
    g_ShaderArray.resize(size_t(index) + 1, nullptr);
    g_ShaderTotal = index + 1;
  }
  // The old record of the slot dies here, so pointers to it from GetShader are dead after this
  // call.
  FreeShader(g_ShaderArray[size_t(index)]);
  Shader* shader = BuildShader(name, type, sources, blobs, blobSizes, attributeCount, attributeNames, index);
  g_ShaderArray[size_t(index)] = shader;
  return shader;
}

bool Shader_Setup(Shader* shader) {
  // Shader_Load is overloaded; the cast picks the back end's version that takes a Shader, not the
  // chunk reader below.
  const ShaderCompiler compile =
      g_compiler != nullptr ? g_compiler : static_cast<ShaderCompiler>(Shader_Load);
  if (!compile(shader)) return false;
  shader->baseTextureStage = Shader_Get_Sampler_Index(shader->programIndex, "kz_BaseTexture");
  for (int i = 0; i < kSU_Count; ++i)
    shader->uniforms[i] = Shader_Get_Uniform_Handle(shader->programIndex, kUniformNames[i]);
  return true;
}

bool Shader_Load(unsigned char* chunk, unsigned int length, unsigned char*) {
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "SHDR", count)) return false;
  std::vector<RecordTexts> records(count);
  std::vector<bool> present(count, false);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    // Offset 0 marks an empty slot, which keeps its index so that the shaders after it keep
    // theirs.
    if (offset == 0) continue;
    if (!ReadRecord(offset, records[i])) {
      rel_csol->Output("SHDR chunk: shader %u lies outside the file\n", i);
      return false;
    }
    present[i] = true;
  }
  // Whatever was selected points into the table about to go.
  Shader_ResetSelection();
  FreeTable();
  g_ShaderArray.assign(count, nullptr);
  g_ShaderTotal = int(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!present[i]) continue;
    const RecordTexts& r = records[i];
    Shader* shader = BuildShader(r.name, r.type, r.sources, r.blobs, r.blobSizes, int(r.attributes.size()),
                                 r.attributes.data(), int(i));
    g_ShaderArray[i] = shader;
    // A text left by the compiler is more exact than the general one, so that one is set just when
    // compiling failed without a text.
    if (Shader_Setup(shader) || shader->errorText != nullptr) continue;
    dbg_csol->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                     shader->name);
    shader->errorText = CopyText(kInvalidShader);
  }
  return true;
}

void Shader_SetCompiler(ShaderCompiler compiler) { g_compiler = compiler; }

void Shader_Init() {
  // Starting from an empty table makes a repeated Shader_Init drop the records of the earlier run.
  Shader_Quit();
  RegisterChunkLoader(ChunkTag("SHDR"), LoadShaderChunk);
}

void Shader_Quit() {
  Shader_ResetSelection();
  FreeTable();
}
