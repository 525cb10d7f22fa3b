/*
 * Turns bytes into Base64 text and back. The encoder checks that the whole text fits, then maps
 * three bytes at a time to four characters. The decoder collects four values at a time and
 * finishes with whatever partial group remains. base64_decode_helper decides both which characters
 * count and what they are worth, so the decoder and the length calculation stop at the same kinds
 * of byte.
 */
#include "Files/Buffer/Base64.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "Files/Code/ScriptError.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Letters and digits are taken in ASCII, not by the locale, so the decoder
// never accepts a byte it has no value for.
bool IsBase64Char(unsigned char ch) { return base64_decode_helper(ch) >= 0 && ch != 0; }

}  // namespace

int base64_decode_helper(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  if (ch == 0) return 64;
  return -1;
}

// Adding 2 rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
size_t base64_encoded_length(size_t length) { return (length + 2) / 3 * 4; }

int base64_encode(const unsigned char* bytes, size_t length, char* out, size_t size) {
  const size_t encoded = base64_encoded_length(length);
  // The INT_MAX bound is there because the length is returned as an int. The closing zero byte is
  // not part of this check.
  if (encoded > size || encoded > static_cast<size_t>(INT_MAX)) {
    QJError(
        "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size "
        "%d\n",
        static_cast<int>(encoded > static_cast<size_t>(INT_MAX) ? INT_MAX : encoded),
        static_cast<int>(size > static_cast<size_t>(INT_MAX) ? INT_MAX : size));
    return -1;
  }
  char* write = out;
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *write++ = kAlphabet[(group >> 18) & 63];
    *write++ = kAlphabet[(group >> 12) & 63];
    *write++ = kAlphabet[(group >> 6) & 63];
    *write++ = kAlphabet[group & 63];
  }
  // One byte left gives two characters and two pads, two bytes give three and one. A lone "M" (77)
  // yields indexes 19 and 16, hence "TQ==".
  const size_t rest = length - i;
  if (rest > 0) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0u);
    *write++ = kAlphabet[(group >> 18) & 63];
    *write++ = kAlphabet[(group >> 12) & 63];
    *write++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    *write++ = '=';
  }
  // A text that fills out exactly gets no zero byte, so a caller who needs one must offer a byte
  // more.
  if (encoded < size) *write = '\0';
  return static_cast<int>(encoded);
}

int base64_decode(const char* text, size_t size, unsigned char* out, bool terminate) {
  if (text == nullptr || out == nullptr) return 0;
  // `end` is one past the last byte of the output area.
  unsigned char* const end = out + size;
  unsigned char* write = out;
  int values[4];
  int count = 0;

  auto put = [&](int byte, unsigned char* limit) {
    if (write < limit) *write++ = static_cast<unsigned char>(byte);
  };
  auto decodeGroup = [&](int bytesToWrite, unsigned char* limit) {
    // Four six-bit values make three bytes: "TWFu" gives 19, 22, 5 and 46, which become 77, 97 and
    // 110. The masks below remove the high bits that belong to the byte before.
    const int b0 = (values[0] << 2) | ((values[1] >> 4) & 3);
    const int b1 = (values[1] << 4) | ((values[2] >> 2) & 15);
    const int b2 = (values[2] << 6) + values[3];
    if (bytesToWrite > 0) put(b0 & 0xFF, limit);
    if (bytesToWrite > 1) put(b1 & 0xFF, limit);
    if (bytesToWrite > 2) put(b2 & 0xFF, limit);
  };

  // Reading ends only at a zero byte or an unusable one, so text must be terminated; size limits
  // the output alone.
  for (const unsigned char* read = reinterpret_cast<const unsigned char*>(text); *read != 0; ++read) {
    if (*read == '=' || !IsBase64Char(*read)) break;
    values[count++] = base64_decode_helper(*read);
    if (count == 4) {
      decodeGroup(3, end);
      count = 0;
    }
  }
  // Two leftover characters hold one whole byte and three hold two, while a single one holds none;
  // hence count - 1.
  if (count > 0) {
    // A partial group is filled with zero bytes; its last byte is never whole.
    for (int i = count; i < 4; ++i) values[i] = base64_decode_helper(0);
    // With a terminator to come, the partial bytes keep the last byte free.
    decodeGroup(count - 1, terminate && size > 0 ? end - 1 : end);
  }
  const int written = static_cast<int>(write - out);
  if (terminate && size > 0 && write < end - 1) *write = 0;
  return written;
}

int base64_decoded_length(const char* text) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  if (length == 0) return 0;
  const size_t lastGroup = (length - 1) / 4 * 4;
  // Groups before the last count as three bytes each; in the last, each valid character after the
  // first adds one. "TWE=" gives 0 + 2 = 2.
  size_t decoded = 3 * ((length - 1) / 4);
  for (size_t i = lastGroup + 1; i < length && i < lastGroup + 4; ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '=' || !IsBase64Char(ch)) break;
    ++decoded;
  }
  return decoded > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(decoded);
}
