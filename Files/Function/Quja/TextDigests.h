// Base64 and MD5/SHA-1 digests of texts and files for scripts: which bytes
// each built-in feeds in, and the 16-bit form the "unicode" digests read.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

#define TEXT_DIGEST_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
TEXT_DIGEST_BUILTIN(F_Base64Encode);
TEXT_DIGEST_BUILTIN(F_Base64Decode);
TEXT_DIGEST_BUILTIN(F_MD5StringUTF8);
TEXT_DIGEST_BUILTIN(F_MD5StringUnicode);
TEXT_DIGEST_BUILTIN(F_MD5File);
TEXT_DIGEST_BUILTIN(F_SHA1StringUTF8);
TEXT_DIGEST_BUILTIN(F_SHA1StringUnicode);
TEXT_DIGEST_BUILTIN(F_SHA1File);
#undef TEXT_DIGEST_BUILTIN

// Units of the 16-bit form of text, its ending zero excluded: one per code
// point, two for a code point above 0xFFFF (its low half, then its high bits;
// this is not UTF-16).
int CountNum16BitChars(const char* text);
// Writes the 16-bit form and a zero unit; units must hold the count plus one.
void ConvertQJWCharToUint16(const char* text, int ignoredLength, uint16_t* units);

// Registers "base64_encode" ... "sha1_file" alone (tests, fuzz targets); the
// platform group's registration lists them itself, in its own order.
void InitTextDigestFunctions();
