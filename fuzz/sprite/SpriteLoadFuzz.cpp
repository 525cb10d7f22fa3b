// Bytes as an encoded image handed to CSprite::LoadFromBuffer (the signature
// picks PNG, JPEG, GIF or ASTC), with the frame count and cleaning options
// taken from the first byte, and the same bytes as a "data:" text's Base64.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Buffer/Base64.h"
#include "Files/Sprite/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int options = data[0];
  const int frames = (options & 7) - 1;  // -1 to 6: counts below 1 load one frame
  const bool removeback = options & 8, smooth = options & 16, rawcopy = options & 32, precise = options & 64;
  std::vector<uint8_t> bytes(data + 1, data + size);
  CSprite sprite;
  sprite.LoadFromBuffer(bytes.data(), int(bytes.size()), frames, precise, removeback, smooth, 1, 2, rawcopy);

  // As a data URL: sometimes without the comma, sometimes with raw bytes after it.
  std::string url = "data:image/png;base64";
  if (options & 128) {
    url += ',';
    std::vector<char> text(base64_encoded_length(bytes.size()) + 1);
    base64_encode(bytes.data(), bytes.size(), text.data(), text.size());
    url += text.data();
  } else {
    url.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    url.erase(std::find(url.begin(), url.end(), '\0'), url.end());
  }
  CSprite fromText;
  fromText.LoadFromFile(url.c_str(), frames, precise, removeback, smooth, false, 0, 0, rawcopy);
  return 0;
}
