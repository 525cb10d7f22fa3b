// Arbitrary bytes as a texture file: the format dispatch, the header read
// when the record is made, and the first bind that creates the object, on
// the recording OpenGL.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Texture.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "RecordingGL.h"

namespace {

// Decoders allocate what a header claims: larger claims only measure the
// allocator. Raw and DDS files are read within their data whatever they claim.
bool ReasonableTexture(const Texture* t) {
  switch (TextureFile_Kind(t->m_pFileData, t->m_FileSize)) {
    case TextureFileKind::PNG:
    case TextureFileKind::QOIF:
    case TextureFileKind::GIF:
    case TextureFileKind::JPEG:
      return t->m_Width >= 0 && t->m_Height >= 0 && int64_t(t->m_Width) * t->m_Height <= (int64_t(1) << 16);
    default:
      return true;
  }
}

bool OpenOnce() {
  RecordingGL_Install();
  OpenGL_Install();
  return Graphics::OpenWindow(nullptr, 64, 64, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = OpenOnce();
  if (!opened || size > (1u << 20)) return 0;
  RecordingGL_ClearCalls();
  g_States.SetSamplerState(0, eSamplerState_MipEnable, uint32_t(size % 3));
  Graphics::Flush();
  auto* copy = static_cast<unsigned char*>(QJ_MEM_ALLOC(size + 1));
  if (size > 0) std::memcpy(copy, data, size);
  Texture* t =
      Graphics::CreateTextureFromFile(copy, unsigned(size), nullptr, eTextureFormat_None, (size & 1) != 0);
  if (ReasonableTexture(t)) {
    Graphics::SetTexture(0, t);
    Graphics::SetTexture(0, nullptr);
  }
  Graphics::FreeTexture(t);
  return 0;
}
