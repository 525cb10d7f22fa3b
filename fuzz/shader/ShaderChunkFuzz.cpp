// Arbitrary bytes as an SHDR chunk whose image is the chunk itself, so every
// record, text, attribute list and blob is checked against it; compiling is
// stubbed (no device), so records that load are also queried and selected.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"

namespace {

// Reads every text the back end would compile, to their ends.
bool TouchingCompile(Shader* shader) {
  size_t total = 0;
  for (const char* source : shader->sources)
    if (source != nullptr) total += std::strlen(source);
  for (int i = 0; i < shader->attributeCount; ++i)
    if (shader->attributeNames[i] != nullptr) total += std::strlen(shader->attributeNames[i]);
  for (int i = 0; i < 4; ++i)
    if (shader->blobs[i] != nullptr && shader->blobSizes[i] > 0) total += shader->blobs[i][shader->blobSizes[i] - 1];
  shader->programIndex = -1;
  return (total & 1) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  Shader_SetCompiler(TouchingCompile);
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (Shader_Load(image.data(), uint32_t(size), image.data())) {
    std::vector<int> indices;
    Shader_List(indices);
    for (int index : indices) {
      (void)Shader_Find(Shader_Name(index));
      Shader_Set(GetShader(index));
    }
    Shader_ResetSelection();
  }
  Shader_Quit();
  Wad_SetImage(nullptr, 0);
  return 0;
}
