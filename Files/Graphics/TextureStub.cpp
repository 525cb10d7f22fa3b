#include "Files/Graphics/TextureStub.h"

namespace Graphics {

// Replaced when the OpenGL texture module lands.
Texture* CreateTextureFromFile(unsigned char*, unsigned, ImageInfo*, eTextureFormat, bool) {
  return nullptr;
}

}  // namespace Graphics
