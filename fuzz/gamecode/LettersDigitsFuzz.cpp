// string_lettersdigits_universal's filter on arbitrary text, against the
// code ranges applied to each character's code point as ord() reads it.
#include <cstdlib>

#include "fuzz/gamecode/ReferenceCharacters.h"
#include "game/code/system/TextRules.h"

namespace {

// ord(): the bits of the lead byte and of each byte present after it.
uint32_t Ord(const std::string& character) {
  const unsigned lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x80) return lead;
  const int length = lead >= 0xF0 && lead <= 0xF7 ? 4 : (lead & 0x20) ? 3 : 2;
  uint32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (int i = 1; i < length; ++i) {
    const unsigned byte = size_t(i) < character.size() ? static_cast<unsigned char>(character[i]) & 0x3F : 0;
    code = code << 6 | byte;
  }
  return code;
}

bool Kept(uint32_t code) {
  const uint32_t ranges[][2] = {{48, 57},   {65, 90},   {97, 122}, {181, 181},
                                {192, 214}, {216, 246}, {248, 255}};
  for (const auto& range : ranges)
    if (code >= range[0] && code <= range[1]) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz_reference::ScriptText(data, size);
  std::string kept;
  for (const std::string& character : fuzz_reference::Characters(text))
    if (Kept(Ord(character))) kept += character;
  if (game_text::KeepLettersDigits(text) != kept) std::abort();
  return 0;
}
