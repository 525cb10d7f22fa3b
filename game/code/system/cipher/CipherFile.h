// Whole content and save files: a text compressed by zlib's one-call
// compression at its default level, then enciphered (ContentCipher.h). The
// file has nothing else: no header, length or checksum of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game_cipher {

// The zlib stream of the text; an empty text gives the valid stream of no
// bytes, so that it reads back as "".
std::vector<uint8_t> Compress(std::string_view text);

// true when the bytes are one whole zlib stream that inflates to nothing:
// the runner's inflate hands back no buffer for it, which a reader must not
// take for a damaged file.
bool IsEmptyStream(const uint8_t* bytes, size_t size);

// The file's bytes for the text under the key.
std::vector<uint8_t> EncodeFile(std::string_view key, std::string_view text);

// The text of a file under the key; false when its bytes do not decipher to
// one zlib stream (another key, damage, truncation) or inflate past
// maxText bytes.
bool DecodeFile(std::string_view key, std::vector<uint8_t> bytes, std::string& text,
                size_t maxText = size_t(1) << 28);

}  // namespace game_cipher
