// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
//
// The decoder stops at the first "=" or at the first byte outside the
// alphabet (so "-" and "_" end the text) and silently drops output that does
// not fit; the length rule below matches that.
#pragma once

#include <cstddef>

// Value of a byte for decoding: 0-63 for the alphabet, 64 for the zero byte
// that fills a partial group, -1 for everything else.
int base64_decode_helper(unsigned char ch);

// Encodes `length` bytes into `out` followed by a zero byte when it fits.
// Raises the script error "base64_encode:: error too small ..." and writes
// nothing when the text would be longer than `size`. Returns the text length,
// or -1 after that error when errors are suppressed.
int base64_encode(const unsigned char* bytes, size_t length, char* out, size_t size);

// Decodes into `out` (at most `size` bytes). With `terminate`, a zero byte is
// written when two spare bytes remain. Returns the bytes written, terminator
// excluded.
int base64_decode(const char* text, size_t size, unsigned char* out, bool terminate);

// The decoded size of well-formed text, padded or not; 0 for the empty text.
int base64_decoded_length(const char* text);

// Characters the encoder produces for `length` bytes: 4 * ceil(length / 3).
size_t base64_encoded_length(size_t length);
