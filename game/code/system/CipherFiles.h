// Content and save files moved through the runner's buffers: the steps the
// cipher scripts share. The text is compressed with buffer_compress and the
// cipher runs over the bytes buffer_get_address gives, in place; files are
// written beside their target and renamed over it, so a failed write leaves
// the old file whole.
#pragma once

#include <string>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// true once the file holds the enciphered text (also for an empty text,
// which becomes the zlib stream of no bytes).
bool WriteCipherFile(CInstance* self, CInstance* other, const RValue& text, const std::string& key,
                     const RValue& file);

enum class CipherRead { kRead, kMissing, kUndecipherable };

// The file's text under the key. A file buffer_load cannot read counts as
// undecipherable, as a file under another key does (the buffer layer prints
// its inflate failure line for that).
CipherRead ReadCipherFile(CInstance* self, CInstance* other, const std::string& key, const RValue& file,
                          QJRValue& text);

}  // namespace game_code
